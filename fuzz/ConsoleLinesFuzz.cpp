// An outside program's output as its window shows it: arbitrary bytes, cut into
// reads where the input says, make lines that are valid UTF-8 and never longer
// than the window keeps, and the same lines however the bytes are cut.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "win/text.h"

namespace {

std::vector<std::string> Lines(const uint8_t* pData, size_t nSize, size_t nCut) {
  CConsoleLines console;
  std::vector<std::string> lines;
  for (size_t nAt = 0; nAt < nSize; nAt += nCut) {
    const size_t nLength = nSize - nAt < nCut ? nSize - nAt : nCut;
    console.Feed(reinterpret_cast<const char*>(pData) + nAt, nLength);
    for (std::string& line : console.TakeFinished()) lines.push_back(std::move(line));
  }
  lines.push_back(console.Current());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const size_t nCut = pData[0] % 7 + 1;
  const std::vector<std::string> whole = Lines(pData + 1, nSize - 1, nSize);
  for (const std::string& line : whole)
    if (!bfwin::IsValidUtf8(line) || line.size() > 4 * 4096) abort();
  if (Lines(pData + 1, nSize - 1, nCut) != whole) abort();
  return 0;
}
