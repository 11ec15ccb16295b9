// The central directory at the end of a ZIP archive. The reader walks the local
// headers and has no other use for it; it is read after a run only to name the
// entries it lists whose local header the walk never met because it lies inside the
// data of another entry, as in the overlapping layout of zip bombs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zipfmt {

struct CentralEntry {
  uint64_t nLocalOffset;  // from the file's start, whatever stub comes before the archive
  std::string strName;    // as EntryName gives it
};

// Reads nBytes at a file position; fewer at the end of the file.
typedef std::function<size_t(uint64_t nPos, unsigned char* pBuffer, size_t nBytes)> ReadAtFunction;

// The entries the directory lists, in its order, up to the first record that does not
// read as one. FALSE where the file has no end record.
bool ReadCentralDirectory(const ReadAtFunction& readAt, uint64_t nFileLength, std::vector<CentralEntry>* pEntries);

}  // namespace zipfmt
