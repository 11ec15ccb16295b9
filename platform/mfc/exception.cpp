/*
 * Implements the exception classes. Each GetErrorMessage builds a text and passes it to
 * CopyMessage, which fills the caller's buffer and sets the help context to zero. A file error
 * carries a cause, the raw Win32 code and a file name. OsErrorToException reduces a Win32 code to
 * a cause, and ThrowOsError throws the result. A file exception is allocated with new for each
 * throw, while the memory and not-supported exceptions are single static objects thrown by
 * pointer.
 */
#include "afx.h"
#include "mfcutil.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

void CException::Delete() {
  // Frees the object only when m_bAutoDelete is set, so an exception with that flag clear survives
  // Delete.
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  // The base class has no text of its own: it leaves an empty string when a buffer exists and
  // returns FALSE to say that no message was written.
  if (lpszError && nMaxError) *lpszError = '\0';
  if (pnHelpContext) *pnHelpContext = 0;
  return FALSE;
}

BOOL CException::CopyMessage(const CString& text, LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  // A null or zero-length buffer gets nothing and reports FALSE, though the help context has
  // already been cleared.
  if (!lpszError || !nMaxError) return FALSE;
  bfmfc::CopyCut(lpszError, nMaxError, text);
  return TRUE;
}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  return CopyMessage("メモリが不足しています。", lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  return CopyMessage("サポートされていない操作です。", lpszError, nMaxError, pnHelpContext);
}

int CFileException::OsErrorToException(LONG lOsError) {
  // Several Win32 codes share one cause; for example, both ERROR_DISK_FULL and
  // ERROR_HANDLE_DISK_FULL give diskFull. Any code not listed becomes genericException.
  switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_NOT_READY:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
  AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  // The table is indexed by cause, so the order of these texts must follow the cause values from
  // none through endOfFile. Each text holds one %s for the file name.
  static const char* const kTexts[] = {
      "%s: エラーはありません。",
      "%s へのアクセス中にエラーが発生しました。",
      "%s が見つかりません。",
      "%s のパスが正しくありません。",
      "開いているファイルが多すぎるため %s を開けません。",
      "%s へのアクセスが拒否されました。",
      "%s に無効なファイル ハンドルが使われました。",
      "カレント フォルダ %s は削除できません。",
      "フォルダがいっぱいのため %s を作成できません。",
      "%s のシークに失敗しました。",
      "%s へのアクセス中にハードウェア I/O エラーが発生しました。",
      "%s へのアクセス中に共有違反が発生しました。",
      "%s のロックされた領域にアクセスしようとしました。",
      "%s の書き込み中にディスクがいっぱいになりました。",
      "%s の終わりを越えてアクセスしようとしました。",
  };
  // A cause outside that range, such as a negative value, uses the genericException text instead
  // of reading past the table.
  int cause = m_cause >= 0 && m_cause <= endOfFile ? m_cause : genericException;
  CString text;
  text.Format(kTexts[cause], m_strFileName.IsEmpty() ? "ファイル" : static_cast<LPCTSTR>(m_strFileName));
  return CopyMessage(text, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

// Shared, never deleted: there may be no memory left to make a new one.
void AfxThrowMemoryException() {
  static CMemoryException s_exception(FALSE);
  throw &s_exception;
}

void AfxThrowNotSupportedException() {
  static CNotSupportedException s_exception(FALSE);
  throw &s_exception;
}
