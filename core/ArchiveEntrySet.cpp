#include "ArchiveEntrySet.h"

#include <atomic>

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

namespace {
std::atomic<ListTargetLookup> g_pfnLookup{NULL};
}

void SetListTargetLookup(ListTargetLookup pfnLookup) { g_pfnLookup = pfnLookup; }

BOOL FindListTarget(CMainFilerDlg* pDialog, ArchiveListTarget& target) {
  const ListTargetLookup pfn = g_pfnLookup;
  return pDialog && pfn && pfn(pDialog, target);
}
