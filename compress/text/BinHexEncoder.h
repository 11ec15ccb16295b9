// The BinHex 4.0 writer: each file as a section of its own under the introductory
// line, with an empty resource fork, type "TEXT" and creator "mdos" whatever it
// holds, into one output or one per file.
#pragma once

#include <afx.h>

#include <memory>

#include "ArchiveJob.h"

class CAppSettings;
class CBinHexSection;

class CBinHexEncoder {
public:
  CBinHexEncoder();
  virtual ~CBinHexEncoder();

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;

  short m_nSignature = 1;  // 1 the English introductory line, else the Japanese one

private:
  std::unique_ptr<CBinHexSection> m_pCodec;
};
