// Deflate64 (ZIP method 9): Deflate with a 64 KB window, length code 285 taking
// 16 extra bits over a base of 3, and distance codes 30 and 31. zlib decodes only
// Deflate, so this is a decoder of its own over the codecs' byte source and
// sink; every code table it builds is checked before use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZipLegacy.h"

namespace zipfmt {

// Decodes one raw Deflate64 stream. More than nCap bytes of output is damage:
// nothing past the cap reaches the sink. *pnUnread gets the bytes the decoder
// took from the source but did not use, once the stream has ended.
LegacyResult Inflate64(CByteSource& source, CByteSink& sink, uint64_t nCap, size_t* pnUnread);

}  // namespace zipfmt
