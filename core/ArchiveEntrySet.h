// The shown archive's entries as the archive views show them, and where a lister
// on the job thread finds them: the listers live below the main dialog, which hands
// them its record, its name list and its information panel through one lookup.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <cstdint>
#include <vector>

#include "JobCodes.h"

class CMainFilerDlg;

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

// The information panel's fields a lister writes besides the sizes.
enum ListerField {
  kFieldMethods = 1115,
  kFieldVersion = 1117,
  kFieldNote = 1118,
  kFieldListingBar = 1249,  // the panel's progress bar
};

// What a lister writes to and whom it tells, for one listing.
struct ArchiveListTarget {
  CString strArchivePath;        // current folder + the selected file name
  CString* pShownArchive = NULL; // the selected-file line's text: the lister names the archive
  ArchiveEntrySet* pEntries = NULL;
  CStringList* pNames = NULL;    // 'd' or 'f', then the entry path
  CString* pMethods = NULL;      // the panel's fields 1115, 1117, 1118
  CString* pVersion = NULL;
  CString* pNote = NULL;
  HWND hBar = NULL;              // the panel's progress bar 1249
  HWND hNotify = NULL;           // gets WM_ARCHIVE_LISTED / WM_ARCHIVE_UNLISTABLE
};

// The main dialog (filer/) fills a target for itself; tests stand a lookup of their
// own in. FALSE when the dialog shows no archive.
typedef BOOL (*ListTargetLookup)(CMainFilerDlg* pDialog, ArchiveListTarget& target);
void SetListTargetLookup(ListTargetLookup pfnLookup);
BOOL FindListTarget(CMainFilerDlg* pDialog, ArchiveListTarget& target);

// The main window's messages of a listing (sent, blocking, from the job thread).
constexpr UINT kArchiveListedMessage = 2051;      // WM_ARCHIVE_LISTED
constexpr UINT kArchiveUnlistableMessage = 1062;  // WM_ARCHIVE_UNLISTABLE, wParam the reason
