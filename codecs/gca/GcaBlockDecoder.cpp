/*
 * Decodes the blocks of one stream, each opened by a tag and its decoded length n. A stored block
 * is copied into m_decoded. A coded block has its payload read into m_block; the first a bytes
 * become m symbols, which are inverse-sorted, optionally XORed when the parameters ask for it, and
 * then LZP-expanded with the b bytes after them into m_decoded. SkipBlock reads only the heads and
 * passes over the payload. GcaMemoryBlockInput serves the bytes from memory and passes them
 * through the cipher when one is set.
 */
#include "GcaBlockDecoder.h"

#include <cstring>

#include "GcaError.h"
#include "GcaInverseSort.h"
#include "GcaLzp.h"

namespace {

// Little-endian, whatever the host's byte order.
uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The coded head after tag and n: m, primary, a, b and, for "GCF2", the parameters.
struct CodedHead {
  uint32_t m, nPrimary, a, b;
  GcaBlockParams params{0};
};

CodedHead ReadCodedHead(GcaBlockInput& in, uint32_t nTag) {
  uint8_t head[20];
  // The parameter tag adds a fifth word, so its head is 20 bytes instead of 16.
  const size_t nHead = nTag == kGcaTagParams ? 20 : 16;
  in.ReadExact(head, nHead);
  CodedHead h;
  h.m = LoadU32(head);
  h.nPrimary = LoadU32(head + 4);
  h.a = LoadU32(head + 8);
  h.b = LoadU32(head + 12);
  h.params = nTag == kGcaTagParams ? GcaBlockParams(LoadU32(head + 16)) : GcaBlockParams::Fixed();
  const uint64_t nStreams = static_cast<uint64_t>(h.a) + h.b;
  // Rejects an m above kGcaMaxBlock, and a payload a+b that would not fit in the block buffer
  // after the 8-byte tag head and this head. The sum is taken in 64 bits so that two large halves
  // cannot wrap.
  if (h.m > kGcaMaxBlock || nStreams > kGcaBlockBuffer - 8 - nHead) GcaThrowDamaged();
  return h;
}


// The tag and n of the next block; only the three known tags pass.
uint32_t ReadTag(GcaBlockInput& in, uint32_t& n) {
  uint8_t head[8];
  in.ReadExact(head, 8);
  const uint32_t nTag = LoadU32(head);
  n = LoadU32(head + 4);
  if (n > kGcaMaxBlock) GcaThrowDamaged();
  if (nTag != kGcaTagStored && nTag != kGcaTagCoded && nTag != kGcaTagParams) GcaThrowDamaged();
  return nTag;
}

}  // namespace

void GcaMemoryBlockInput::ReadExact(void* pData, size_t nBytes) {
  if (nBytes > m_nLeft) GcaThrowDamaged();
  memcpy(pData, m_p, nBytes);
  if (m_pCipher) m_pCipher->Crypt(pData, nBytes);
  m_p += nBytes;
  m_nLeft -= nBytes;
}

void GcaMemoryBlockInput::SkipExact(uint64_t nBytes) {
  if (nBytes > m_nLeft) GcaThrowDamaged();
  // The cipher is moved past the skipped bytes too, so that it stays in step with m_p.
  if (m_pCipher) m_pCipher->Skip(nBytes);
  m_p += nBytes;
  m_nLeft -= static_cast<size_t>(nBytes);
}

GcaBlockDecoder::GcaBlockDecoder()
    : m_block(kGcaBlockBuffer),
      m_decoded(kGcaBlockBuffer),
      m_symbols(kGcaMaxBlock),
      m_sorted(kGcaMaxBlock),
      m_vector(kGcaMaxBlock),
      m_lzpTable(kGcaLzpTableSize),
      m_models(new GcaSymbolModels) {}


uint32_t GcaBlockDecoder::DecodeBlock(GcaBlockInput& in) {
  uint32_t n = 0;
  const uint32_t nTag = ReadTag(in, n);
  if (nTag == kGcaTagStored) {
    in.ReadExact(m_decoded.data(), n);
    return n;
  }
  const CodedHead h = ReadCodedHead(in, nTag);
  // The check in ReadCodedHead keeps a+b within m_block.
  in.ReadExact(m_block.data(), static_cast<size_t>(h.a) + h.b);
  GcaDecodeSymbols(m_block.data(), h.a, h.m, h.params, *m_models, m_symbols.data());
  GcaInverseSort(m_symbols.data(), h.m, h.nPrimary, m_vector.data(), m_sorted.data());
  if (h.params.XorAfterSort()) GcaXorEvery1023(m_sorted.data(), h.m);
  GcaExpandLzp(m_sorted.data(), h.m, m_block.data() + h.a, h.b, n, m_lzpTable.data(), m_decoded.data());
  return n;
}

uint32_t GcaBlockDecoder::SkipBlock(GcaBlockInput& in) {
  uint32_t n = 0;
  const uint32_t nTag = ReadTag(in, n);
  if (nTag == kGcaTagStored) {
    in.SkipExact(n);
    return n;
  }
  const CodedHead h = ReadCodedHead(in, nTag);
  in.SkipExact(static_cast<uint64_t>(h.a) + h.b);
  return n;
}

void GcaBlockDecoder::DecodeSequence(GcaBlockInput& in, uint8_t* pOut, uint32_t nBytes) {
  while (nBytes > 0) {
    const uint32_t n = DecodeBlock(in);
    // A zero-length block would never bring nBytes down, and one longer than what remains would
    // overrun pOut, so both count as damage. For example, 100 bytes asked for in blocks of 64 and
    // 64 throws on the second.
    if (n == 0 || n > nBytes) GcaThrowDamaged();
    memcpy(pOut, Data(), n);
    pOut += n;
    nBytes -= n;
  }
}
