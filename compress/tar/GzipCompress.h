// The GZ writer: each selected file compressed into a gzip file of its own.
#pragma once

#include <afx.h>

#include "ArchiveJob.h"

class CAppSettings;

class CGzipCompress {
public:
  CGzipCompress();
  virtual ~CGzipCompress();

  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;
};
