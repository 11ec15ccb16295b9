// The packed-data side of the LHA decoder: buffered reads from the byte source, limited to
// the entry's packed size, taken as bits (most significant first) or as bytes.
//
// Past the end of the packed data the bit buffer fills with zero bits, so that a code at the
// very end can be looked up with its full table width. Taking any of those zero bits means
// the data was cut short; Overrun() tells, and the decoder stops there instead of making up
// output from bits that are not in the archive.
#pragma once

#include <cstdint>

#include <win/base.h>

#include "ByteSource.h"

class CLhaBitReader {
public:
  CLhaBitReader() {}
  CLhaBitReader(const CLhaBitReader&) = delete;
  CLhaBitReader& operator=(const CLhaBitReader&) = delete;

  // nPackedSize below 0 reads to the end of the source. A short read is not taken as the
  // end: only a read that gives nothing is.
  void Attach(CByteSource* pInput, LONGLONG nPackedSize, BYTE* pBuffer, int nBufferSize);

  // Bits.
  void StartBits() {
    m_nBitBuf = 0;
    m_nBitCount = 0;
    m_nFakeBits = 0;
    Fill();
  }
  // At least n (<= 57) bits in the buffer.
  void Ensure(int n) {
    if (m_nBitCount < n) Fill();
  }
  // The next n (1-32) bits without taking them; call Ensure first.
  unsigned PeekBits(int n) const { return static_cast<unsigned>(m_nBitBuf >> (64 - n)); }
  // Drops n (0-32) bits that Ensure has already made available.
  void DropBits(int n) {
    m_nBitBuf <<= n;
    m_nBitCount -= n;
  }
  void SkipBits(int n) {
    Ensure(n);
    DropBits(n);
  }
  unsigned TakeBits(int n) {
    if (n == 0) return 0;
    Ensure(n);
    unsigned v = PeekBits(n);
    DropBits(n);
    return v;
  }
  unsigned TakeBit() {
    if (m_nBitCount < 1) Fill();
    unsigned v = static_cast<unsigned>(m_nBitBuf >> 63);
    DropBits(1);
    return v;
  }

  // Bytes, for the byte-oriented and stored methods (not mixed with bits). -1 past the end.
  int ReadByte() {
    if (m_pPos == m_pEnd && !Refill()) {
      m_bByteOverrun = true;
      return -1;
    }
    return *m_pPos++;
  }
  // Up to nMax bytes in place (*ppData points into the buffer until the next read); 0 at
  // the end.
  int TakeBytes(const BYTE** ppData, int nMax);

  // True once the decoder has used bits or bytes that the packed data does not hold.
  bool Overrun() const { return m_bByteOverrun || m_nFakeBits > m_nBitCount; }
  // Packed bytes taken from the source so far.
  LONGLONG BytesRead() const { return m_nBytesRead; }

private:
  void Fill() {
    while (m_nBitCount <= 56) {
      if (m_pPos == m_pEnd && !Refill()) {
        m_nBitCount += 8;  // zero bits, see above
        m_nFakeBits += 8;
        continue;
      }
      m_nBitBuf |= static_cast<uint64_t>(*m_pPos++) << (56 - m_nBitCount);
      m_nBitCount += 8;
    }
  }
  bool Refill();

  CByteSource* m_pInput = nullptr;
  LONGLONG m_nPackedLeft = 0;  // below 0: no limit
  LONGLONG m_nBytesRead = 0;
  bool m_bEnded = false;
  BYTE* m_pBuffer = nullptr;
  int m_nBufferSize = 0;
  const BYTE* m_pPos = nullptr;
  const BYTE* m_pEnd = nullptr;

  uint64_t m_nBitBuf = 0;  // the next bit is bit 63
  int m_nBitCount = 0;     // bits in m_nBitBuf, zero bits past the end included
  int m_nFakeBits = 0;     // zero bits put in past the end (at the low end of the buffer)
  bool m_bByteOverrun = false;
};
