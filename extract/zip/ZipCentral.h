// The central directory at the end of a ZIP archive. The reader walks the local
// headers; after a whole-archive walk it holds the walk against the directory: an
// entry the directory lists that the walk never met was cut off, passed over as
// damaged, or lies inside the data of another entry (the overlapping layout of zip
// bombs); an archive without a directory is cut short or was never finished; and a
// local header whose name differs from the directory's for the same entry is damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZipFormat.h"

namespace zipfmt {

struct CentralEntry {
  uint64_t nLocalOffset;  // from the file's start, whatever stub comes before the archive
  uint16_t nFlags;
  NameFields name;
};

enum CentralResult {
  kCentralMissing,  // no end record: the archive is cut short or was never finished
  kCentralWhole,    // every record the end record counts was read
  kCentralDamaged,  // an end record, but its directory does not read whole
};

// Reads nBytes at a file position; fewer at the end of the file.
typedef std::function<size_t(uint64_t nPos, unsigned char* pBuffer, size_t nBytes)> ReadAtFunction;

// The entries the directory lists, in its order, up to the first record that does not
// read as one; a ZIP64 archive's directory is found through its ZIP64 end records.
CentralResult ReadCentralDirectory(const ReadAtFunction& readAt, uint64_t nFileLength,
                                   std::vector<CentralEntry>* pEntries);

}  // namespace zipfmt
