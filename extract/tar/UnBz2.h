// The bzip2 reader: a bzip2 file as an archive of one entry, every stream of it.
#pragma once

#include "OneFileFormat.h"

class CUnBz2 : public COneFileFormat {
public:
  CUnBz2();

  // The archive's name without ".bz2" (or its last extension).
  static CString OutputName(const CString& strArchiveName);

protected:
  BOOL ReadHeader(const CString& strShownName) override;
  CDecodeStream* NewStream() override;
  // The size is found by decoding the whole file.
  void ListEntry(TarListing& listing) override;

private:
  int m_nBlockLevel;
};
