// The RAR reader: lists and extracts RAR 1.5 to RAR 5 archives, solid, in volumes
// (name.partN.rar and name.rNN) and encrypted, through the RAR walker of the codecs.
// Every entry's CRC-32 or BLAKE2sp is checked; a password is asked for with the
// readers' password prompt and kept for the selected-entry runs of the same archive;
// a missing volume is asked for with Retry or Cancel.
#pragma once

#include <afx.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ExtractRun.h"
#include "rar/RarArchive.h"

class IArchiveListSink;

// What the lister finds in an archive, for the archive views and the
// information panel.
struct RarListing {
  typedef ListedEntry Entry;  // strName: levels separated by '\\'; nTime: DOS date and time
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;
  CString strMethods;  // field 1115
  CString strVersion;  // field 1117
  CString strKind;     // field 1118
};

class CUnRar : public CExtractRun, private rar::CCallbacks {
public:
  CUnRar();
  virtual ~CUnRar();

  // The walk of ListEntries over one archive; FALSE, after its message, when the
  // archive cannot be opened.
  BOOL ListArchive(LPCTSTR lpszPath, RarListing& listing);
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

private:
  // The run's hooks. The pre-scan walks the archive as a listing, which decodes
  // nothing and asks for no volume; the walk that extracts opens it again.
  BOOL OpenArchive(const CString& strPath) override;
  BOOL RestartWalk() override;
  PrescanResult Prescan() override;
  BOOL NextEntry() override;
  void SkipData(BOOL bCountDown) override;
  DataResult ReadData(const CString& strName) override;
  // Links of every kind are never made; the log names them.
  Admission AdmitEntry(const CString& strTarget) override;
  void EntryWritten(const CString& strPath) override;
  // The message and the log line of what ended the walk early.
  void WalkEnded(BOOL bWholeRun) override;
  // A folder is stored without its separator.
  CString TargetOf(const CString& strName, BOOL bFlat) override;
  void CloseArchive() override;
  BOOL IsArchiveOpen() override;

  // The walker's questions.
  bool GetPassword(const rar::PasswordRequest& request, std::string& strPassword) override;
  std::unique_ptr<rar::CVolume> OpenVolume(const std::string& strName, unsigned nVolume) override;
  bool AskForVolume(const std::string& strName, unsigned nVolume) override;

  BOOL Open(const CString& strPath, rar::CArchive::Mode nMode);
  // Runs step again after each wrong password (the remembered one forgotten, the
  // prompt shown again) until the tries are spent; what it ended with.
  rar::Error WithPasswords(const std::function<rar::Error()>& step);
  void ShowError(const CString& strText);
  // The walk ends on nError; the message was given when bTold.
  void EndWalk(rar::Error nError, BOOL bTold);

  class CEntrySink;

  std::unique_ptr<rar::CArchive> m_pArchive;
  rar::Entry m_rarEntry;
  rar::ArchiveInfo m_info;  // as the walk last found it
  CString m_strPath;
  // kOk while the walk goes on; then what ended it (kEndOfArchive at its end).
  rar::Error m_nWalkEnd = rar::Error::kOk;
  BOOL m_bWalkTold = FALSE;         // its message was given where it happened
  BOOL m_bListing = FALSE;          // a listing or pre-scan: a missing volume ends it unasked
  // The walk reached the file's end with no end header, which every archive of RAR
  // 2.9 and later has: it was cut short.
  BOOL m_bEndMissing = FALSE;
  BOOL m_bEndRequired = FALSE;
};
