/*
 * Opens one file for reading and remembers its length, then serves byte ranges clamped by
 * ClampHeadCount, each followed by a NUL. Open must succeed before ReadAt, ReadHead or ReadTail;
 * Close resets the handle and the length, and a second Open closes the first file.
 */
#include "HeadReader.h"

CHeadReader::~CHeadReader() { Close(); }

bool CHeadReader::Open(LPCTSTR lpszPath) {
  Close();
  m_hFile = ::CreateFile(lpszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, NULL);
  if (m_hFile == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(m_hFile, &size) || size.QuadPart < 0) {
    Close();
    return false;
  }
  m_nLength = static_cast<ULONGLONG>(size.QuadPart);
  return true;
}

int CHeadReader::ReadAt(ULONGLONG nOffset, int nCount, std::vector<BYTE>& buf) {
  nCount = ClampHeadCount(nCount);
  // An offset at or past the end wants nothing, yet buf still gets its single NUL.
  const ULONGLONG nLeft = nOffset < m_nLength ? m_nLength - nOffset : 0;
  const int nWant = nLeft < static_cast<ULONGLONG>(nCount) ? static_cast<int>(nLeft) : nCount;
  buf.assign(static_cast<size_t>(nWant) + 1, 0);
  int nGot = 0;
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(nOffset);
  if (nWant > 0 && ::SetFilePointerEx(m_hFile, pos, NULL, FILE_BEGIN)) {
    while (nGot < nWant) {
      DWORD nRead = 0;
      // Zero bytes read means the file ended early, so fewer bytes than asked come back.
      if (!::ReadFile(m_hFile, buf.data() + nGot, static_cast<DWORD>(nWant - nGot), &nRead, NULL) || nRead == 0)
        break;
      nGot += static_cast<int>(nRead);
    }
  }
  buf[nGot] = 0;
  return nGot;
}

int CHeadReader::ReadTail(int nCount, std::vector<BYTE>& buf) {
  nCount = ClampHeadCount(nCount);
  // Length 100 and count 30 read from offset 70; length 20 reads from 0, and ReadAt then stops
  // after 20 bytes.
  const ULONGLONG nOffset = m_nLength > static_cast<ULONGLONG>(nCount) ? m_nLength - nCount : 0;
  return ReadAt(nOffset, nCount, buf);
}

void CHeadReader::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_nLength = 0;
}
