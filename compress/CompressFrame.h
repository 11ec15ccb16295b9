// What every writer that does its own work shares around its format: the texts of
// the common failures, the same-name question with its rename loop, the progress
// window of a run, the entry-name rules of the compress sources, and the output
// file itself.
//
// An output is written under a temporary name beside its final one and takes the
// final name only when it is whole, so a file of that name stays as it was until
// then: a source that turns out unreadable, a stop or a full disk never costs the
// user the archive the new one was to replace, and the archive being replaced may
// itself be one of the sources. A run that fails keeps nothing of its output, not
// even the entries written before the failure: an archive short of files the user
// chose would pass for the one asked for.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "ArchiveJob.h"
#include "JobProgress.h"

struct CompressRequest;

namespace writer {

// The size limits of the writers: one byte more is over.
constexpr ULONGLONG kLimit2GB = 0x7FFFFFFF;
constexpr ULONGLONG kLimit1GB = 0x3FFFFFFF;

// How a failure message ends: a one-output run stops, a per-item run goes on.
extern const UINT kEndsRun;
extern const UINT kSkipsItem;

extern const UINT kTextCannotOpen;
extern const UINT kTextCannotRead;
extern const UINT kTextWriteFailed;
extern const UINT kTextFolderOfName;
extern const UINT kTextCannotDelete;
extern const UINT kTextCreating;  // after the output's name in a caption
extern const UINT kTextDiscarded;

// A message of the writer, from its worker thread.
void Tell(const CString& strText);
// The text followed by the ending of the run's kind.
void Tell(LPCTSTR lpszText, BOOL bPerItem);
// The whole text of a failure that cost an output, followed by whether the
// output was removed (bRemoved) or is left under its temporary name. Without a
// text (a stop) only an output that could not be removed is told.
void TellDiscarded(const CString& strText, BOOL bRemoved);

// The answer to the same-name question for one output.
enum OutputDecision { kOutputGo, kOutputSkip, kOutputEndRun };

// Asks about the output strFolder + strBase + lpszExt until it has an answer; a
// rename changes strBase. A one-output run passes no flags: it asks with
// overwrite-all and skip-all off and sets neither. An output not made for the file
// of its name is no success, even where nobody was there to answer: the log says so.
OutputDecision ConfirmOutput(const CString& strFolder, CString& strBase, LPCTSTR lpszExt,
                             JobFlag* pOverwriteAll, JobFlag* pSkipAll, CErrorLog& log,
                             CJobProgress* pProgress = NULL);

// The progress window of a run of context. With a total of 0 there is no window and
// every call does nothing; the counter never goes below 0 when a source grew.
class CRunProgress {
public:
  explicit CRunProgress(CRunContext& context) : m_context(context) {}
  ~CRunProgress() { End(); }
  CRunProgress(const CRunProgress&) = delete;
  CRunProgress& operator=(const CRunProgress&) = delete;

  void Start(ULONGLONG nTotal, const CString& strFirstText, int nCount, const CString& strCaption);
  BOOL IsShown() const { return m_pWindow != NULL; }
  // Whether the counter still runs: the file texts are set only then.
  BOOL IsCounting() const { return m_pWindow && m_nRemaining.load() != 0; }
  void SetFileText(const CString& strText, int nIndex, LPCTSTR lpszLevel);
  void SetCaption(const CString& strCaption);
  void Consume(ULONGLONG nBytes);
  CJobProgress* Window() const { return m_pWindow; }
  void End();

private:
  enum { kTextInterval = 100 };  // milliseconds between file texts

  CRunContext& m_context;
  ProgressCounter m_nRemaining{0};
  CJobProgress* m_pWindow = NULL;
  BOOL m_bTextShown = FALSE;
  DWORD m_nLastText = 0;
};

// The output file, written under a temporary name in the folder of its final
// path. Every operation reports failure; nothing is retried.
class COutputFile {
public:
  COutputFile() = default;
  ~COutputFile() { Discard(); }
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  BOOL Create(const CString& strFinalPath);
  BOOL Write(const void* pData, DWORD nLength);
  // Writes at an earlier position and comes back to the end.
  BOOL WriteAt(ULONGLONG nPosition, const void* pData, DWORD nLength);
  // Cuts the file back to nPosition and goes on writing there.
  BOOL TruncateTo(ULONGLONG nPosition);
  ULONGLONG Position() const { return m_nPosition; }
  BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  // Closes the file and gives it its final name, replacing a file there.
  BOOL Commit();
  // Closes and removes the file; FALSE when it could not be removed.
  BOOL Discard();

private:
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  CString m_strTempPath;
  CString m_strFinalPath;
  ULONGLONG m_nPosition = 0;
};

// Where the names of a one-output run come from: the compress source of the job,
// as the dialog that started it stores it. kSourceNone is a run of a format that
// asks nothing of it (the text encoders).
enum WriterSource { kSourceNone = 0, kSourceFiles = 1, kSourceFolder = 2, kSourcePanes = 3 };

// The non-compress flag and the folder prefix of a one-output run from each
// source; FALSE for any other source, which runs nothing.
BOOL RunOptionsOf(const CompressRequest& request, BOOL* pbNonCompress, BOOL* pbPrefix);

// The disk path of a name relative to the current folder ('/' separates the
// folders of names), without a trailing separator.
CString SourcePath(const CompressRequest& request, const CString& strName);

// The first levels of the names in order of appearance: the subfolders a
// per-folder run makes one output each of.
void ListSubfolders(const CString* pNames, int nCount, CStringArray& folders);

// A source opened for reading, others still free to read and write it.
HANDLE OpenSource(const CString& strPath);

// The size of a source, opened and closed again; FALSE when it cannot be opened
// or sized.
BOOL SourceSize(const CString& strPath, ULONGLONG* pnSize);

// A source as an entry reads it: the size it had when the entry began to read it,
// and the bytes read since. A source that ends before that size shrank while it was
// read, and that is a failed read: never a shorter entry that passes for the file. A
// source that grows gives what it holds, or (a writer that stores the size first)
// what its size was.
class CSourceReader {
public:
  // Takes the source's size now; IsSized is FALSE when it cannot be taken.
  explicit CSourceReader(HANDLE hSource);
  BOOL IsSized() const { return m_bSized; }
  ULONGLONG Size() const { return m_nSize; }
  ULONGLONG Done() const { return m_nDone; }
  // Reads up to nLength bytes: FALSE when the read fails, or when the source ends
  // (*pnRead 0) short of its size.
  BOOL Read(void* pBuffer, DWORD nLength, DWORD* pnRead);

  // Called with each size taken, on the reading thread: a test shrinks the source
  // there, as another program could between the size and the reading.
  typedef void (*PFN_SIZED)(void* pContext, ULONGLONG nSize);
  static void SetSizedHook(PFN_SIZED pfnHook, void* pContext);

private:
  HANDLE m_hSource;
  BOOL m_bSized = FALSE;
  ULONGLONG m_nSize = 0;
  ULONGLONG m_nDone = 0;
};

// A name ending with '/' is a folder the folder sources list: it has no bytes.
BOOL IsFolderName(const CString& strName);

// Whether a per-folder run takes the name: every name when strOnlyUnder is empty,
// else only those under it (a folder + '/').
BOOL IsTaken(const CString& strName, const CString& strOnlyUnder);

// The output name, without extension, of a per-file run's source strFileName: a
// single file takes the name chosen in the dialog.
CString EachFileBase(const CompressRequest& request, const CString& strFileName, int nCount);

// What a per-file run checks before the output of its source strPath: that the
// source opens and fits nLimit (else the whole text strTooLarge is told), then the
// same-name question for its output strBase + lpszExt (a rename changes strBase).
// A source that fails is told and skipped.
OutputDecision PrepareEachFile(const CompressRequest& request, const CString& strPath,
                               ULONGLONG nLimit, const CString& strTooLarge, LPCTSTR lpszExt, JobFlag* pOverwriteAll,
                               JobFlag* pSkipAll, CErrorLog& log, CString& strBase);

// The caption of a per-folder run's output nIndex (from 0) of nFolders.
CString EachFolderCaption(LPCTSTR lpszCaption, int nIndex, int nFolders, const CString& strBase, LPCTSTR lpszExt);

}  // namespace writer
