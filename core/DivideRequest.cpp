/*
 * Copies the split settings from the settings record into a DivideOptions, field by field, with no
 * checks.
 */
#include "DivideRequest.h"

#include "AppSettings.h"

DivideOptions DivideOptionsOf(const CAppSettings& s) {
  DivideOptions o;
  o.nSizeMode = s.m_nDivideSizeMode;
  o.nFormatType = s.m_nDivideFormatType;
  o.nOwnSize = s.m_nDivideOwnSize;
  o.nOwnUnit = s.m_nDivideOwnType;
  o.nRecType = s.m_nDivideRecType;
  o.bAutoFolder = s.m_bDivideAutoFolder;
  return o;
}
