// The shown archive's entries as the archive views show them, and the sink a
// listing on the job thread hands them to.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "JobCodes.h"

// A stored size in two halves; both 0xFFFFFFFF when it is unknown (one compressed
// stream around all entries).
struct PackedSize {
  uint32_t low = 0;
  uint32_t high = 0;
  bool IsKnown() const { return !(low == 0xFFFFFFFFu && high == 0xFFFFFFFFu); }
  ULONGLONG Value() const { return (static_cast<ULONGLONG>(high) << 32) | low; }
};

// Entry i of every array describes the i-th name of the entry name list.
struct ArchiveEntrySet {
  std::vector<LONGLONG> unpackedSizes;
  LONGLONG unpackedTotal = 0;
  std::vector<PackedSize> packedSizes;
  LONGLONG packedTotal = 0;
  std::vector<int32_t> entryTimes;  // by listKind: DOS date << 16 | time, or Unix seconds
  int32_t entryCount = 0;
  ArchiveKind listKind = kArchiveNone;  // kArchiveNone while no archive is shown
  BYTE timesAreUnix = 0;            // LZH: the times are Unix seconds
  std::vector<CString> dateTexts;   // 7z: "yy/mm/dd hh:mm" as the program printed it

  // Empty, with no kind: before every identification.
  void Clear();
};

// Why an archive is shown without its entries (wParam of WM_ARCHIVE_UNLISTABLE).
enum UnlistableReason {
  kUnlistableDeflate64 = 1,
  kUnlistableCentralOnly = 2,
  kUnlistableLzhLevel3 = 3,
};

// The information panel's fields a listing fills besides the sizes.
enum ListerField {
  kFieldMethods = 1115,
  kFieldVersion = 1117,
  kFieldNote = 1118,
};

// What one listing found, handed over whole at its end.
struct ArchiveListing {
  ArchiveEntrySet entries;
  CStringList names;  // 'd' or 'f', then the entry path, in the order of the record
  CString strMethods, strVersion, strNote;  // the panel's fields; empty leaves a field as it is
};

// Where a listing on the job thread sends what it finds. The main window (filer/)
// gives one for each listing and takes the result on its own thread; nothing the
// window shows is touched from the job thread.
class IArchiveListSink {
public:
  virtual ~IArchiveListSink() = default;
  // The archive to list and the kind it was identified as; an empty path when no
  // archive is shown.
  virtual CString ArchivePath() const = 0;
  virtual ArchiveKind Kind() const = 0;
  // How far the walk through the archive is, 0-100; the bar goes back to 0 at the end.
  virtual void Progress(int nPercent) = 0;
  virtual void Listed(std::unique_ptr<ArchiveListing> pListing) = 0;
  // Shown without its entries, for an UnlistableReason, with the totals found so far.
  virtual void Unlistable(int nReason, LONGLONG nUnpackedTotal, LONGLONG nPackedTotal) = 0;
};
