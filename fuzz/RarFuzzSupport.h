// What the RAR decoder's fuzz targets share: a sink that refuses output past 256 KB,
// a source over the input, and raw packed data decoded as two entries of one solid
// stream.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ByteSink.h"
#include "ByteSource.h"
#include "rar/RarError.h"
#include "rar/RarUnpack.h"

namespace rarfuzz {

// Takes the first 256 KB of an input's output and refuses the rest, so that a
// small input that decodes to gigabytes ends early.
class CDiscard : public CByteSink {
public:
  size_t Write(const void*, size_t nBytes) override {
    if (m_nLeft < nBytes) return 0;
    m_nLeft -= nBytes;
    return nBytes;
  }

private:
  size_t m_nLeft = 0x40000;
};

class CMemorySource : public CByteSource {
public:
  CMemorySource(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  size_t Read(void* pData, size_t nBytes) override {
    size_t n = std::min(nBytes, m_n - m_nPos);
    memcpy(pData, m_p + m_nPos, n);
    m_nPos += n;
    return n;
  }

private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_nPos = 0;
};

// The data as the packed bytes of an entry of nSize bytes, its second half going on
// as the solid stream's next entry. One decoder serves every input: setting up a
// window of megabytes for each would take most of the time, and an entry that is not
// solid reaches nothing the inputs before it left.
inline void UnpackTwoEntries(unsigned nVersion, const uint8_t* data, size_t size, uint64_t nSize) {
  static rar::CUnpacker unpacker(0x1000000);
  rar::Entry e;
  e.nUnpVer = nVersion;
  e.nMethod = 0x33;
  e.nDictionary = 0x100000;
  e.nUnpSize = nSize;
  size_t nHalf = size / 2;
  CDiscard sink;
  for (int i = 0; i < 2; ++i) {
    CMemorySource in(data + (i ? nHalf : 0), i ? size - nHalf : nHalf);
    rar::COutput out;
    out.Begin(&sink, false, e.nUnpSize, true);
    try {
      unpacker.Unpack(e, i == 1, in, out);
    } catch (const rar::Exception&) {
      return;
    }
  }
}

}  // namespace rarfuzz
