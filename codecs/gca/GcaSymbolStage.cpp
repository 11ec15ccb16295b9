/*
 * Decodes stage 1 of a block. Each step reads an 8-bit symbol from the range decoder, mixed with a
 * table chosen by the previous output byte when the weight is nonzero. It may then read a run
 * count and apply a move-to-front lookup, and writes the byte r + 1 times.
 */
#include "GcaSymbolStage.h"

#include <cstring>

#include "GcaError.h"
#include "GcaRangeDecoder.h"

namespace {
const uint32_t kHalf = 2048;
const unsigned kRunLimit = 32;
}  // namespace

void GcaSymbolModels::ResetOrder0() {
  for (uint32_t& p : symbols) p = kHalf;
  for (uint32_t& p : runs) p = kHalf;
}

void GcaSymbolModels::ResetAll() {
  ResetOrder0();
  for (auto& tree : symbolContext)
    for (uint32_t& p : tree) p = kHalf;
  for (auto& table : runContext)
    for (uint32_t& p : table) p = kHalf;
}

void GcaDecodeSymbols(const uint8_t* pStream, size_t nStream, uint32_t m, GcaBlockParams params,
                      GcaSymbolModels& models, uint8_t* pOut) {
  GcaRangeDecoder rc;
  rc.Start(pStream, nStream);
  const uint32_t w = params.SymbolWeight();
  const uint32_t v = params.RunWeight();
  // The context tables are only read when a weight is nonzero, so a pure order-0 block skips
  // resetting them.
  if (w != 0 || v != 0)
    models.ResetAll();
  else
    models.ResetOrder0();
  const bool bMtf = params.MoveToFront();
  const bool bRuns = params.Runs();
  const unsigned s0 = params.SymbolShift0(), s1 = params.SymbolShift1();
  const unsigned r0 = params.RunShift0(), r1 = params.RunShift1();
  uint8_t list[256];
  for (int i = 0; i < 256; ++i) list[i] = static_cast<uint8_t>(i);
  uint8_t c = 0;
  uint32_t o = 0;
  while (o < m) {
    unsigned y;
    if (w == 0)
      y = rc.Tree(models.symbols, 8, s0);
    else
      y = rc.TreeMixed(models.symbols, models.symbolContext[c], 8, s0, s1, w);
    uint32_t r = 0;
    if (bRuns) {
      r = v == 0 ? rc.Number(models.runs, kRunLimit, r0)
                 : rc.NumberMixed(models.runs, models.runContext[c], kRunLimit, r0, r1, v);
    }
    uint8_t b;
    if (bMtf) {
      // With runs a repeat never comes as index 0, so index 0 is spent on position 1.
      const unsigned k = bRuns ? ((y + 1) & 0xFF) : y;
      b = list[k];
      // Text keeps most indexes small, where a plain loop beats a call.
      if (k < 16) {
        for (unsigned i = k; i > 0; --i) list[i] = list[i - 1];
      } else {
        memmove(list + 1, list, k);
      }
      list[0] = b;
    } else {
      b = static_cast<uint8_t>(y);
    }
    // r can be 2^32 - 1, so r + 1 is taken in 64 bits before it is checked against the room left.
    if (static_cast<uint64_t>(r) + 1 > m - o) GcaThrowDamaged();
    if (r == 0)
      pOut[o] = b;
    else
      memset(pOut + o, b, static_cast<size_t>(r) + 1);
    o += r + 1;
    // The byte just written chooses the context tables of the next step; the first step uses
    // context 0.
    c = b;
  }
}
