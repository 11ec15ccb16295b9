/*
 * Holds the shared pieces the writer uses during a compress run: message and log texts, the
 * same-name question, a throttled progress wrapper, a temporary output file, and helpers that turn
 * a request's names into source paths, output bases and captions. ConfirmOutput and
 * PrepareEachFile decide whether an output is made. COutputFile writes it under a temporary name
 * until Commit moves it into place or Discard deletes it. CRunProgress counts bytes down from the
 * total given to Start, and CSourceReader reports each source's size to the hook set through
 * SetSizedHook.
 */
#include "CompressFrame.h"

#include <afxwin.h>

#include "CompressRequest.h"
#include "OverwriteQuestion.h"
#include "PathNames.h"
#include "RenameDlg.h"
#include "UiText.h"
#include "resource.h"

namespace writer {

const UINT kEndsRun = IDS_WRITER_ENDS_RUN;
const UINT kSkipsItem = IDS_WRITER_SKIPS_ITEM;
const UINT kTextCannotOpen = IDS_WRITER_CANNOT_OPEN;
const UINT kTextCannotRead = IDS_WRITER_CANNOT_READ;
const UINT kTextWriteFailed = IDS_WRITER_WRITE_FAILED;
const UINT kTextFolderOfName = IDS_READER_FOLDER_IN_THE_WAY;
const UINT kTextCannotDelete = IDS_WRITER_CANNOT_DELETE;
const UINT kTextCreating = IDS_WRITER_CREATING;
const UINT kTextDiscarded = IDS_WRITER_DISCARDED;

namespace {

// An output not made because a file of its name stands there; the name follows.
const UINT kLogSameNameSkipped = IDS_READER_LOG_SAME_NAME_SKIPPED;
const UINT kLogSameNameCancelled = IDS_READER_LOG_SAME_NAME_CANCELLED;

// These are the codes ConfirmOverwrite returns, as ConfirmOutput reads them; kCancel and any other
// value take its default branch.
enum SameNameResult { kOverwrite = 1, kOverwriteAll, kRename, kSkip, kSkipAll, kCancel, kFolderExists };

// Create tries this many random temporary names before it gives up on collisions.
const int kTempNameTries = 16;

}  // namespace

void Tell(const CString& strText) { AfxMessageBox(strText, MB_OK); }

// Appends to the message whether only this item is skipped or the whole run ends.
void Tell(LPCTSTR lpszText, BOOL bPerItem) { Tell(CString(lpszText) + UiText(bPerItem ? kSkipsItem : kEndsRun)); }

// There are three outcomes: the text with a discarded or cannot-delete notice, the notice alone
// when there is no text and deletion failed, and nothing when there is no text and the file was
// removed.
void TellDiscarded(const CString& strText, BOOL bRemoved) {
  if (!strText.IsEmpty())
    Tell(strText + "\r\n" + UiText(bRemoved ? kTextDiscarded : kTextCannotDelete));
  else if (!bRemoved)
    Tell(UiText(kTextCannotDelete));
}

OutputDecision ConfirmOutput(const CString& strFolder, CString& strBase, LPCTSTR lpszExt,
                             JobFlag* pOverwriteAll, JobFlag* pSkipAll, CErrorLog& log, CJobProgress* pProgress) {
  // A per-item run passes both all-flags and a single run passes neither; the flags are then read
  // as 0, so every question is asked.
  const BOOL bPerItem = pOverwriteAll != NULL;
  const auto notMade = [&](UINT nLine) {
    log.Add(UiText(nLine) + strBase + lpszExt + "\r\n");
    // Only a per-item skip lets the run go on; a cancel, or any skip in a single run, ends it.
    return bPerItem && nLine == kLogSameNameSkipped ? kOutputSkip : kOutputEndRun;
  };
  for (;;) {
    // The flags are reloaded on each turn because another question may have set them.
    const short bOverwriteAll = bPerItem ? pOverwriteAll->load() : 0;
    const short bSkipAll = bPerItem ? pSkipAll->load() : 0;
    switch (ConfirmOverwrite(strFolder, strBase + lpszExt, bOverwriteAll, bSkipAll, pProgress)) {
      case kOverwrite:
        return kOutputGo;
      case kOverwriteAll:
        if (bPerItem) *pOverwriteAll = 1;
        return kOutputGo;
      case kRename: {
        CRenameDlg dlg;
        dlg.m_strCurrentName = strBase + lpszExt;
        dlg.m_strNewName = strBase + lpszExt;
        // Cancelling the rename asks the same-name question again.
        if (dlg.DoModal() == IDOK) strBase = RemoveExtension(dlg.m_strNewName);
        // After a rename the loop asks again about the new name, which may be taken too.
        break;
      }
      case kSkipAll:
        if (bPerItem) *pSkipAll = 1;
        return notMade(kLogSameNameSkipped);
      case kFolderExists:
        Tell(UiText(kTextFolderOfName), bPerItem);
        // A folder standing at that name is reported to the user but not logged.
        return bPerItem ? kOutputSkip : kOutputEndRun;
      case kSkip:
        return notMade(kLogSameNameSkipped);
      default:  // cancel, or the question could not be asked
        return notMade(kLogSameNameCancelled);
    }
  }
}

// ---------------------------------------------------------------------------
// Progress

void CRunProgress::Start(ULONGLONG nTotal, const CString& strFirstText, int nCount, const CString& strCaption) {
  // A zero total or an already open window leaves Start without effect; with no window, Consume
  // does nothing.
  if (nTotal == 0 || m_pWindow) return;
  m_nRemaining = nTotal;
  m_pWindow = OpenJobProgress(m_context, &m_nRemaining, nTotal, strFirstText, 1, nCount, strCaption, kProgressAdd);
}

void CRunProgress::SetFileText(const CString& strText, int nIndex, LPCTSTR lpszLevel) {
  if (!IsCounting()) return;
  // Each text is a message to the window's thread and a repaint there; over
  // thousands of small files they would cost more than the files themselves.
  // Nobody reads faster than this anyway.
  const DWORD nNow = ::GetTickCount();
  // The first text always shows, and the unsigned subtraction stays correct when GetTickCount
  // wraps.
  if (m_bTextShown && nNow - m_nLastText < kTextInterval) return;
  m_bTextShown = TRUE;
  m_nLastText = nNow;
  m_pWindow->SetFileText(strText, nIndex, lpszLevel);
}

void CRunProgress::SetCaption(const CString& strCaption) {
  if (IsCounting()) m_pWindow->SetCaption(strCaption);
}

void CRunProgress::Consume(ULONGLONG nBytes) {
  if (!m_pWindow) return;
  // Only this thread writes the counter; the window's thread only reads it.
  const ULONGLONG nLeft = m_nRemaining.load();
  // The count is clamped at zero: 100 bytes left and 150 consumed gives 0, not a wrapped huge
  // count.
  m_nRemaining = nBytes < nLeft ? nLeft - nBytes : 0;
}

void CRunProgress::End() {
  CloseJobProgress(m_pWindow);
}

// ---------------------------------------------------------------------------
// Output file

BOOL COutputFile::Create(const CString& strFinalPath) {
  // Any previous temporary file is dropped first, so one object holds at most one.
  Discard();
  const int nSep = strFinalPath.ReverseFind('\\');
  // The temporary file goes into the final file's folder, or the current folder for a bare name,
  // so Commit's move stays within that folder.
  const CString strFolder = nSep < 0 ? CString() : strFinalPath.Left(nSep + 1);
  for (int i = 0; i < kTempNameTries; ++i) {
    DWORD nRandom = 0;
    // Without RtlGenRandom, the tick count plus the try number still differs between the tries of
    // one call.
    if (!RtlGenRandom(&nRandom, sizeof nRandom)) nRandom = GetTickCount() + i;
    CString strTemp;
    strTemp.Format("%s~bf%08lx.tmp", (LPCTSTR)strFolder, (unsigned long)nRandom);
    // A new name every time: nothing that already lies there is opened or replaced.
    m_hFile = ::CreateFile(strTemp, GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (m_hFile != INVALID_HANDLE_VALUE) {
      m_strTempPath = strTemp;
      m_strFinalPath = strFinalPath;
      m_nPosition = 0;
      return TRUE;
    }
    // Only a name collision tries again; any other error, such as a missing folder, fails at once.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return FALSE;
  }
  return FALSE;
}

BOOL COutputFile::Write(const void* pData, DWORD nLength) {
  if (!IsOpen()) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(pData);
  while (nLength) {
    DWORD nWritten = 0;
    // A write that moves zero bytes counts as failure, so the loop cannot spin forever.
    if (!::WriteFile(m_hFile, p, nLength, &nWritten, NULL) || nWritten == 0) return FALSE;
    p += nWritten;
    nLength -= nWritten;
    m_nPosition += nWritten;
  }
  return TRUE;
}

BOOL COutputFile::WriteAt(ULONGLONG nPosition, const void* pData, DWORD nLength) {
  if (!IsOpen()) return FALSE;
  // m_nPosition is the append point. WriteAt writes at an earlier offset and then puts the pointer
  // back there, even when the write failed.
  const ULONGLONG nEnd = m_nPosition;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(nPosition);
  if (!::SetFilePointerEx(m_hFile, at, NULL, FILE_BEGIN)) return FALSE;
  m_nPosition = nPosition;
  BOOL bWritten = Write(pData, nLength);
  at.QuadPart = static_cast<LONGLONG>(nEnd);
  if (!::SetFilePointerEx(m_hFile, at, NULL, FILE_BEGIN)) bWritten = FALSE;
  m_nPosition = nEnd;
  return bWritten;
}

BOOL COutputFile::TruncateTo(ULONGLONG nPosition) {
  if (!IsOpen()) return FALSE;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(nPosition);
  if (!::SetFilePointerEx(m_hFile, at, NULL, FILE_BEGIN) || !::SetEndOfFile(m_hFile)) return FALSE;
  // Later Write calls continue from the cut.
  m_nPosition = nPosition;
  return TRUE;
}

BOOL COutputFile::Commit() {
  if (!IsOpen()) return FALSE;
  const BOOL bClosed = ::CloseHandle(m_hFile);
  // The handle is cleared before Discard so that it is not closed twice.
  m_hFile = INVALID_HANDLE_VALUE;
  if (bClosed && ::MoveFileEx(m_strTempPath, m_strFinalPath, MOVEFILE_REPLACE_EXISTING)) {
    // The emptied temp path keeps a later Discard from deleting anything, so the committed file
    // stays.
    m_strTempPath.Empty();
    return TRUE;
  }
  // A failed close or move deletes the temporary file.
  Discard();
  return FALSE;
}

BOOL COutputFile::Discard() {
  if (IsOpen()) {
    ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
  }
  // Having nothing to delete counts as success.
  if (m_strTempPath.IsEmpty()) return TRUE;
  const BOOL bDeleted = ::DeleteFile(m_strTempPath);
  m_strTempPath.Empty();
  return bDeleted;
}

// ---------------------------------------------------------------------------
// Names

BOOL RunOptionsOf(const CompressRequest& request, BOOL* pbNonCompress, BOOL* pbPrefix) {
  switch (request.nSource) {
    case kSourceFiles:
    case kSourcePanes:
      *pbNonCompress = request.bStoreListed;
      *pbPrefix = request.bAutoFolder;
      return TRUE;
    case kSourceFolder:
      // A whole folder always lands in a folder named after its archive.
      *pbNonCompress = request.bStoreListed;
      *pbPrefix = TRUE;
      return TRUE;
    default:
      // For any other source, both outputs are left unset.
      return FALSE;
  }
}

CString SourcePath(const CompressRequest& request, const CString& strName) {
  CString strPath = request.sources.strFolder + strName;
  strPath.Replace('/', '\\');
  // No UTF-8 trail byte equals '\', so the last byte tells a trailing separator.
  while (strPath.GetLength() > 3 && strPath[strPath.GetLength() - 1] == '\\') strPath.Delete(strPath.GetLength() - 1);
  return strPath;
}

void ListSubfolders(const CString* pNames, int nCount, CStringArray& folders) {
  folders.RemoveAll();
  CString strLast;
  for (int i = 0; i < nCount; ++i) {
    const int nSlash = pNames[i].Find('/');
    // A name with no slash, or with a slash first, names no subfolder.
    if (nSlash <= 0) continue;
    const CString strFolder = pNames[i].Left(nSlash);
    // strLast skips a run of the same folder without searching the list: for a/x, a/y, b/z, a/w
    // the result is a, b.
    if (strFolder == strLast) continue;
    BOOL bSeen = FALSE;
    for (int j = 0; j < folders.GetSize() && !bSeen; ++j) bSeen = folders[j] == strFolder;
    if (!bSeen) folders.Add(strFolder);
    strLast = strFolder;
  }
}

HANDLE OpenSource(const CString& strPath) {
  // Others may still read or write the source while it is being read.
  return ::CreateFile(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                      FILE_FLAG_SEQUENTIAL_SCAN, NULL);
}

namespace {

// There is one hook for the whole process; SetSizedHook replaces it for every reader made
// afterwards.
CSourceReader::PFN_SIZED g_pfnSized = NULL;
void* g_pSizedContext = NULL;

}  // namespace

CSourceReader::CSourceReader(HANDLE hSource) : m_hSource(hSource) {
  LARGE_INTEGER size{};
  m_bSized = ::GetFileSizeEx(hSource, &size);
  m_nSize = m_bSized ? static_cast<ULONGLONG>(size.QuadPart) : 0;
  // The hook hears of each source whose size is known, before any byte is read.
  if (g_pfnSized && m_bSized) g_pfnSized(g_pSizedContext, m_nSize);
}

BOOL CSourceReader::Read(void* pBuffer, DWORD nLength, DWORD* pnRead) {
  *pnRead = 0;
  if (!::ReadFile(m_hSource, pBuffer, nLength, pnRead, NULL)) return FALSE;
  m_nDone += *pnRead;
  // Reading zero bytes means end of file. That is accepted only once the known size has been read,
  // so a file that shrank while being read fails; an unsized source has size 0, so its end always
  // passes.
  return *pnRead > 0 || nLength == 0 || m_nDone >= m_nSize;
}

void CSourceReader::SetSizedHook(PFN_SIZED pfnHook, void* pContext) {
  g_pfnSized = pfnHook;
  g_pSizedContext = pContext;
}

BOOL SourceSize(const CString& strPath, ULONGLONG* pnSize) {
  HANDLE hSource = OpenSource(strPath);
  if (hSource == INVALID_HANDLE_VALUE) return FALSE;
  LARGE_INTEGER size{};
  const BOOL bSized = ::GetFileSizeEx(hSource, &size);
  ::CloseHandle(hSource);
  // *pnSize is left untouched when the size cannot be read.
  if (bSized) *pnSize = static_cast<ULONGLONG>(size.QuadPart);
  return bSized;
}

// A trailing '/' marks a folder name.
BOOL IsFolderName(const CString& strName) { return !strName.IsEmpty() && strName[strName.GetLength() - 1] == '/'; }

BOOL IsTaken(const CString& strName, const CString& strOnlyUnder) {
  // An empty strOnlyUnder accepts every name; otherwise the name must start with it.
  return strOnlyUnder.IsEmpty() || strName.Left(strOnlyUnder.GetLength()) == strOnlyUnder;
}

CString EachFileBase(const CompressRequest& request, const CString& strFileName, int nCount) {
  // Only a one-name run uses the request's output name; in a longer run each name keeps its own
  // base.
  return nCount == 1 && !request.strOutputName.IsEmpty() ? RemoveExtension(request.strOutputName)
                                                        : RemoveExtension(strFileName);
}

OutputDecision PrepareEachFile(const CompressRequest& request, const CString& strPath,
                               ULONGLONG nLimit, const CString& strTooLarge, LPCTSTR lpszExt, JobFlag* pOverwriteAll,
                               JobFlag* pSkipAll, CErrorLog& log, CString& strBase) {
  ULONGLONG nSize = 0;
  if (!SourceSize(strPath, &nSize)) {
    Tell(UiText(kTextCannotOpen), TRUE);
    return kOutputSkip;
  }
  // A source larger than nLimit is reported with strTooLarge alone and skipped.
  if (nSize > nLimit) {
    Tell(strTooLarge);
    return kOutputSkip;
  }
  return ConfirmOutput(request.strOutputFolder, strBase, lpszExt, pOverwriteAll, pSkipAll, log);
}

CString EachFolderCaption(LPCTSTR lpszCaption, int nIndex, int nFolders, const CString& strBase, LPCTSTR lpszExt) {
  CString strCaption;
  // nIndex counts from zero, so index 0 of 3 folders shows (1/3).
  strCaption.Format("%s(%d/%d) %s%s%s", lpszCaption, nIndex + 1, nFolders, (LPCTSTR)strBase, lpszExt, (LPCTSTR)UiText(kTextCreating));
  return strCaption;
}

}  // namespace writer
