/*
 * Wraps a Win32 file handle. Open maps the mode flags onto CreateFile, and the read, write, seek
 * and length calls check that a handle is open and turn Win32 failures into thrown CFileException
 * objects. The object keeps the handle, a flag saying whether the destructor must close it, and
 * the full path of the open file, which each of its exceptions carries. Abort closes quietly and
 * is used by the destructor and by Open, while Close throws when CloseHandle fails.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "afx.h"
#include "mfcutil.h"
#include "win/handle.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The full Windows path of a name, or the name itself when it has none.
CString FullPath(LPCTSTR name) {
  CString full;
  // When a name is longer than MAX_PATH, the first call returns the size it needs, so the second
  // call gets a buffer of exactly that size. n is 0 on failure, and then the name is kept as
  // given.
  DWORD n = GetFullPathName(name, MAX_PATH, full.GetBuffer(MAX_PATH), nullptr);
  if (n >= MAX_PATH) n = GetFullPathName(name, n, full.GetBuffer(static_cast<int>(n)), nullptr);
  full.ReleaseBuffer(n ? -1 : 0);
  return n ? full : CString(name);
}

}  // namespace

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) {
  CFileException error;
  // Only the cause, OS code and name are copied from the local error into a new heap exception,
  // because the local object ends with this frame.
  if (!Open(lpszFileName, nOpenFlags, &error)) AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  Abort();  // a second Open must not leak the first handle

  // The two low bits pick the access mode; any value other than write or read-write opens the file
  // for reading.
  DWORD access = (nOpenFlags & 3) == modeWrite       ? GENERIC_WRITE
                 : (nOpenFlags & 3) == modeReadWrite ? GENERIC_READ | GENERIC_WRITE
                                                     : GENERIC_READ;
  DWORD share = 0;
  // Flags that match none of the three cases leave share at 0, which grants no sharing to other
  // openers.
  switch (nOpenFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
  }
  // modeCreate alone creates the file or truncates an existing one; adding modeNoTruncate keeps an
  // existing file as it is.
  DWORD disposition = !(nOpenFlags & modeCreate)        ? OPEN_EXISTING
                      : (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS
                                                      : CREATE_ALWAYS;

  m_strFileName = FullPath(lpszFileName);
  HANDLE h = CreateFile(lpszFileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    if (pError) {
      pError->m_lOsError = static_cast<LONG>(err);
      pError->m_cause = CFileException::OsErrorToException(static_cast<LONG>(err));
      // The exception gets the name as it was passed, while a successful open keeps the full path.
      pError->m_strFileName = lpszFileName;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

void CFile::CheckOpen() const {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
}

void CFile::ThrowLastError() const { CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName); }

UINT CFile::Read(void* lpBuf, UINT nCount) {
  CheckOpen();
  if (nCount == 0) return 0;
  DWORD read = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) ThrowLastError();
  return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  CheckOpen();
  if (nCount == 0) return;
  DWORD written = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) ThrowLastError();
  // A short write without a Win32 error is reported as a full disk, with OS code -1.
  if (written != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  CheckOpen();
  LARGE_INTEGER distance, position;
  distance.QuadPart = lOff;
  if (!SetFilePointerEx(m_hFile, distance, &position, nFrom)) ThrowLastError();
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
  CheckOpen();
  LARGE_INTEGER zero, position;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) ThrowLastError();
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  CheckOpen();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError();
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  // Seek performs the open check and leaves the file pointer at the new length, where SetEndOfFile
  // then cuts or extends the file.
  Seek(static_cast<LONGLONG>(dwNewLen), begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError();
}

void CFile::Flush() {
  // Unlike the other calls, flushing a closed file does nothing instead of throwing.
  if (m_hFile == hFileNull) return;
  if (!FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  // The handle and state are cleared before any throw, so a failed close still leaves the object
  // closed. The error code and the name are saved first because the cleanup would lose them.
  HANDLE h = std::exchange(m_hFile, hFileNull);
  bool failed = h != hFileNull && !CloseHandle(h);
  DWORD err = GetLastError();
  m_bCloseOnDelete = FALSE;
  CString name = m_strFileName;
  m_strFileName.Empty();
  if (failed) CFileException::ThrowOsError(static_cast<LONG>(err), name);
}

void CFile::Abort() {
  // Errors from CloseHandle are ignored here, so the destructor and Open never throw from this
  // path.
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const { return bfmfc::NameOf(m_strFileName); }

CString CFile::GetFileTitle() const { return bfmfc::TitleOf(GetFileName()); }

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  if (m_hFile == hFileNull || m_strFileName.IsEmpty()) return FALSE;
  return GetStatus(m_strFileName, rStatus);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesEx(lpszFileName, GetFileExInfoStandard, &data)) return FALSE;
  bfmfc::CopyCut(rStatus.m_szFullName, sizeof rStatus.m_szFullName, FullPath(lpszFileName));
  rStatus.m_ctime = data.ftCreationTime;
  rStatus.m_atime = data.ftLastAccessTime;
  rStatus.m_mtime = data.ftLastWriteTime;
  // The two halves join into 64 bits, so a high part of 1 and a low part of 5 give 4294967301. The
  // attribute keeps only the low eight flag bits.
  rStatus.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  rStatus.m_attribute = static_cast<BYTE>(data.dwFileAttributes);
  rStatus.m_padding = 0;
  return TRUE;
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  if (!MoveFile(lpszOldName, lpszNewName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName) {
  if (!DeleteFile(lpszFileName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}
