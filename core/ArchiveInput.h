// The archive file a reader walks, buffered, with 64-bit positions. It is the byte
// source the codecs read an entry's packed data from.
#pragma once

#include <afx.h>

#include "ByteSource.h"

class CArchiveInput final : public CByteSource {
public:
  CArchiveInput();
  ~CArchiveInput();
  CArchiveInput(const CArchiveInput&) = delete;
  CArchiveInput& operator=(const CArchiveInput&) = delete;

  BOOL Open(LPCTSTR lpszPath);
  void Close();
  BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  ULONGLONG GetLength() const { return m_nLength; }
  ULONGLONG Tell() const { return m_nBufferStart + m_nPos; }
  BOOL Seek(ULONGLONG nPos);
  // How much a read that finds the buffer spent reads from the file after a seek,
  // until the next Open; reads that go on from there without a seek double it up to
  // the buffer's size. A walk that passes over most of the file reads little at each
  // place it stops, and a run of headers without data between them in few calls.
  void SetReadAhead(size_t nBytes);
  // Bytes read, fewer only at the end of the file or on a read error.
  size_t Read(void* pData, size_t nBytes) override;
  // What the buffer holds from the current position on; TakeBuffered passes over
  // nBytes of it (no more) and gives them where they lie, until the next call.
  size_t Buffered() const { return m_nFilled - m_nPos; }
  const unsigned char* TakeBuffered(size_t nBytes) {
    const unsigned char* p = m_pBuffer + m_nPos;
    m_nPos += nBytes;
    return p;
  }
  // The next byte, or -1 at the end.
  int ReadByte() {
    if (m_nPos == m_nFilled && !Fill()) return -1;
    return m_pBuffer[m_nPos++];
  }

private:
  BOOL Fill();

  HANDLE m_hFile;
  ULONGLONG m_nLength;
  ULONGLONG m_nBufferStart;  // file position of the buffer's first byte
  size_t m_nPos;
  size_t m_nFilled;
  size_t m_nReadAhead;
  size_t m_nNextFill;  // what the next Fill reads
  unsigned char* m_pBuffer;
};
