// The TAR reader: lists and extracts a TAR archive front to back by its headers.
// Its subclasses read the same archive inside a gzip or bzip2 stream; every
// archive operation is this class's and reads through the input operations.
#pragma once

#include <afx.h>

#include <atomic>
#include <memory>
#include <vector>

#include "ArchiveJob.h"
#include "../ReaderFrame.h"
#include "TarListing.h"

class CAppSettings;
class CDecodeStream;
class CMainFilerDlg;
class CProgressDlg;
class CTarWalk;
struct TarEntry;

class CUnTar {
public:
  CUnTar();
  virtual ~CUnTar();

  void ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex);
  int ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                      short nOpenMode);
  void ListEntries(CMainFilerDlg* pDlg);
  CString GetResultFolder() { return m_strResultFolder; }

  // The walk of ListEntries over one archive; FALSE when it cannot be opened.
  BOOL ListArchive(LPCTSTR lpszPath, TarListing& listing);

  JobFlag* m_pOverwriteAll;
  JobFlag* m_pSkipAll;
  JobFlag* m_pCancelAll;

protected:
  enum Kind : short { kKindTar = 1, kKindTbz = 2, kKindTgz = 3 };

  // The input: the archive file, or the stream decoding it.
  virtual BOOL OpenInput(LPCTSTR lpszPath);
  size_t ReadInput(unsigned char* pBuffer, size_t nLength);
  void CloseInput();
  // The field 1115 text of a listing.
  virtual CString InfoText() { return ""; }

  short m_nKind;
  CArchiveInput m_input;
  std::unique_ptr<CDecodeStream> m_pStream;

private:
  enum EntryEnd { kEntryDone, kEntrySkipped, kRunEnds };

  BOOL OpenArchive(const CString& strPath);
  PrescanResult Prescan(const CString& strPath);
  ULONGLONG SumSelectedSizes(const CString& strPath, CString* pEntryNames, int nEntryCount);
  EntryEnd ExtractEntry(CTarWalk& walk, const TarEntry& entry, int nNumber, const CString& strTarget, BOOL bAsk,
                        BOOL bSelected);
  EntryEnd CopyData(CTarWalk& walk, const TarEntry& entry, const CString& strName, const CString& strPath);
  EntryEnd CopyLinkTarget(const TarEntry& entry, const CString& strName, const CString& strPath);
  void LogEnd(int nStep);
  BOOL ReopenSpill();
  BOOL FlushSpill();
  void EndSpill();
  void AppendErrorLog(const CString& strText);
  void EndRun();

  CString m_strBase;
  CString m_strResultFolder;
  CString m_strOutputFolder;
  CString m_strArchiveName;
  CAppSettings* m_pSettings;
  CProgressDlg* m_pProgress;
  std::atomic<ULONGLONG> m_nRemaining;
  ULONGLONG m_nTotal;
  ULONGLONG m_nLastPos;  // input position last counted down
  CFileTextPacer m_fileText;
  CEntryOutput m_output;
  CCheckedFolders m_folders;
  BOOL m_bReplaced;  // the file being written was there before
  unsigned char* m_pBuffer;

  // A compressed archive is decoded once: the pre-scan keeps what it decoded in a
  // temporary file, and the run reads that.
  CEntryOutput m_spill;
  std::vector<unsigned char> m_spillPiece;  // gathered into large writes
  CString m_strSpill;
  ULONGLONG m_nSpilled;
  BOOL m_bFromSpill;
  int m_nStreamEnd;  // how the decoded stream ended, when the run reads the spill
};
