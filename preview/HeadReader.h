// Reading the head (and, for the text encodings, the tail) of a file for the
// classifier: at most the caller's count, plus one NUL so that text searches
// stop at the bytes read.
#pragma once

#include <afx.h>

#include <vector>

// The most any caller may ask for; FileTypeSize tops out at 1024 KB.
constexpr int kMaxHeadBytes = 1024 * 1024;

class CHeadReader {
public:
  ~CHeadReader();
  // Opens for reading, shared for reading and writing, as "rb" does on Windows.
  bool Open(LPCTSTR lpszPath);
  ULONGLONG Length() const { return m_nLength; }
  // min(length, count) bytes from nOffset into buf, NUL after them; the bytes
  // actually read (a file cut meanwhile gives fewer).
  int ReadAt(ULONGLONG nOffset, int nCount, std::vector<BYTE>& buf);
  int ReadHead(int nCount, std::vector<BYTE>& buf) { return ReadAt(0, nCount, buf); }
  // The last nCount bytes (fewer in a shorter file).
  int ReadTail(int nCount, std::vector<BYTE>& buf);
  void Close();
  HANDLE Handle() const { return m_hFile; }

private:
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  ULONGLONG m_nLength = 0;
};

// A count from a caller made safe as a buffer length.
inline int ClampHeadCount(int nCount) {
  return nCount < 0 ? 0 : (nCount > kMaxHeadBytes ? kMaxHeadBytes : nCount);
}
