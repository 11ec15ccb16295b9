// The x86 filters of both generations turn the address after each call opcode (E8,
// and the jump E9 for the E8E9 variant) back from absolute to relative, at every
// position of a block up to its last four bytes, which are never an address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rar/Rar3Filters.h"
#include "rar/Rar5Filters.h"

namespace {

enum class Generation { kRar3, kRar5 };

struct CallCase {
  Generation generation;
  bool bE9Filter;       // the E8E9 variant
  uint8_t nOpcode;      // the one opcode in the block
  bool bConverted;      // whether an address after it, anywhere it fits, is changed
};

const CallCase kCallCases[] = {
    {Generation::kRar3, false, 0xE8, true},  {Generation::kRar3, true, 0xE8, true},
    {Generation::kRar3, true, 0xE9, true},   {Generation::kRar3, false, 0xE9, false},
    {Generation::kRar5, false, 0xE8, true},  {Generation::kRar5, true, 0xE8, true},
    {Generation::kRar5, true, 0xE9, true},   {Generation::kRar5, false, 0xE9, false},
};

// Filler that holds neither opcode, nor E8 or E9 in any byte of an address.
const uint8_t kFiller = 0x5A;
const uint32_t kFileOffset = 0x100;
const uint32_t kAddress = 0x123456;  // positive and within the 16 MB space

std::vector<uint8_t> Filtered(const CallCase& c, std::vector<uint8_t> block) {
  size_t n = block.size();
  block.resize(2 * n);
  uint8_t* p = block.data();
  if (c.generation == Generation::kRar3) {
    rar::Rar3FilterRegs regs;
    regs.r[4] = static_cast<uint32_t>(n);
    regs.r[6] = kFileOffset;
    p = rar::ApplyRar3Filter(c.bE9Filter ? rar::Rar3Filter::kE8E9 : rar::Rar3Filter::kE8, regs, p, n);
  } else {
    p = rar::ApplyRar5Filter(c.bE9Filter ? rar::Rar5Filter::kE8E9 : rar::Rar5Filter::kE8, 0, p, n, kFileOffset);
  }
  return std::vector<uint8_t>(p, p + n);
}

TEST(RarCallFilter, EveryOpcodeBeforeTheLastFourBytesHasItsAddressMadeRelative) {
  for (const CallCase& c : kCallCases) {
    // Lengths around the eight-byte words the search moves by.
    for (size_t n : {1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 31, 32, 33, 40, 64, 65}) {
      for (size_t k = 0; k < n; ++k) {
        std::vector<uint8_t> block(n, kFiller);
        block[k] = c.nOpcode;
        for (size_t b = 0; b < 4 && k + 1 + b < n; ++b) block[k + 1 + b] = static_cast<uint8_t>(kAddress >> (8 * b));
        std::vector<uint8_t> expected = block;
        if (c.bConverted && k + 4 < n) {
          uint32_t nRelative = kAddress - static_cast<uint32_t>(kFileOffset + k + 1);
          for (size_t b = 0; b < 4; ++b) expected[k + 1 + b] = static_cast<uint8_t>(nRelative >> (8 * b));
        }
        SCOPED_TRACE("generation " + std::to_string(static_cast<int>(c.generation)) + ", E8E9 " +
                     std::to_string(c.bE9Filter) + ", opcode " + std::to_string(c.nOpcode) + ", length " +
                     std::to_string(n) + ", at " + std::to_string(k));
        ASSERT_EQ(Filtered(c, block), expected);
      }
    }
  }
}

}  // namespace
