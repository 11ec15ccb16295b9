// The frame the text decoders (Base64/MIME, UUE, XXE, BinHex) share around their
// formats: the input read through one read-only view of the whole file (its pages let
// go behind the walk, so that memory stays small whatever the file's size), the progress
// window, the destination, the loop over the encoded files with the same-name
// questions, the error log and the opening of chosen files afterwards.
//
// Names taken from the text (begin lines, MIME headers, BinHex headers) come from
// whoever wrote the mail or post, so a file is always written under the plain file
// name at the end of its name, inside the destination.
#pragma once

#include <afx.h>

#include <atomic>
#include <vector>

#include "ArchiveJob.h"  // JobFlag
#include "../ReaderFrame.h"  // CFileTextPacer

class CAppSettings;
class CMainFilerDlg;
class CProgressDlg;

namespace textfmt {
class CTextFormat;
}

// The words that differ between the decoders.
struct TextDecoderTexts {
  const char* pszOpenFailed;       // the whole-file run's open failure
  const char* pszSizeLimit;
  const char* pszAllCaption;       // prefix of the whole-file run's caption
  const char* pszSelectedCaption;  // chosen files into a folder
  const char* pszOpenCaption;      // chosen files opened from the work folder
};

// What the lister finds in a text, for the archive views.
struct TextListing {
  struct Entry {
    CString strName;  // 'f', then the name as the text gives it
    ULONGLONG nSize = 0;
  };
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;  // the text's length
  CString strKinds;            // field 1115 (Base64: "begin-base64", "mime")
};

// The plain file name an encoded file is written under: the part behind the last
// '/', '\' or ':' of its name, whole (one too long for the file system is refused
// where it would be written); "" when nothing usable is left.
CString PlainOutputName(const CString& strName);

class CTextDecoderFrame {
public:
  CTextDecoderFrame(textfmt::CTextFormat& format, const TextDecoderTexts& texts);
  ~CTextDecoderFrame();
  CTextDecoderFrame(const CTextDecoderFrame&) = delete;
  CTextDecoderFrame& operator=(const CTextDecoderFrame&) = delete;

  void ExtractAll(CAppSettings* pSettings, const CString& strArchiveName, int nCount, int nIndex,
                  JobFlag* pOverwriteAll, JobFlag* pSkipAll, JobFlag* pCancelAll);
  void ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, const CString& strArchiveName,
                       short nOpenMode, JobFlag* pOverwriteAll, JobFlag* pSkipAll);
  BOOL ListArchive(LPCTSTR lpszPath, TextListing& listing);
  // The listing of the text the main dialog shows, into its record and panel.
  void ListEntries(CMainFilerDlg* pDialog);
  const CString& ResultFolder() const { return m_strResultFolder; }

private:
  enum EntryEnd { kEntryDone, kEntrySkipped, kRunEnds };
  class CEntrySink;
  class CViewPages;

  void BeginRun(CAppSettings* pSettings, const CString& strArchiveName, JobFlag* pOverwriteAll, JobFlag* pSkipAll);
  BOOL ChooseOutputFolder(int nEntries, const CString& strFolderName);
  BOOL OpenInput(const CString& strPath, const char* pszOpenFailed, BOOL bSizeLimit);
  void CloseInput();
  int CountEntries();
  void CountProgress();
  void StartProgress(const CString& strFileText, int nIndex, int nCount, const CString& strCaption);
  void LogHeaderFailure(int nFind);
  EntryEnd WriteEntry(int nNumber, BOOL bAsk, JobFlag* pCancelAll, CString& strWritten);
  void Log(const char* pszPrefix, const CString& strName);
  void EndRun();

  textfmt::CTextFormat& m_format;
  const TextDecoderTexts& m_texts;
  CAppSettings* m_pSettings;
  CString m_strArchiveName;
  CString m_strBase;
  CString m_strOutputFolder;
  CString m_strResultFolder;
  BYTE* m_pErrorLogged;
  CString* m_pErrorLog;
  JobFlag* m_pOverwriteAll;
  JobFlag* m_pSkipAll;

  HANDLE m_hFile;
  HANDLE m_hMapping;
  const char* m_pView;
  ULONGLONG m_nLength;
  CViewPages* m_pPages;

  CProgressDlg* m_pProgress;
  CFileTextPacer m_fileText;
  std::atomic<ULONGLONG> m_nRemaining;
  ULONGLONG m_nTotal;
  const char* m_pCounted;  // input counted down so far
};

// The four operations of a text decoder over its format, as the dispatcher calls
// them.
template <class TFormat>
class CTextReader {
public:
  explicit CTextReader(const TextDecoderTexts& texts)
      : m_pOverwriteAll(NULL), m_pSkipAll(NULL), m_pCancelAll(NULL), m_texts(texts) {}
  virtual ~CTextReader() = default;

  void ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex) {
    CTextDecoderFrame frame(m_format, m_texts);
    frame.ExtractAll(pSettings, strArchiveName, nCount, nIndex, m_pOverwriteAll, m_pSkipAll, m_pCancelAll);
    m_strResultFolder = frame.ResultFolder();
  }
  int ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                      short nOpenMode) {
    CTextDecoderFrame frame(m_format, m_texts);
    frame.ExtractSelected(pSettings, pEntryNames, nEntryCount, strArchiveName, nOpenMode, m_pOverwriteAll,
                          m_pSkipAll);
    m_strResultFolder = frame.ResultFolder();
    return 0;
  }
  void ListEntries(CMainFilerDlg* pDialog) {
    CTextDecoderFrame frame(m_format, m_texts);
    frame.ListEntries(pDialog);
  }
  BOOL ListArchive(LPCTSTR lpszPath, TextListing& listing) {
    CTextDecoderFrame frame(m_format, m_texts);
    return frame.ListArchive(lpszPath, listing);
  }
  CString GetResultFolder() { return m_strResultFolder; }

  JobFlag* m_pOverwriteAll;
  JobFlag* m_pSkipAll;
  JobFlag* m_pCancelAll;

private:
  const TextDecoderTexts& m_texts;
  TFormat m_format;
  CString m_strResultFolder;
};
