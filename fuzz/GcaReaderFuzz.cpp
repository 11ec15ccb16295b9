// The GCA reader's parse of outside bytes: the self-extractor search, the three head
// forms with their records and names, and the block sequences of the entries behind
// them. Every notification is answered "go on", so damaged checks do not end the walk.
#include <cstddef>
#include <cstdint>

#include "gca/GcaBlockDecoder.h"
#include "gca/GcaCipher.h"
#include "gca/GcaError.h"
#include "gca/GcaFormat.h"

namespace {
const int kMaxBlocks = 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GcaBlockDecoder* decoder = new GcaBlockDecoder;
  GcaMemorySource source(data, size);
  const uint64_t nStart = GcaFindEmbeddedArchive(source);
  GcaHeader header;
  if (!GcaParseHeader(source, nStart, "", true, [](uint32_t) { return 0; }, *decoder, header)) return 0;
  const uint64_t nData = nStart + header.nDataStart;
  if (nData > size) return 0;
  GcaCipher cipher;
  cipher.SetKeyText(GcaKeyText(""));
  GcaMemoryBlockInput in(data + nData, size - static_cast<size_t>(nData), header.bEnciphered ? &cipher : nullptr);
  try {
    for (int i = 0; i < kMaxBlocks; ++i) decoder->DecodeBlock(in);
  } catch (const TevException&) {
  }
  return 0;
}
