// The bzip2 reader: a bzip2 file as an archive of one entry, every stream of it.
#pragma once

#include "SingleFileReader.h"

class CUnBz2 : public CSingleFileReader {
public:
  CUnBz2();

  // One entry, its size found by decoding the whole file; FALSE when it cannot be opened.
  BOOL ListArchive(LPCTSTR lpszPath, const CString& strShownName, TarListing& listing) override;

  // The archive's name without ".bz2" (or its last extension).
  static CString OutputName(const CString& strArchiveName);

protected:
  BOOL ReadHeader(const CString& strArchiveName) override;
  CDecodeStream* NewStream() override;

private:
  int m_nBlockLevel;
};
