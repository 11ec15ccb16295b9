// The two-stage run of a stream: pieces arrive whole and in order whether they are
// made on a worker or in turns, and a damaged stream or a consumer that stops ends
// the run at once with what came before used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "PiecePipeline.h"

namespace {

// A stream of nLength bytes handed out in pieces of uneven size; with nDamagedAt the
// producer fails once that many bytes have gone.
struct Source {
  size_t nLength;
  size_t nDamagedAt;
  size_t nPos = 0;
  int nCalls = 0;
  bool Produce(unsigned char* p, size_t nCapacity, size_t* pnFilled, bool* pbLast) {
    ++nCalls;
    if (nPos >= nDamagedAt) return false;
    // Pieces shorter than the capacity too, as a decoder at a block's end gives them.
    const size_t nTake = std::min({nCapacity - (nCalls % 3), nLength - nPos});
    for (size_t i = 0; i < nTake; ++i) p[i] = static_cast<unsigned char>((nPos + i) * 131 >> 3);
    nPos += nTake;
    *pnFilled = nTake;
    *pbLast = nPos == nLength;
    return true;
  }
};

std::string Expected(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(static_cast<unsigned char>(i * 131 >> 3));
  return s;
}

TEST(PiecePipelineTest, PiecesArriveInOrderAndRunsEndWhereTheStreamOrTheConsumerSays) {
  const size_t kPiece = 1000;
  const struct {
    const char* name;
    size_t length, damagedAt, stopAfter;  // stopAfter: bytes the consumer takes before it refuses
    CPiecePipeline::Result result;
  } cases[] = {
      {"whole stream of many pieces", 57321, SIZE_MAX, SIZE_MAX, CPiecePipeline::kDone},
      {"empty stream", 0, SIZE_MAX, SIZE_MAX, CPiecePipeline::kDone},
      {"stream that fits one piece", 700, SIZE_MAX, SIZE_MAX, CPiecePipeline::kDone},
      {"damaged after some pieces", 57321, 9000, SIZE_MAX, CPiecePipeline::kDamaged},
      {"damaged at once", 57321, 0, SIZE_MAX, CPiecePipeline::kDamaged},
      {"consumer stops", 57321, SIZE_MAX, 5000, CPiecePipeline::kStopped},
  };
  CPiecePipeline pipeline(kPiece, 3);  // reused across runs, as a reader does
  for (bool bOnWorker : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bOnWorker ? " on a worker" : " in turns"));
      Source source{c.length, c.damagedAt};
      std::string used;
      const CPiecePipeline::Result result = pipeline.Run(
          bOnWorker,
          [&](unsigned char* p, size_t nCapacity, size_t* pnFilled, bool* pbLast) {
            EXPECT_EQ(nCapacity, kPiece);
            return source.Produce(p, nCapacity, pnFilled, pbLast);
          },
          [&](const unsigned char* p, size_t n) {
            if (used.size() >= c.stopAfter) return false;
            used.append(reinterpret_cast<const char*>(p), n);
            return true;
          });
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(used, Expected(used.size()));
      // A stop or damage falls on a piece's end: every piece before is used, none after.
      if (c.result == CPiecePipeline::kDone) {
        EXPECT_EQ(used.size(), c.length);
      } else if (c.result == CPiecePipeline::kDamaged) {
        EXPECT_EQ(used.size(), source.nPos);
        EXPECT_LT(used.size(), c.damagedAt + kPiece);
      } else {
        EXPECT_GE(used.size(), c.stopAfter);
        EXPECT_LT(used.size(), c.stopAfter + kPiece);
      }
    }
  }
}

}  // namespace
