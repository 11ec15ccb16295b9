// The gzip reader's parsing on arbitrary input: the header's fields as the reader
// and the lister take them from a file's start, and the stream that inflates every
// member and checks each member's CRC-32 and length.
#include <cstdint>
#include <cstring>
#include <string>

#include "GzipStream.h"
#include "FuzzBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of its own, so that reading past the header is caught.
  const std::string head(reinterpret_cast<const char*>(data), size < gzipfmt::kHeaderLookahead ? size : gzipfmt::kHeaderLookahead);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(head.data());
  GzipHeader header;
  gzipfmt::HasMagic(p, head.size());
  if (gzipfmt::ParseHeader(p, head.size(), &header)) gzipfmt::MethodName(header.nMethod);
  CFuzzBytes input(data, size);
  CGzipStream stream(input);
  unsigned char buffer[65536];
  size_t nOut = 0, n;
  // Members of runs can grow a few bytes into megabytes: a bound keeps each input quick.
  while (nOut < (64u << 20) && (n = stream.Read(buffer, sizeof buffer)) > 0) nOut += n;
  stream.GetStatus();
  return 0;
}
