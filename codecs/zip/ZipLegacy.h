// The old ZIP methods: Shrink (1), Reduce (2-5) and Implode (6). Pure decoders over a
// byte source and a byte sink, so that they can be tested and fuzzed alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteSink.h"
#include "ByteSource.h"

namespace zipfmt {

enum LegacyResult { kLegacyOk, kLegacyDamaged, kLegacySinkFailed };

// Each decodes until nSize bytes are out or the input ends.
LegacyResult Unshrink(CByteSource& source, CByteSink& sink, uint64_t nSize);
LegacyResult Unreduce(CByteSource& source, CByteSink& sink, uint64_t nSize, int nFactor);
LegacyResult Explode(CByteSource& source, CByteSink& sink, uint64_t nSize, bool bBigWindow, bool bLiteralTree);

}  // namespace zipfmt
