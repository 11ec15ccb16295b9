// The gzip reader: a gzip file as an archive of one entry, every member of it.
#pragma once

#include "GzipStream.h"
#include "SingleFileReader.h"

class CUnGzip : public CSingleFileReader {
public:
  CUnGzip();

  // One entry: the output name, sizes and time; FALSE when the file cannot be read.
  BOOL ListArchive(LPCTSTR lpszPath, const CString& strShownName, TarListing& listing) override;

  // The name the file inside gets: the stored name as a plain file name, else the
  // archive's own name without ".gz".
  static CString OutputName(const GzipHeader& header, const CString& strArchiveName);

protected:
  BOOL ReadHeader(const CString& strArchiveName) override;
  CDecodeStream* NewStream() override;
  CString LevelText() override;

private:
  BOOL ReadHeaderFrom(CArchiveInput& input, GzipHeader* pHeader);

  int m_nMethod;
};
