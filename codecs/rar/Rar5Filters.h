// RAR 5's filters, applied to a stretch of decoded bytes before they are written:
// delta (bytes of n interleaved channels stored as differences), E8 and E8E9 (x86
// CALL and JMP targets stored as absolute addresses) and ARM (BL targets likewise).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rar {

enum class Rar5Filter : uint8_t { kDelta = 0, kE8 = 1, kE8E9 = 2, kArm = 3 };

// Undoes the filter on p[0, n). For delta the result goes to p[n, 2n) (p holds 2n
// bytes) and the function returns p + n; the others work in place. nFileOffset is
// where the stretch begins in the entry.
uint8_t* ApplyRar5Filter(Rar5Filter nType, unsigned nChannels, uint8_t* p, size_t n, uint32_t nFileOffset);

}  // namespace rar
