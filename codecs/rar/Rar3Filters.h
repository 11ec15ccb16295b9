// The filters of RAR 2.9/3.x. The format sends each filter as a program for a virtual
// machine; RAR itself only ever sends six standard ones, which are known here by the
// checksum and size of their code and run natively. Any other program is refused
// (Error::kUnknownFilter) rather than interpreted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rar {

enum class Rar3Filter : uint8_t { kNone, kE8, kE8E9, kItanium, kDelta, kRgb, kAudio };

// The standard filter a program's code is, or kNone.
Rar3Filter IdentifyRar3Filter(const uint8_t* pCode, size_t nCode);

// The registers a filter starts with: r[0..2] are its parameters (channels, width,
// where red is), r[4] the block's size, r[6] where the block begins in the entry.
struct Rar3FilterRegs {
  uint32_t r[7] = {};
};

enum : size_t { kRar3FilterMemory = 0x40000 };

// Undoes the filter on p[0, n), n == regs.r[4]. p holds 2n bytes: filters that do not
// work in place put their result in p[n, 2n). Returns where the result begins, or null
// when the parameters do not fit the filter (the block is damaged).
uint8_t* ApplyRar3Filter(Rar3Filter nType, const Rar3FilterRegs& regs, uint8_t* p, size_t n);

}  // namespace rar
