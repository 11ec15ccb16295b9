// The ZIP methods' decoders on arbitrary packed data: Shrink, Reduce, Implode, Deflate64,
// and Deflate both piece by piece and whole. The first byte picks the method and its
// options, the second the declared size (kept small so that the time goes into the data).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Inflater.h"
#include "zip/Inflate64.h"
#include "zip/ZipLegacy.h"
#include "FuzzBytes.h"

namespace {

class CDiscard : public CByteSink {
public:
  size_t Write(const void*, size_t n) override { return n; }
};

// Short pieces of input, as a reader hands them over.
void InflatePieces(const uint8_t* p, size_t n, size_t nCap) {
  CInflater inflater;
  if (!inflater.Begin()) return;
  unsigned char out[4096];
  size_t nTotal = 0;
  while (nTotal < nCap) {
    if (inflater.InputLeft() == 0) {
      if (n == 0) break;
      const size_t nPiece = n < 700 ? n : 700;
      inflater.SetInput(p, nPiece);
      p += nPiece;
      n -= nPiece;
    }
    size_t nProduced = 0;
    const CInflater::Status status = inflater.Inflate(out, sizeof(out), &nProduced);
    nTotal += nProduced;
    if (status != CInflater::kMore) break;
  }
  inflater.End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint64_t nSize = 1 + data[1] * 97u;
  const uint8_t* packed = data + 2;
  const size_t nPacked = size - 2;
  CFuzzBytes source(packed, nPacked);
  CDiscard sink;
  size_t nUnread = 0;
  switch (data[0] % 9) {
    case 0: zipfmt::Unshrink(source, sink, nSize); break;
    case 6: zipfmt::Inflate64(source, sink, nSize, &nUnread); break;
    case 7: InflatePieces(packed, nPacked, nSize); break;
    case 8: {
      CInflater inflater;
      if (!inflater.WholeReady()) break;
      std::vector<unsigned char> out(nSize);
      inflater.InflateWhole(packed, nPacked, out.data(), out.size());
      break;
    }
    case 1: case 2: zipfmt::Unreduce(source, sink, nSize, 1 + data[0] / 9 % 4); break;
    default: zipfmt::Explode(source, sink, nSize, data[0] & 0x40, data[0] & 0x80); break;
  }
  return 0;
}
