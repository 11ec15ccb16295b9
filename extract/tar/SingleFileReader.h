// What the gzip and bzip2 readers share: a compressed file read as an archive of
// one entry, from the header look to the written file, the same-name question and
// the progress. Each reader gives its header, its output name and its decoder.
#pragma once

#include <afx.h>

#include <atomic>
#include <memory>

#include "ArchiveJob.h"
#include "../ReaderFrame.h"
#include "TarListing.h"

class CAppSettings;
class CDecodeStream;
class CMainFilerDlg;
class CProgressDlg;

class CSingleFileReader : public CReaderJob {
public:
  virtual ~CSingleFileReader();

  void ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex);
  int ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                      short nOpenMode);
  void ListEntries(CMainFilerDlg* pDialog);
  // The one entry: its output name (from strShownName, the archive's file name),
  // sizes and time; FALSE when the file cannot be read.
  virtual BOOL ListArchive(LPCTSTR lpszPath, const CString& strShownName, TarListing& listing) = 0;

  // The captions and the size limit's message of a format.
  struct Texts {
    const char* pszAllCaption;
    const char* pszSelectedCaption;
    const char* pszOpenCaption;
    const char* pszLimitMessage;
  };

protected:

  // Reads the header from the opened input; sets m_strEntryName, and m_nTime when
  // the header holds one. FALSE (after its message) when the file cannot be read.
  virtual BOOL ReadHeader(const CString& strArchiveName) = 0;
  virtual CDecodeStream* NewStream() = 0;
  // The progress window's level text.
  virtual CString LevelText() { return ""; }

  const Texts& m_texts;
  CArchiveInput m_input;
  CString m_strEntryName;
  DWORD m_nTime;  // Unix seconds, 0 for none

  explicit CSingleFileReader(const Texts& texts);

private:
  size_t ReadInput(std::unique_ptr<CDecodeStream>& pStream, unsigned char* pBuffer, size_t nLength);
  void Run(const CString& strArchiveName, int nCount, int nIndex);
  // Whether a chosen-entry run's names take the file's entry; logs those that do not.
  BOOL HoldsChosenEntry();
  // The output file's path and name, after the folder, link and same-name checks;
  // FALSE when the run ends there.
  BOOL ChooseOutput(const CString& strBase, const CString& strOutputFolder, BOOL bAsk, BOOL bSelected,
                    CString& strPath, CString& strName);
  BOOL Decode(const CString& strName, const CString& strPath);
  void AppendErrorLog(const CString& strText);
  void EndRun();

  CAppSettings* m_pSettings;
  CString m_strArchiveName;
  CProgressDlg* m_pProgress;
  std::atomic<ULONGLONG> m_nRemaining;
  ULONGLONG m_nTotal;
  ULONGLONG m_nLastPos;
  short m_nRunMode;  // 2 a whole-archive run, 1 a chosen-entry run
  short m_nOpenMode;
  const CString* m_pChosen = NULL;  // a chosen-entry run's names
  int m_nChosen = 0;
  CEntryOutput m_output;
  unsigned char* m_pBuffer;
};
