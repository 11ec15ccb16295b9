// Where a decoder's bytes go: the caller's sink (or nowhere, when an entry of a solid
// archive is decoded only to keep the stream going), counted and checksummed on the
// way. Bytes past the size the header gives are not written: they are damage, and the
// walker reports them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../ByteSink.h"
#include "Blake2sp.h"

namespace rar {

class COutput {
public:
  // pSink null discards. nLimit is the entry's size when bKnown.
  void Begin(CByteSink* pSink, bool bBlake2, uint64_t nLimit, bool bKnown);
  // Throws Error::kWriteError when the sink takes fewer bytes.
  void Write(const uint8_t* p, size_t n);
  uint64_t Written() const { return m_nWritten; }
  bool Overflowed() const { return m_bOverflow; }
  // Bytes still wanted, or all ones when the size is not known.
  uint64_t Remaining() const { return m_bKnown ? m_nLimit - m_nWritten : ~uint64_t{0}; }
  uint32_t Crc() const { return m_nCrc; }
  void Blake2(uint8_t digest[32]) { m_blake2.Final(digest); }

private:
  CByteSink* m_pSink = nullptr;
  bool m_bBlake2 = false;
  uint64_t m_nLimit = 0;
  bool m_bKnown = true;
  uint64_t m_nWritten = 0;
  bool m_bOverflow = false;
  uint32_t m_nCrc = 0;
  CBlake2sp m_blake2;
};

}  // namespace rar
