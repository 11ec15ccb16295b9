// The bit stream every RAR method reads: most significant bit first, peeked up to 32
// bits at a time from a buffer refilled from the packed input. Past the end of the
// data the stream reads zeros for a little while, as a decoder may look ahead of its
// last code; consuming well past the end is damage (Error::kDamagedData), so garbage
// can never keep a decoder running on zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "../ByteSource.h"
#include "RarError.h"

namespace rar {

class CBitInput {
public:
  // A decode step (one symbol, one table code) never takes more than this many bytes;
  // callers call Fill() before each such step.
  enum : size_t { kStepBytes = 32 };

  // Left unwritten until read into: a small archive's data then touches only the
  // pages it fills, not the whole chunk.
  CBitInput() : m_buffer(std::make_unique_for_overwrite<uint8_t[]>(kChunk + kPadding)) {}

  void Begin(CByteSource* pSource) {
    m_pSource = pSource;
    m_nBase = 0;
    m_nAddr = 0;
    m_nBit = 0;
    m_nEnd = 0;
    m_bEof = false;
    Refill();
  }

  void Fill() {
    if (m_nAddr + kStepBytes > m_nEnd) Refill();
  }

  // The read position alone, for a decoder's inner loop to keep in registers: to the
  // compiler, each byte the loop writes to its window might otherwise be the input's
  // own state, to be loaded again before the next code. Valid until the next Fill().
  struct Cursor {
    const uint8_t* p;
    unsigned nBit;

    // Whole words loaded at once: the padding behind the data covers the bytes past it.
    uint32_t Peek16() const {
      uint32_t v;
      memcpy(&v, p, sizeof v);
      return (__builtin_bswap32(v) >> (16 - nBit)) & 0xFFFF;
    }
    uint32_t Peek32() const {
      uint64_t v;
      memcpy(&v, p, sizeof v);
      return static_cast<uint32_t>(__builtin_bswap64(v) >> (32 - nBit));
    }
    void Skip(unsigned nBits) {
      nBits += nBit;
      p += nBits >> 3;
      nBit = nBits & 7;
    }
    // nBits from 0 to 16.
    uint32_t Bits(unsigned nBits) {
      uint32_t v = nBits ? Peek16() >> (16 - nBits) : 0;
      Skip(nBits);
      return v;
    }
    // nBits from 0 to 32.
    uint32_t Bits32(unsigned nBits) {
      uint32_t v = nBits ? static_cast<uint32_t>(static_cast<uint64_t>(Peek32()) >> (32 - nBits)) : 0;
      Skip(nBits);
      return v;
    }
  };
  Cursor Save() const { return Cursor{m_buffer.get() + m_nAddr, m_nBit}; }
  void Restore(const Cursor& c) {
    m_nAddr = static_cast<size_t>(c.p - m_buffer.get());
    m_nBit = c.nBit;
  }

  uint32_t Peek16() const { return Save().Peek16(); }
  uint32_t Peek32() const { return Save().Peek32(); }
  void Skip(unsigned nBits) {
    nBits += m_nBit;
    m_nAddr += nBits >> 3;
    m_nBit = nBits & 7;
  }
  // nBits from 0 to 16.
  uint32_t Bits(unsigned nBits) {
    Cursor c = Save();
    uint32_t v = c.Bits(nBits);
    Restore(c);
    return v;
  }
  // nBits from 0 to 32.
  uint32_t Bits32(unsigned nBits) {
    Cursor c = Save();
    uint32_t v = c.Bits32(nBits);
    Restore(c);
    return v;
  }
  void AlignByte() {
    if (m_nBit) {
      ++m_nAddr;
      m_nBit = 0;
    }
  }
  // A whole byte at a byte boundary (the range coder of PPMd reads these).
  uint8_t Byte() {
    if (m_nAddr >= m_nEnd) Refill();
    return m_buffer[m_nAddr++];
  }
  unsigned BitInByte() const { return m_nBit; }
  // Bytes from the current one on that the buffer holds: after Fill(), at least
  // kStepBytes unless the data ends sooner, and then exactly what is left.
  size_t Available() const { return m_nEnd > m_nAddr ? m_nEnd - m_nAddr : 0; }
  // Bytes consumed since Begin, and the same in bits.
  uint64_t BytePos() const { return m_nBase + m_nAddr; }
  uint64_t BitPos() const { return (m_nBase + m_nAddr) * 8 + m_nBit; }
  // The bit position up to which Fill() has nothing to do: before it, the buffer
  // holds a whole step.
  uint64_t BitsReady() const { return m_nEnd >= kStepBytes ? (m_nBase + m_nEnd - kStepBytes + 1) * 8 : 0; }
  // Whether the packed data is used up (bits past its end were read).
  bool PastEnd() const { return m_bEof && m_nAddr > m_nEnd; }

private:
  enum : size_t { kChunk = 0x10000, kPadding = 64, kOverrunSlack = 16 };

  void Refill() {
    if (m_bEof) {
      if (m_nAddr > m_nEnd + kOverrunSlack) FailData();
      return;
    }
    size_t nKeep = m_nEnd > m_nAddr ? m_nEnd - m_nAddr : 0;
    memmove(m_buffer.get(), m_buffer.get() + m_nAddr, nKeep);
    m_nBase += m_nAddr;
    m_nAddr = 0;
    m_nEnd = nKeep;
    while (m_nEnd < kChunk) {
      size_t n = m_pSource->Read(m_buffer.get() + m_nEnd, kChunk - m_nEnd);
      if (n == 0) {
        m_bEof = true;
        break;
      }
      m_nEnd += n;
    }
    // The reads past the end that Refill allows stay within the padding.
    memset(m_buffer.get() + m_nEnd, 0, kPadding);
  }

  CByteSource* m_pSource = nullptr;
  std::unique_ptr<uint8_t[]> m_buffer;
  uint64_t m_nBase = 0;  // bytes dropped from the front of the buffer so far
  size_t m_nAddr = 0;
  unsigned m_nBit = 0;
  size_t m_nEnd = 0;
  bool m_bEof = false;
};

}  // namespace rar
