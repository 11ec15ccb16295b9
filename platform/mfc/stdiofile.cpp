/*
 * CStdioFile puts a read-ahead buffer (m_readAhead, read from m_readPos) and a buffer of pending
 * writes (m_pending) over CFile's handle. In text mode, reads turn CR LF into LF and writes turn
 * LF into CR LF. Sync writes out the pending bytes and moves the system file pointer back over the
 * unread read-ahead, so that it matches the position the caller sees. Every write, seek, position,
 * length and flush call runs Sync first, and every refill of the read-ahead writes out pending
 * bytes first.
 */
#include <algorithm>
#include <cstring>

#include "afx.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

const size_t kBufferSize = 4096;

}  // namespace

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) {
  CFileException error;
  // Turns a failed open into a thrown CFileException that carries its cause, system error and file
  // name.
  if (!Open(lpszFileName, nOpenFlags, &error)) AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile() {
  // Pending bytes are still written, but a failure is swallowed because a destructor must not
  // throw; Abort then drops both buffers and closes.
  if (m_hFile == hFileNull || !m_bCloseOnDelete) return;
  try {
    FlushWrites();
  } catch (CException* e) {
    e->Delete();
  }
  Abort();
}

// Without typeBinary the file is a text file, the C runtime's default mode.
BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_bText = !(nOpenFlags & typeBinary);
  // The text or binary choice is kept in m_bText, and both bits are cleared from the flags that
  // CFile::Open gets.
  return CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError);
}

int CStdioFile::PeekByte() {
  // Refills only once every buffered byte has been used, and writes out pending bytes first so
  // that the read starts after them; an empty refill means end of file (-1).
  if (m_readPos == m_readAhead.size()) {
    FlushWrites();
    m_readAhead.resize(kBufferSize);
    m_readAhead.resize(CFile::Read(m_readAhead.data(), kBufferSize));
    m_readPos = 0;
    if (m_readAhead.empty()) return -1;
  }
  return static_cast<unsigned char>(m_readAhead[m_readPos]);
}

int CStdioFile::GetByte() {
  int c = PeekByte();
  if (c >= 0) ++m_readPos;
  return c;
}

int CStdioFile::GetChar() {
  int c = GetByte();
  // For example, the bytes 'a', '\r', '\n' read as 'a', '\n'; a CR with no LF after it stays as it
  // is.
  if (m_bText && c == '\r' && PeekByte() == '\n') c = GetByte();
  return c;
}

void CStdioFile::FlushWrites() const {
  if (m_pending.empty()) return;
  std::string out;
  out.swap(m_pending);  // a failed write is reported once, not again at every flush
  DWORD written = 0;
  if (!WriteFile(m_hFile, out.data(), static_cast<DWORD>(out.size()), &written, nullptr)) ThrowLastError();
  // A short write with no system error is reported as a full disk.
  if (written != out.size()) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CStdioFile::Sync() const {
  CheckOpen();
  FlushWrites();
  // The system pointer is ahead by the unread bytes: 4096 read and 100 used means it moves back
  // 3996.
  if (size_t unread = m_readAhead.size() - m_readPos) {
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(unread);
    if (!SetFilePointerEx(m_hFile, back, nullptr, FILE_CURRENT)) ThrowLastError();
  }
  m_readAhead.clear();
  m_readPos = 0;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  CheckOpen();
  char* out = static_cast<char*>(lpBuf);
  UINT got = 0;
  if (m_bText) {
    // Text mode reads one byte at a time so that the CR LF pairs can be joined.
    for (int c; got < nCount && (c = GetChar()) >= 0;) out[got++] = static_cast<char>(c);
    return got;
  }
  FlushWrites();
  // Buffered bytes go out first, then direct reads loop because CFile::Read may return fewer bytes
  // than asked.
  size_t take = std::min<size_t>(nCount, m_readAhead.size() - m_readPos);
  std::memcpy(out, m_readAhead.data() + m_readPos, take);
  m_readPos += take;
  got = static_cast<UINT>(take);
  while (got < nCount) {
    UINT n = CFile::Read(out + got, nCount - got);
    if (!n) break;
    got += n;
  }
  return got;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  // Sync drops the read-ahead first so that the bytes land at the logical position and not after
  // the buffered ones.
  Sync();
  const char* in = static_cast<const char*>(lpBuf);
  if (!m_bText) {
    m_pending.append(in, nCount);
  } else {
    for (const char* end = in + nCount; in < end;) {
      const char* nl = std::find(in, end, '\n');
      m_pending.append(in, nl);
      if (nl == end) break;
      m_pending += "\r\n";
      in = nl + 1;
    }
  }
  // Writes collect in the buffer until it reaches 4096 bytes.
  if (m_pending.size() >= kBufferSize) FlushWrites();
}

BOOL CStdioFile::ReadString(CString& rString) {
  CheckOpen();
  std::string line;
  int c;
  while ((c = GetChar()) >= 0 && c != '\n') line += static_cast<char>(c);
  rString = CString(line.data(), static_cast<int>(line.size()));
  // The '\n' is not stored; this returns FALSE only at end of file with nothing read, so an empty
  // line still gives TRUE.
  return c == '\n' || !line.empty();
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax) {
  CheckOpen();
  if (!lpsz || nMax == 0) return nullptr;
  UINT n = 0;
  int c = 0;
  // Stops after nMax-1 bytes or after a '\n', which is kept; returns nullptr only when end of file
  // comes before the first byte.
  while (n + 1 < nMax && (c = GetChar()) >= 0) {
    lpsz[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  lpsz[n] = '\0';
  return n == 0 && c < 0 ? nullptr : lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz) {
  ASSERT(lpsz);
  if (lpsz) Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  Sync();
  return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetPosition() const {
  Sync();
  return CFile::GetPosition();
}

ULONGLONG CStdioFile::GetLength() const {
  Sync();
  return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG dwNewLen) {
  Sync();
  CFile::SetLength(dwNewLen);
}

// As fflush: hands the buffered bytes to the system.
void CStdioFile::Flush() {
  if (m_hFile != hFileNull) Sync();
}

// Closes the file even when the last buffered bytes cannot be written, then
// reports that failure.
void CStdioFile::Close() {
  CFileException* failure = nullptr;
  if (m_hFile != hFileNull) {
    try {
      FlushWrites();
    } catch (CFileException* e) {
      failure = e;
    }
  }
  m_readAhead.clear();
  m_readPos = 0;
  try {
    CFile::Close();
  } catch (CFileException* e) {
    // When both the flush and the close fail, the flush error is thrown and the close error is
    // freed.
    if (failure) e->Delete();
    else failure = e;
  }
  if (failure) throw failure;
}

void CStdioFile::Abort() {
  // Pending writes are thrown away without being written.
  m_pending.clear();
  m_readAhead.clear();
  m_readPos = 0;
  CFile::Abort();
}
