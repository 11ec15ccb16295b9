// The BLAKE2sp that RAR 5 stores gives libb2's digests whatever the length and
// however the data is handed over: the leaves' striping and the last blocks of
// each leaf are where a tree hash goes wrong.
#include <gtest/gtest.h>

#include <blake2.h>

#include <random>
#include <string>
#include <vector>

#include "rar/Blake2sp.h"

namespace {

std::string Hex(const uint8_t* p) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 32; ++i) s += {kDigits[p[i] >> 4], kDigits[p[i] & 15]};
  return s;
}

TEST(Blake2spTest, DigestsAreLibb2sForEveryLengthAndEverySplit) {
  std::mt19937 rnd(20261216);
  std::vector<uint8_t> data(5000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rnd());
  rar::CBlake2sp ours;
  for (size_t nLength : {0, 1, 63, 64, 65, 448, 511, 512, 513, 575, 576, 1023, 1024, 1025, 1600, 4096, 5000}) {
    uint8_t want[32];
    blake2sp(want, data.data(), nullptr, 32, nLength, 0);
    // Whole, in odd pieces, and in pieces of one round.
    for (size_t nPiece : {nLength ? nLength : 1, size_t{1}, size_t{7}, size_t{100}, size_t{512}}) {
      SCOPED_TRACE(std::to_string(nLength) + " in pieces of " + std::to_string(nPiece));
      ours.Reset();
      for (size_t at = 0; at < nLength; at += nPiece) ours.Update(data.data() + at, std::min(nPiece, nLength - at));
      uint8_t got[32];
      ours.Final(got);
      EXPECT_EQ(Hex(got), Hex(want));
    }
  }
}

}  // namespace
