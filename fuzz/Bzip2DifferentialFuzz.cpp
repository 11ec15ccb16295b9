// The program's bzip2 decoder against libbz2 on the same input. The first byte picks
// the check:
//   even: whole files, read by the single stream, the multi-core one (on three threads
//         when the next two bits are set, else on the caller's) and libbz2; whenever any of them decodes the whole input well, all must,
//         with the same bytes.
//   odd:  the first block alone, below its CRC, which random input never gets right:
//         libbz2 gives a block's bytes before it finds the CRC wrong, so a block the
//         program decodes must give those bytes, and one it rejects none.
#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bzip2Block.h"
#include "Bzip2Stream.h"
#include "FuzzBytes.h"
#include "Libbz2Stream.h"
#include "ParallelBzip2Stream.h"

namespace {

// Runs can grow a few bytes into megabytes: a bound keeps each input quick.
const size_t kMostOutput = 2u << 20;

std::string ReadBounded(CDecodeStream& stream) {
  std::string out;
  unsigned char buffer[65536];
  size_t n;
  while (out.size() < kMostOutput && (n = stream.Read(buffer, sizeof buffer)) > 0)
    out.append(reinterpret_cast<char*>(buffer), n);
  return out;
}

void WholeFiles(const uint8_t* data, size_t size, int nThreads) {
  CFuzzBytes a(data, size), b(data, size), c(data, size);
  codectest::CLibbz2Stream reference(a);
  CBzip2Stream single(b);
  CParallelBzip2Stream parallel(c, nThreads);
  const std::string expected = ReadBounded(reference);
  if (expected.size() >= kMostOutput) return;
  const std::string got = ReadBounded(single);
  const std::string gotParallel = ReadBounded(parallel);
  const bool bEnded = reference.GetStatus() == CDecodeStream::kEnded;
  if ((single.GetStatus() == CDecodeStream::kEnded) != bEnded) abort();
  if ((parallel.GetStatus() == CDecodeStream::kEnded) != bEnded) abort();
  if (bEnded && (got != expected || gotParallel != expected)) abort();
}

void FirstBlock(const uint8_t* data, size_t size) {
  if (size < 4 || memcmp(data, "BZh", 3) != 0 || data[3] < '1' || data[3] > '9') return;
  // libbz2 up to its first fault or the end of the first block's bytes.
  std::string reference;
  bz_stream bs = bz_stream();
  if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) return;
  bs.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
  bs.avail_in = static_cast<unsigned>(size);
  int nResult = BZ_OK;
  char buffer[65536];
  while (nResult == BZ_OK && reference.size() < kMostOutput) {
    bs.next_out = buffer;
    bs.avail_out = sizeof buffer;
    nResult = BZ2_bzDecompress(&bs);
    reference.append(buffer, sizeof buffer - bs.avail_out);
    if (nResult == BZ_OK && bs.avail_in == 0 && bs.avail_out > 0) break;
  }
  BZ2_bzDecompressEnd(&bs);
  if (reference.size() >= kMostOutput) return;

  // An end signature in its place is no block to the block decoder alone.
  if (size >= 10 && memcmp(data + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0) return;
  CBzip2Block block;
  const CBzip2Block::Result nDecoded = block.Decode(data, size, 32, data[3] - '0');
  if (nDecoded != CBzip2Block::kDecoded) {
    // No block, or its bits run out: libbz2 gives none of it either, and fails where
    // all the bits it needed were there.
    if (!reference.empty() || nResult == BZ_STREAM_END) abort();
    if (nDecoded == CBzip2Block::kDamaged && nResult == BZ_OK) abort();
    return;
  }
  std::string got;
  while (!block.AllEmitted() && got.size() < kMostOutput) {
    const size_t n = block.Emit(reinterpret_cast<unsigned char*>(buffer), sizeof buffer);
    got.append(buffer, n);
  }
  if (!block.AllEmitted()) return;
  const size_t nCommon = std::min(got.size(), reference.size());
  if (got.compare(0, nCommon, reference, 0, nCommon) != 0) abort();
  if (block.Good()) {
    // Then libbz2 went on past the block.
    if (reference.size() < got.size()) abort();
    return;
  }
  if (nResult == BZ_OK || nResult == BZ_STREAM_END) abort();
  // With the CRC wrong libbz2 gives exactly the block's bytes. A run cut off by the
  // block's end it finds while giving them, and reports a part of them, or in a
  // randomised block the run's copies from past the end too.
  const bool bRunCut = got.size() >= 4 && got.compare(got.size() - 4, 4, std::string(4, got.back())) == 0;
  if (!bRunCut && reference.size() != got.size()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1)
    FirstBlock(data + 1, size - 1);
  else
    WholeFiles(data + 1, size - 1, (data[0] & 6) == 6 ? 3 : 1);
  return 0;
}
