// The BZ2 writer: each selected file compressed into a bzip2 file of its own.
#pragma once

#include <afx.h>

#include "ArchiveJob.h"

class CAppSettings;

class CBZip2Compress {
public:
  CBZip2Compress();
  virtual ~CBZip2Compress();

  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;
};
