/*
 * Fills an extraction request from the saved settings, taking the selected-entry variants of the
 * automatic-folder and folder-dropping choices when bSelected is set.
 */
#include "ExtractRequest.h"

#include "AppSettings.h"

ExtractRequest ExtractRequestOf(const CAppSettings& s, const CString& strCurFolder, BOOL bSelected) {
  ExtractRequest r;
  r.sources.strFolder = strCurFolder;
  // Copies at most the request's three slots, fewer if OPEN_WITH_COUNT is smaller.
  for (int i = 0; i < 3 && i < OPEN_WITH_COUNT; ++i) r.strOpenWith[i] = s.m_strOpenFile[i];
  r.str7zProgram = s.m_str7zPath;
  ExtractOptions& o = r.options;
  o.bAutoFolder = bSelected ? s.m_bUnitUnCompressAutoFolder : s.m_bUnCompressAutoFolder;
  // Always the whole-archive setting, even in a selected-entry run.
  o.bWholeAutoFolder = s.m_bUnCompressAutoFolder;
  o.bOneFolderCheck = s.m_bOneFolderCheck;
  o.bOneFile = s.m_bOneFile;
  o.bOneFolder = s.m_bOneFolder;
  o.bTailDigit = s.m_bTailDegit;
  o.bTailChar = s.m_bTailChar;
  o.strDeleteChar = s.m_strDeleteChar;
  o.bMultiCommon = s.m_bMultiCommon;
  o.bDropFolders = bSelected && s.m_bUnitUnCompressNotFolder;
  o.bOpenResultFolder = s.m_bUnitUnCompressAfterOpen;
  r.passwords.strGcaDefaultKey = s.m_strGcaDefaultKey;
  return r;
}
