// The multi-core bzip2 decoder on arbitrary input, against the single stream: the
// first byte picks one thread or three, the rest is the file. Whenever either decodes
// the whole input well, both must, with the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bzip2Stream.h"
#include "ParallelBzip2Stream.h"
#include "FuzzBytes.h"

namespace {

std::string ReadAll(CDecodeStream& stream) {
  std::string out;
  unsigned char buffer[65536];
  size_t n;
  // Runs can grow a few bytes into megabytes: a bound keeps each input quick.
  while (out.size() < (64u << 20) && (n = stream.Read(buffer, sizeof buffer)) > 0)
    out.append(reinterpret_cast<char*>(buffer), n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int nThreads = (data[0] & 1) ? 3 : 1;
  CFuzzBytes reference(data + 1, size - 1), input(data + 1, size - 1);
  CBzip2Stream single(reference);
  CParallelBzip2Stream parallel(input, nThreads);
  const std::string expected = ReadAll(single);
  const std::string got = ReadAll(parallel);
  const bool bSingleEnded = single.GetStatus() == CDecodeStream::kEnded;
  const bool bParallelEnded = parallel.GetStatus() == CDecodeStream::kEnded;
  if (bSingleEnded != bParallelEnded || (bSingleEnded && expected != got)) abort();
  return 0;
}
