// The gzip reader: a gzip file as an archive of one entry, every member of it.
#pragma once

#include "GzipStream.h"
#include "OneFileFormat.h"

class CUnGzip : public COneFileFormat {
public:
  CUnGzip();

  // The name the file inside gets: the stored name as a plain file name, else the
  // archive's own name without ".gz".
  static CString OutputName(const GzipHeader& header, const CString& strArchiveName);

protected:
  BOOL ReadHeader(const CString& strShownName) override;
  CDecodeStream* NewStream() override;
  CString LevelText() override;
  void ListEntry(TarListing& listing) override;

private:
  int m_nMethod;
};
