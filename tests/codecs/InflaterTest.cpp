// The Deflate decoder, piece by piece and whole, over streams of the Deflate encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "DeflateEncoder.h"
#include "EncodeTesting.h"
#include "Inflater.h"

namespace {

using codectest::StringBuffer;

// A linear congruential state picks between one byte and a repeated phrase until there are at
// least 200000 bytes, so the encoder meets both literals and matches.
std::string Sample() {
  std::string s;
  uint32_t x = 5;
  while (s.size() < 200000) {
    x = x * 1103515245u + 12345u;
    s += (x >> 28) < 6 ? std::string(1, static_cast<char>(x >> 16)) : "a repeated phrase ";
  }
  return s;
}

std::string Deflate(const std::string& input) {
  CDeflateEncoder encoder;
  StringBuffer buffer;
  EXPECT_EQ(encoder.Begin(6), kEncodeOk);
  EXPECT_EQ(encoder.Write(input.data(), input.size(), buffer), kEncodeOk);
  EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  return buffer.out;
}

struct Piecewise {
  CInflater::Status status;
  std::string out;
  size_t nLeft;  // input given but not used once the stream ended
};

// Hands the stream over nPiece bytes at a time.
Piecewise InflateInPieces(const std::string& packed, size_t nPiece) {
  CInflater inflater;
  EXPECT_TRUE(inflater.Begin());
  Piecewise r{CInflater::kMore, "", 0};
  size_t nPos = 0;
  unsigned char out[1000];
  while (r.status == CInflater::kMore) {
    // New input is given only once the inflater has used all it holds; when none is left the loop
    // stops with kMore, which is how a cut stream shows.
    if (inflater.InputLeft() == 0) {
      if (nPos == packed.size()) break;
      const size_t n = std::min(nPiece, packed.size() - nPos);
      inflater.SetInput(reinterpret_cast<const unsigned char*>(packed.data()) + nPos, n);
      nPos += n;
    }
    size_t nProduced = 0;
    // A 1000-byte output buffer forces many calls over one stream.
    r.status = inflater.Inflate(out, sizeof out, &nProduced);
    r.out.append(reinterpret_cast<const char*>(out), nProduced);
  }
  // Bytes still held by the inflater plus bytes never handed over make up what follows the stream.
  r.nLeft = inflater.InputLeft() + (packed.size() - nPos);
  return r;
}

TEST(Inflater, PiecesOfAnySizeGiveTheDataAndLeaveWhatFollowsTheStream) {
  const std::string input = Sample();
  const std::string packed = Deflate(input);
  // packed.size() + 4 takes the stream and "DESC" in one piece.
  for (size_t nPiece : {size_t(1), size_t(777), packed.size() + 4}) {
    SCOPED_TRACE(nPiece);
    const Piecewise r = InflateInPieces(packed + "DESC", nPiece);
    EXPECT_EQ(r.status, CInflater::kEnded);
    EXPECT_TRUE(r.out == input);
    EXPECT_EQ(r.nLeft, 4u);
  }
}

TEST(Inflater, DamageIsReportedAndACutStreamDoesNotEnd) {
  const std::string packed = Deflate(Sample());
  EXPECT_EQ(InflateInPieces(std::string("\xFF\xFF\xFF\xFF", 4), 100).status, CInflater::kDamaged);
  // Half a stream is not damage: it waits for more input.
  EXPECT_EQ(InflateInPieces(packed.substr(0, packed.size() / 2), 100).status, CInflater::kMore);
}

TEST(Inflater, WholeStreamsGiveExactlyTheSizeAskedOrFail) {
  const std::string input = Sample();
  const std::string packed = Deflate(input);
  const auto* pIn = reinterpret_cast<const unsigned char*>(packed.data());
  CInflater inflater;
  ASSERT_TRUE(inflater.WholeReady());
  // One spare byte, so asking for input.size() + 1 does not write past the vector.
  std::vector<unsigned char> out(input.size() + 1);
  ASSERT_TRUE(inflater.InflateWhole(pIn, packed.size(), out.data(), input.size()));
  EXPECT_TRUE(std::string(out.begin(), out.begin() + input.size()) == input);
  // A capacity one short fails because the data does not fit, and one over fails because the
  // stream ends before filling it.
  EXPECT_FALSE(inflater.InflateWhole(pIn, packed.size(), out.data(), input.size() - 1)) << "more than asked";
  EXPECT_FALSE(inflater.InflateWhole(pIn, packed.size(), out.data(), input.size() + 1)) << "fewer than asked";
  EXPECT_FALSE(inflater.InflateWhole(pIn, packed.size() / 2, out.data(), input.size())) << "cut short";
}

}  // namespace
