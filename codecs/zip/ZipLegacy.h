// The old ZIP methods: Shrink (1), Reduce (2-5) and Implode (6). Pure decoders over a
// byte source and a byte sink, so that they can be tested and fuzzed alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipfmt {

class LegacySource {
public:
  virtual ~LegacySource() = default;
  // Up to n bytes; 0 at the end.
  virtual size_t Read(unsigned char* p, size_t n) = 0;
};

class LegacySink {
public:
  virtual ~LegacySink() = default;
  // False stops the decoding (a failed write, or a stop).
  virtual bool Write(const unsigned char* p, size_t n) = 0;
};

enum LegacyResult { kLegacyOk, kLegacyDamaged, kLegacySinkFailed };

// Each decodes until nSize bytes are out or the input ends.
LegacyResult Unshrink(LegacySource& source, LegacySink& sink, uint64_t nSize);
LegacyResult Unreduce(LegacySource& source, LegacySink& sink, uint64_t nSize, int nFactor);
LegacyResult Explode(LegacySource& source, LegacySink& sink, uint64_t nSize, bool bBigWindow, bool bLiteralTree);

}  // namespace zipfmt
