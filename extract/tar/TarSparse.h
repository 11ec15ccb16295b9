// Sparse TAR members: a file with holes is stored as its data regions alone, with a
// map of where each region lies in the real file. GNU tar writes the map in the
// header and its extension blocks (type 'S'), in pax records (forms 0.0 and 0.1) or
// as text at the start of the member's data (form 1.0, which bsdtar writes too).
// The parsers here take bytes from the archive and bound everything they keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarfmt {

struct SparseRegion {
  uint64_t nOffset;
  uint64_t nLength;
};
typedef std::vector<SparseRegion> SparseMap;

// Past these a map is taken for damage rather than believed: a member of a few
// blocks could otherwise claim a map the size of memory, or a file no disk holds.
constexpr size_t kMaxSparseRegions = 1 << 20;
constexpr uint64_t kMaxSparseSize = 1ull << 40;

// A pax number: decimal digits only, small enough for 64 bits.
bool ParseDecimal(const std::string& strText, uint64_t* pValue);

// Whether the map describes a real file: its size within kMaxSparseSize, the regions
// in order, none overlapping the one before or reaching past the real size, their
// lengths adding up to the bytes stored.
bool SparseMapHolds(const SparseMap& map, uint64_t nRealSize, uint64_t nStoredSize);

// Old GNU's slots in the header (4) or an extension block (21): a 12-byte offset and
// a 12-byte length each, up to the first slot whose offset starts with a NUL. FALSE
// for a field that is no number or a map grown past kMaxSparseRegions.
bool AddGnuSparseSlots(const char* pSlots, size_t nSlots, SparseMap* pMap);

// Form 0.1's map: "offset,length,offset,length...".
bool ParseSparseMapList(const std::string& strList, SparseMap* pMap);

// Form 1.0's map at the start of the data: decimal lines, the region count first,
// then each region's offset and length, padded with NULs to a whole block. Fed block
// by block; the data proper starts after the block that finishes the map.
class CSparseTextMap {
public:
  enum State { kMore, kDone, kBad };
  State Feed(const unsigned char* pBlock, size_t nLength);
  const SparseMap& Map() const { return m_map; }

private:
  SparseMap m_map;
  uint64_t m_nCount = 0;
  bool m_bCounted = false;
  bool m_bOffsetRead = false;  // the current region's offset is in, its length not yet
  uint64_t m_nNumber = 0;
  int m_nDigits = 0;
};

}  // namespace tarfmt
