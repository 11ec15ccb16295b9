// Raw Deflate (RFC 1951) by libdeflate of bytes held whole in memory: the data of
// a ZIP entry small enough to be read at once, or a piece of the multi-core encoder.
// One per thread: it keeps the compressor of each level it met, which is costly to set
// up.
#pragma once

#include <cstddef>

struct libdeflate_compressor;

class CWholeDeflater {
public:
  CWholeDeflater() = default;
  ~CWholeDeflater();
  CWholeDeflater(const CWholeDeflater&) = delete;
  CWholeDeflater& operator=(const CWholeDeflater&) = delete;

  // nLevel 0-9. false when the level's compressor cannot be set up.
  bool Ready(int nLevel);
  // The most nLength bytes can take at nLevel (after Ready).
  size_t Bound(int nLevel, size_t nLength);
  // The packed size, 0 when the bytes did not fit in nRoom (never with Bound's room).
  size_t Deflate(int nLevel, const void* pIn, size_t nLength, void* pOut, size_t nRoom);

private:
  libdeflate_compressor* m_levels[10] = {};
};
