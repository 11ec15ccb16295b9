/*
 * Fills a report-style list control with one row per archive entry, showing the name with its
 * icon, the unpacked size, the packed size and the date. SetupColumns creates the four columns
 * that Fill writes into, so it runs first. Fill registers extension icons, attaches the image
 * list, then pairs the name list by position with the arrays of the ArchiveEntrySet. DateText
 * chooses between DOS-packed times, Unix seconds and ready-made texts according to the archive
 * kind.
 */
#include "ArchiveListCtrl.h"

#include "ArchiveEntrySet.h"
#include "JobCodes.h"
#include "SizeText.h"
#include "UiText.h"
#include "resource.h"

namespace {

// Room beside a column's text for the cell margins on both sides.
const int kColumnPadding = 16;

// The high word is the DOS date (year minus 1980 in bits 9 and up, month in bits 5 to 8, day in
// bits 0 to 4). The low word is the time (hour in bits 11 and up, minutes in bits 5 to 10).
// Seconds are dropped and the year prints as two digits.
CString FormatDosTime(DWORD nValue) {
  const unsigned nDate = nValue >> 16;
  const unsigned nTime = nValue & 0xFFFF;
  CString strText;
  strText.Format("%02u/%02u/%02u %02u:%02u", ((nDate >> 9) + 1980) % 100, (nDate >> 5) & 15, nDate & 31,
                 nTime >> 11, (nTime >> 5) & 63);
  return strText;
}

CString FormatUnixTime(DWORD nSeconds) {
  // Seconds since 1970 in 100-nanosecond steps since 1601, then the local time.
  const ULONGLONG nTicks = (static_cast<ULONGLONG>(nSeconds) + 11644473600ull) * 10000000ull;
  // The 64-bit tick count is split into FILETIME's low and high DWORDs.
  FILETIME ftUtc = {static_cast<DWORD>(nTicks), static_cast<DWORD>(nTicks >> 32)};
  FILETIME ftLocal;
  SYSTEMTIME st;
  // If either conversion fails, the cell shows "-" instead of a date.
  if (!::FileTimeToLocalFileTime(&ftUtc, &ftLocal) || !::FileTimeToSystemTime(&ftLocal, &st)) return "-";
  CString strText;
  strText.Format("%02u/%02u/%02u %02u:%02u", st.wYear % 100, st.wMonth, st.wDay, st.wHour, st.wMinute);
  return strText;
}

}  // namespace

// For time-based kinds, nIndex must be a valid index into entryTimes. For 7z, the precomputed
// texts are bounds-checked and a missing one gives "-". LZH archives may carry either format,
// chosen by timesAreUnix.
CString CArchiveListCtrl::DateText(const ArchiveEntrySet& set, int nIndex) {
  switch (set.listKind) {
    case kArchiveZip:
    case kArchiveCab:
    case kArchiveRar:
    case kArchiveGca:
      return FormatDosTime(static_cast<DWORD>(set.entryTimes[nIndex]));
    case kArchiveLzh:
      return set.timesAreUnix ? FormatUnixTime(static_cast<DWORD>(set.entryTimes[nIndex]))
                              : FormatDosTime(static_cast<DWORD>(set.entryTimes[nIndex]));
    case kArchiveBzip2:
    case kArchiveGzip:
    case kArchiveTar:
    case kArchiveTbz:
    case kArchiveTgz:
      return FormatUnixTime(static_cast<DWORD>(set.entryTimes[nIndex]));
    case kArchive7z:
      return nIndex < static_cast<int>(set.dateTexts.size()) ? set.dateTexts[nIndex] : CString("-");
    default:
      return "-";
  }
}

void CArchiveListCtrl::SetupColumns() {
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The widths were chosen for a narrower face than this system's: a column is
  // widened where its longest text (a size in hundreds of kilobytes, a date with
  // its minutes) would be cut.
  const auto fit = [this](int nWidth, const char* pszLongest) {
    // Measures the sample in the control's own font. For example, a text width of 80 plus padding
    // 16 gives 96, which beats the default 70, so the column becomes 96 wide.
    const int nText = static_cast<int>(SendMessage(LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(pszLongest)));
    return nText + kColumnPadding > nWidth ? nText + kColumnPadding : nWidth;
  };
  InsertColumn(0, UiText(IDS_ARCHIVE_COLUMN_FILE), LVCFMT_LEFT, 220);
  InsertColumn(1, UiText(IDS_ARCHIVE_COLUMN_SIZE), LVCFMT_RIGHT, fit(70, "999.99 MB"));
  InsertColumn(2, UiText(IDS_ARCHIVE_COLUMN_PACKED), LVCFMT_RIGHT, fit(70, "999.99 MB"));
  InsertColumn(3, UiText(IDS_ARCHIVE_COLUMN_DATE), LVCFMT_LEFT, fit(90, "00/00/00 00:00"));
}


void CArchiveListCtrl::Fill(CStringList& entries, const ArchiveEntrySet& set) {
  for (POSITION pos = entries.GetHeadPosition(); pos;) {
    const CString& strEntry = entries.GetNext(pos);
    if (strEntry[0] != 'd') AddExtensionIcon(strEntry);
  }
  if (m_cache.pImages) SetImageList(m_cache.pImages, LVSIL_SMALL);
  // The row count is the smaller of the name count and unpackedSizes.size(), so a shorter size
  // array drops trailing rows instead of indexing past its end.
  const int nCount = static_cast<int>(std::min<size_t>(entries.GetCount(), set.unpackedSizes.size()));
  SetRedraw(FALSE);
  // Preallocates the item storage before the inserts, which run with redraw off.
  SetItemCount(nCount);
  POSITION pos = entries.GetHeadPosition();
  for (int i = 0; i < nCount; ++i) {
    const CString& strEntry = entries.GetNext(pos);
    const BOOL bFolder = strEntry[0] == 'd';
    // The shown name skips the type character; folders use image 1 and files use their extension's
    // cached index.
    InsertItem(i, static_cast<LPCTSTR>(strEntry) + 1, bFolder ? 1 : GetExtensionIconIndex(m_cache, strEntry));
    SetItemText(i, 1, bFolder ? CString("-") : FormatSize(set.unpackedSizes[i]));
    const PackedSize& packed = set.packedSizes[i];
    // A folder, or a packed size that is not known, shows "-" instead of a number.
    SetItemText(i, 2, bFolder || !packed.IsKnown() ? CString("-") : FormatSize(packed.Value()));
    SetItemText(i, 3, DateText(set, i));
  }
  SetRedraw(TRUE);
  Invalidate();
}
