// What the gzip and bzip2 readers give the extraction run alike: a compressed file
// read as an archive of one entry. Its header walk gives that one entry, under the
// name the format finds for it, and its data step decodes the whole file; the run
// does the destination, the path checks, the same-name question and the log. Each
// reader gives its header, its decoder and its listing's fields.
#pragma once

#include <afx.h>

#include "../ExtractRun.h"
#include "TarListing.h"

class CDecodeStream;
class IArchiveListSink;

class COneFileFormat : public CExtractRun {
public:
  virtual ~COneFileFormat();

  // The one entry: its output name (from strShownName, the archive's file name),
  // sizes and time; FALSE when the file cannot be read.
  BOOL ListArchive(LPCTSTR lpszPath, const CString& strShownName, TarListing& listing);
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

protected:
  COneFileFormat(const ReaderFormat& format, UINT nLimitMessage);

  // Reads the header from the opened input at its start; sets m_strEntryName (from
  // strShownName), and m_nTime when the header holds one. FALSE (after its message)
  // when the file cannot be read.
  virtual BOOL ReadHeader(const CString& strShownName) = 0;
  virtual CDecodeStream* NewStream() = 0;
  // The progress window's level text.
  virtual CString LevelText() { return ""; }
  // The listing's fields of the one entry, read from the opened input.
  virtual void ListEntry(TarListing& listing) = 0;

  CString m_strEntryName;
  DWORD m_nTime = 0;        // Unix seconds, 0 for none
  CString m_strListedPath;  // the file ListArchive reads

private:
  BOOL OpenArchive(const CString& strPath) override;
  BOOL RestartWalk() override;
  PrescanResult Prescan() override;
  BOOL NextEntry() override;
  // The one entry's data is the whole file: nothing lies behind it to reach.
  void SkipData(BOOL) override {}
  DataResult ReadData(const CString& strName) override;
  // A check value that does not match leaves the decoded file for a look; the line
  // names the archive.
  void EntryWritten(const CString& strPath) override;
  // Both a.txt.gz and a.tar.gz give the folder a.
  CString FolderNameOf(const CString& strArchiveName) override;

  UINT m_nLimitMessage;
  CString m_strShownName;  // the name the entry's name is made from
  BOOL m_bGiven = FALSE;   // the walk has given the one entry
  BOOL m_bCheckFailed = FALSE;
  ULONGLONG m_nLastPos = 0;
  unsigned char* m_pBuffer;
};
