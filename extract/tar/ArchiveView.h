// A plain archive's file mapped into memory and read front to back: the TAR walk
// reads a header at each entry and writes small files' data where it lies, which the
// file's reads cost a call into the system and a copy each. What the reader has
// passed is let go as it goes, so that the view holds no more memory than reads did.
// Linux lets another program shorten a mapped file: the reader then faults where the
// file was cut, where reads would have found it damaged.
#pragma once

#include <afx.h>

#include <cstdint>

class CArchiveView {
public:
  CArchiveView() = default;
  ~CArchiveView();
  CArchiveView(const CArchiveView&) = delete;
  CArchiveView& operator=(const CArchiveView&) = delete;

  // FALSE where the file cannot be mapped (an empty one cannot).
  BOOL Open(LPCTSTR lpszPath);
  ULONGLONG Tell() const { return m_nPos; }
  ULONGLONG Remaining() const { return m_nLength - m_nPos; }
  // Bytes read, fewer only at the end of the file.
  size_t Read(unsigned char* pBuffer, size_t nBytes);
  // Passes over nBytes; false where the file ends first (the position then at its end).
  bool Skip(uint64_t nBytes);
  // Passes over nBytes (no more than Remaining, nor a megabyte) and gives them where
  // they lie, until the reader is a megabyte further on.
  const unsigned char* Take(size_t nBytes);

private:
  void Advance(ULONGLONG nBytes);

  const unsigned char* m_pView = NULL;
  ULONGLONG m_nLength = 0;
  ULONGLONG m_nPos = 0;
  ULONGLONG m_nReleased = 0;  // the view's pages before this are let go
};
