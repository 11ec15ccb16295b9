// RAR 3's picture and sound filters give back the bytes their encoders took in. The
// encoders here run each filter forwards: the picture filter predicts every byte from
// its left, upper and upper-left neighbours of the same colour (after green was taken
// from red and blue), the sound filter from a predictor whose weights adapt every 32
// samples of a channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "rar/Rar3Filters.h"

namespace {

std::vector<uint8_t> Unfiltered(rar::Rar3Filter nType, uint32_t r0, uint32_t r1, const std::vector<uint8_t>& coded) {
  const size_t n = coded.size();
  std::vector<uint8_t> block(coded);
  block.resize(2 * n);
  rar::Rar3FilterRegs regs;
  regs.r[0] = r0;
  regs.r[1] = r1;
  regs.r[4] = static_cast<uint32_t>(n);
  const uint8_t* p = rar::ApplyRar3Filter(nType, regs, block.data(), n);
  return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

// nStride bytes a row, three a pixel; red at nPosR of each pixel from there on.
std::vector<uint8_t> PictureCoded(const std::vector<uint8_t>& image, size_t nStride, size_t nPosR) {
  const size_t n = image.size();
  std::vector<uint8_t> t(image);
  for (size_t i = nPosR; i + 2 < n; i += 3) {
    t[i] = static_cast<uint8_t>(image[i] - image[i + 1]);
    t[i + 2] = static_cast<uint8_t>(image[i + 2] - image[i + 1]);
  }
  std::vector<uint8_t> coded;
  for (size_t c = 0; c < 3; ++c) {
    int nPrev = 0;
    for (size_t i = c; i < n; i += 3) {
      int nPredicted = nPrev;
      if (i >= nStride + 3) {
        const int nUpper = t[i - nStride], nUpperLeft = t[i - nStride - 3];
        const int nGuess = nPrev + nUpper - nUpperLeft;
        const int pa = std::abs(nGuess - nPrev), pb = std::abs(nGuess - nUpper), pc = std::abs(nGuess - nUpperLeft);
        nPredicted = pa <= pb && pa <= pc ? nPrev : pb <= pc ? nUpper : nUpperLeft;
      }
      coded.push_back(static_cast<uint8_t>(nPredicted - t[i]));
      nPrev = t[i];
    }
  }
  return coded;
}

// The lowest and highest value each of the predictor's three weights took, over
// every channel.
struct Weights {
  int nLowest[3] = {}, nHighest[3] = {};
};

std::vector<uint8_t> SoundCoded(const std::vector<uint8_t>& sound, size_t nChannels, Weights& weightsSeen) {
  std::vector<uint8_t> coded;
  for (size_t c = 0; c < nChannels; ++c) {
    int nPrev = 0, nPrevDelta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
    unsigned dif[7] = {};
    unsigned nCount = 0;
    for (size_t i = c; i < sound.size(); i += nChannels, ++nCount) {
      d3 = d2;
      d2 = nPrevDelta - d1;
      d1 = nPrevDelta;
      const unsigned nPredicted = ((8 * nPrev + k1 * d1 + k2 * d2 + k3 * d3) >> 3) & 0xFF;
      const uint8_t nByte = static_cast<uint8_t>(nPredicted - sound[i]);
      coded.push_back(nByte);
      nPrevDelta = static_cast<int8_t>(sound[i] - nPrev);
      nPrev = sound[i];
      const int d = static_cast<int8_t>(nByte) * 8;
      const int errors[7] = {d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3};
      for (int j = 0; j < 7; ++j) dif[j] += std::abs(errors[j]);
      if (nCount % 32 == 0) {
        unsigned nBest = 0;
        for (unsigned j = 1; j < 7; ++j)
          if (dif[j] < dif[nBest]) nBest = j;
        for (unsigned& e : dif) e = 0;
        int* weights[3] = {&k1, &k2, &k3};
        if (nBest > 0) {
          const unsigned nWeight = (nBest - 1) / 2;
          int& k = *weights[nWeight];
          if (nBest % 2 == 1 && k >= -16) --k;
          if (nBest % 2 == 0 && k < 16) ++k;
          weightsSeen.nLowest[nWeight] = std::min(weightsSeen.nLowest[nWeight], k);
          weightsSeen.nHighest[nWeight] = std::max(weightsSeen.nHighest[nWeight], k);
        }
      }
    }
  }
  return coded;
}

TEST(Rar3MediaFilters, APictureComesBackFromItsPredictions) {
  const struct {
    size_t nPixels;  // a row
    size_t nRows;
    size_t nPosR;
  } cases[] = {{16, 12, 0}, {16, 12, 1}, {16, 12, 2}, {1, 40, 0}, {37, 9, 0}, {200, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nPixels) + " pixels by " + std::to_string(c.nRows) + ", red at " +
                 std::to_string(c.nPosR));
    const size_t nStride = 3 * c.nPixels;
    std::vector<uint8_t> image(nStride * c.nRows);
    // Gradients with a little noise, as a photograph has.
    unsigned nSeed = 7;
    for (size_t i = 0; i < image.size(); ++i) {
      nSeed = nSeed * 1103515245 + 12345;
      const size_t x = (i % nStride) / 3, y = i / nStride;
      image[i] = static_cast<uint8_t>(x * 5 + y * 3 + (i % 3) * 40 + ((nSeed >> 16) & 7));
    }
    const std::vector<uint8_t> coded = PictureCoded(image, nStride, c.nPosR);
    EXPECT_EQ(Unfiltered(rar::Rar3Filter::kRgb, static_cast<uint32_t>(nStride + 3), static_cast<uint32_t>(c.nPosR),
                         coded),
              image);
  }
}

TEST(Rar3MediaFilters, SoundComesBackFromItsAdaptedPredictions) {
  // Chords of two high tones that between them move each weight as far as it goes
  // both ways, a slow sine and noise.
  struct Chord {
    double f1;
    int a1;
    double f2;
    int a2;
  };
  const Chord chords[] = {{1.358, 90, 2.653, 26}, {2.357, 97, 0.249, 27}, {1.329, 103, 2.485, 28},
                          {0.953, 120, 2.186, 36}, {0.05, 100, 0, 0}};
  std::vector<std::function<int(size_t, unsigned)>> kinds;
  for (const Chord& c : chords)
    kinds.push_back([c](size_t t, unsigned) {
      return static_cast<int>(c.a1 * std::sin(t * c.f1) + c.a2 * std::sin(t * c.f2));
    });
  kinds.push_back([](size_t, unsigned nNoise) { return static_cast<int>(nNoise % 200) - 100; });
  Weights seen;
  for (size_t nChannels : {1, 2, 3, 4}) {
    for (size_t nKind = 0; nKind < kinds.size(); ++nKind) {
      SCOPED_TRACE(std::to_string(nChannels) + " channels, sound " + std::to_string(nKind));
      std::vector<uint8_t> sound;
      unsigned nSeed = 11;
      for (size_t t = 0; t < 6000; ++t)
        for (size_t c = 0; c < nChannels; ++c) {
          nSeed = nSeed * 1103515245 + 12345;
          sound.push_back(static_cast<uint8_t>(128 + kinds[nKind](t * (c + 1), nSeed >> 16)));
        }
      const std::vector<uint8_t> coded = SoundCoded(sound, nChannels, seen);
      EXPECT_EQ(Unfiltered(rar::Rar3Filter::kAudio, static_cast<uint32_t>(nChannels), 0, coded), sound);
    }
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(seen.nLowest[k], -17) << "weight " << k + 1;
    EXPECT_EQ(seen.nHighest[k], 16) << "weight " << k + 1;
  }
}

}  // namespace
