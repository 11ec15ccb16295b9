// The LZX encoder on inputs the fuzzer composes: runs of its own bytes, noise, counted
// text lines and repeats from farther back, at every window, whole or in pieces, under
// the data block's bound or a lower one that makes the blocks coded in parts and the
// frames stored as they are. Every frame must stand for 32 KB but the last, end on a
// 16-bit word and stay within its bound (a stored frame: its own size), and libmspack
// must decode the frames, one per data block of a cabinet, to the input.
#include <mspack.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CabTestArchive.h"
#include "lzx/LzxEncoder.h"

namespace {

const size_t kMaxInput = 3 << 20;

std::string TempPath(const char* what) {
  char name[64];
  std::snprintf(name, sizeof name, "/tmp/bf_lzxfuzz_%s.XXXXXX", what);
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

// The input the fuzzer's bytes compose, each step an operation byte and its length.
std::string Compose(const uint8_t* p, size_t n) {
  std::string data;
  uint32_t x = 2463534242u;
  for (size_t i = 0; i + 1 < n && data.size() < kMaxInput; i += 2) {
    const size_t nLength = (size_t(p[i + 1]) + 1) << (p[i] >> 5);
    switch (p[i] & 3) {
      case 0:  // the fuzzer's own bytes
        data.append(reinterpret_cast<const char*>(p + i + 2), std::min(nLength, n - i - 2));
        i += std::min(nLength, n - i - 2);
        break;
      case 1:  // noise
        for (size_t k = 0; k < nLength; ++k) {
          x ^= x << 13, x ^= x >> 17, x ^= x << 5;
          data += char(x >> 24);
        }
        break;
      case 2:  // counted lines
        for (size_t k = 0; data.size() < kMaxInput && k < nLength; ++k) data += std::to_string(x + k) + "\n";
        break;
      default:  // a repeat from as far back as the length says
        if (!data.empty()) {
          const size_t nFrom = data.size() - std::min(data.size(), nLength * 37);
          data += data.substr(nFrom, nLength);
        }
        break;
    }
  }
  data.resize(std::min(data.size(), kMaxInput));
  return data;
}

struct Frames : CLzxFrameSink {
  bool PutFrame(const BYTE* pData, size_t nSize, UINT nUncompressed) override {
    blocks.push_back({std::string(reinterpret_cast<const char*>(pData), nSize), nUncompressed});
    return true;
  }
  std::vector<cabtest::Block> blocks;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int nBits = CLzxEncoder::MIN_WINDOW_BITS + data[0] % 7;
  const size_t nBound = data[1] ? 64 + size_t(data[1]) * 160 : CLzxEncoder::MAX_FRAME_BYTES;
  const size_t nPiece = size_t(data[2]) * 4099 + 1;
  const std::string input = Compose(data + 3, size - 3);

  Frames frames;
  CLzxEncoder encoder;
  encoder.SetFrameBound(nBound);
  if (!encoder.Begin(nBits, &frames)) abort();
  for (size_t at = 0; at < input.size(); at += nPiece)
    if (!encoder.Write(input.data() + at, std::min(nPiece, input.size() - at))) abort();
  if (!encoder.Finish()) abort();

  size_t nTotal = 0;
  for (size_t i = 0; i < frames.blocks.size(); ++i) {
    const cabtest::Block& b = frames.blocks[i];
    const size_t nStored = 32768 + 18;
    if (b.bytes.size() % 2 || b.bytes.size() > std::max(nBound, nStored)) abort();
    if (b.nUncompressed == 0 || b.nUncompressed > 32768 || (i + 1 < frames.blocks.size() && b.nUncompressed != 32768))
      abort();
    nTotal += b.nUncompressed;
  }
  if (nTotal != input.size()) abort();
  if (input.empty()) return 0;

  static const std::string cabPath = TempPath("cab"), outPath = TempPath("out");
  {
    const std::string cab =
        cabtest::Cabinet({{"a", uint32_t(input.size())}}, 3 | unsigned(nBits) << 8, frames.blocks);
    FILE* f = std::fopen(cabPath.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(cab.data(), 1, cab.size(), f);
    std::fclose(f);
  }
  mscab_decompressor* d = mspack_create_cab_decompressor(nullptr);
  mscabd_cabinet* cab = d->open(d, const_cast<char*>(cabPath.c_str()));
  if (!cab) abort();
  const int nError = d->extract(d, cab->files, const_cast<char*>(outPath.c_str()));
  d->close(d, cab);
  mspack_destroy_cab_decompressor(d);
  if (nError != MSPACK_ERR_OK) abort();
  std::string decoded;
  if (FILE* f = std::fopen(outPath.c_str(), "rb")) {
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) decoded.append(buf, n);
    std::fclose(f);
  }
  if (decoded != input) abort();
  return 0;
}
