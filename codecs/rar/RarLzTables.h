// The length and distance slots that RAR 2.0 and RAR 2.9/3.x share: RAR 2.0 uses the
// first 48 distance slots, RAR 3 all 60.
#pragma once

#include <cstdint>

namespace rar {

inline constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                            24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                            2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Distance slots: four of no extra bits, two each of 1 to 15 bits, fourteen of 16 and
// twelve of 18.
struct DistanceSlots {
  uint32_t base[60];
  uint8_t bits[60];
  constexpr DistanceSlots() : base(), bits() {
    constexpr uint8_t kCounts[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
    uint32_t nDist = 0;
    unsigned nSlot = 0;
    for (unsigned nBits = 0; nBits < 19; ++nBits)
      for (unsigned j = 0; j < kCounts[nBits]; ++j, ++nSlot) {
        base[nSlot] = nDist;
        bits[nSlot] = static_cast<uint8_t>(nBits);
        nDist += 1u << nBits;
      }
  }
};
inline constexpr DistanceSlots kDist;

}  // namespace rar
