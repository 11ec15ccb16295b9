#include "ArchiveEntrySet.h"

void ArchiveEntrySet::Clear() {
  // swap frees what a large listing held; clear() would keep it.
  std::vector<LONGLONG>().swap(unpackedSizes);
  std::vector<PackedSize>().swap(packedSizes);
  std::vector<int32_t>().swap(entryTimes);
  std::vector<CString>().swap(dateTexts);
  unpackedTotal = 0;
  packedTotal = 0;
  entryCount = 0;
  listKind = kArchiveNone;
  timesAreUnix = 0;
}
