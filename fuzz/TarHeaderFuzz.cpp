// The TAR header walk on arbitrary bytes: GNU long-name and pax records, numeric
// fields in octal and base-256, checksums, sparse maps of every form and data that
// runs past the end. Reads in
// small uneven pieces, so that records split across reads are walked too. A second
// walk passes over data by moving its position, as a plain archive's walk does, and
// must meet the same entries and end the same way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tar/TarHeader.h"
#include "tar/TarSparse.h"
#include "tar/TarWalk.h"

namespace {

// Walks the bytes and tells what it met: each entry's name, kind and size, and how the
// walk ended. With bSeek, data is passed over by moving the position.
std::string Walk(const uint8_t* data, size_t size, bool bSeek) {
  size_t pos = 0;
  size_t piece = 1;
  CTarWalk::SkipFunction skip;
  if (bSeek) {
    skip = [&](uint64_t n) {
      const bool bWhole = n <= size - pos;
      pos = bWhole ? pos + static_cast<size_t>(n) : size;
      return bWhole;
    };
  }
  CTarWalk walk(
      [&](unsigned char* p, size_t n) {
        piece = piece % 700 + 1;
        if (n > piece) n = piece;
        if (n > size - pos) n = size - pos;
        memcpy(p, data + pos, n);
        pos += n;
        return n;
      },
      skip);
  std::string met;
  TarEntry entry;
  unsigned char buffer[4096];
  CTarWalk::Step step;
  while ((step = walk.Next(entry)) == CTarWalk::kEntry) {
    met += entry.strName + '\0' + std::to_string(entry.nKind) + ' ' + std::to_string(entry.nSize) + '\n';
    if (entry.nSize % 3 == 0) continue;  // some data left for the walk to pass over
    // Holes are passed over and data read up to them as the extraction does: a map
    // may claim a real size far larger than any loop of zeros should fill.
    while (walk.SkipHole() > 0 ||
           walk.ReadData(buffer, static_cast<size_t>(std::min<uint64_t>(sizeof(buffer), walk.DataAhead()))) > 0) {
    }
    if (walk.DataLeft() > 0 && !walk.IsCut()) __builtin_trap();  // the loop above must reach the end
  }
  return met + std::to_string(step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Walk(data, size, false) != Walk(data, size, true)) __builtin_trap();
  tarfmt::SparseMap map;
  if (size >= tarfmt::kBlockSize) {
    tarfmt::ChecksumMatches(data);
    uint64_t value;
    tarfmt::ParseNumber(reinterpret_cast<const char*>(data), 12, &value);
    // The map parsers alone, on the same bytes.
    tarfmt::AddGnuSparseSlots(reinterpret_cast<const char*>(data), 21, &map);
    tarfmt::CSparseTextMap text;
    text.Feed(data, size);
    tarfmt::SparseMapHolds(text.Map(), value, size);
  }
  tarfmt::ParseSparseMapList(std::string(reinterpret_cast<const char*>(data), size), &map);
  return 0;
}
