// The CRC list engine. Rows go to the dialog's list by sent messages, so each
// row exists before the next file is read; the dialog's timer reads the
// remaining-bytes counter on its own thread.
#include "CrcList.h"

#include <afxwin.h>
#include <commctrl.h>

#include <climits>
#include <initializer_list>
#include <vector>

#include "Crc32.h"
#include "CrcListFormat.h"
#include "Files.h"
#include "PathNames.h"
#include "SizeText.h"
#include "UiText.h"
#include "resource.h"

namespace {

// The checksum routines hash 256 bytes at a time, testing the abort flag before
// each block; reading goes in larger runs of such blocks.
const DWORD kHashBlock = 256;
// Each read takes 256 blocks of kHashBlock bytes.
const DWORD kReadRun = 65536;

// A list larger than this is passed over as one that cannot be read.
const ULONGLONG kMaxListBytes = 256ull << 20;

// Widths of the name, checksum and size columns' rule rows; the 11-dash checksum cell of the
// closing row is what CrcCalcDlg recognises by its first nine dashes, while the header's cell has
// only four or eight.
const char kDashes26[] = "--------------------------";
const char kDashes18[] = "------------------";
const char kDashes11[] = "-----------";

// CrcCheckDlg compares against these same strings, so they must stay identical there.
const char kMarkGood[] = "◎";
const char kMarkBad[] = "▲";
const char kMarkMissing[] = "×";

// Dispatches all pending messages of the calling thread, then sleeps 1 ms; the polling loops below
// call it so that this thread's windows keep working while it waits for the dialog's thread.
void Wait() {
  MSG msg;
  while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  ::Sleep(1);
}

// Example: 50 of 200 bytes gives 5000 / 200 = 25. A zero total gives 0 and avoids dividing by
// zero.
int Percent(ULONGLONG nDone, ULONGLONG nTotal) {
  if (nTotal == 0) return 0;
  // Divided first for totals too large to multiply by 100.
  return static_cast<int>(nTotal > ULLONG_MAX / 100 ? nDone / (nTotal / 100) : nDone * 100 / nTotal);
}

// Appends one row and scrolls the newest row into view.
void AddRow(HWND hDialog, std::initializer_list<CString> cells) {
  const HWND hList = ::GetDlgItem(hDialog, IDC_CRC_LIST);
  // The new row's index is the current count, so rows are always appended; cells fill columns in
  // the order given and any missing ones stay empty.
  const int nRow = ListView_GetItemCount(hList);
  LVITEM item = {};
  item.mask = LVIF_TEXT;
  item.iItem = nRow;
  int nColumn = 0;
  for (const CString& strCell : cells) {
    if (nColumn == 0) {
      item.pszText = const_cast<LPSTR>(static_cast<LPCTSTR>(strCell));
      ListView_InsertItem(hList, &item);
    } else {
      ListView_SetItemText(hList, nRow, nColumn, strCell);
    }
    ++nColumn;
  }
  ListView_Scroll(hList, 0, 20);
}

// The total line stands in the name column alone: the column grows so that
// none of it is cut, the columns right of it moving on.
void WidenFirstColumnFor(HWND hDialog, const CString& strText) {
  const HWND hList = ::GetDlgItem(hDialog, IDC_CRC_LIST);
  const int nMargins = 12;  // the label's inset and padding on both sides
  // The column only ever grows here, never shrinks.
  const int nWanted = ListView_GetStringWidth(hList, strText) + nMargins;
  if (ListView_GetColumnWidth(hList, 0) < nWanted) ListView_SetColumnWidth(hList, 0, nWanted);
}

HANDLE OpenForReading(const CString& strPath) {
  // The share modes allow reading a file that another program holds open for writing.
  return ::CreateFile(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                      FILE_FLAG_SEQUENTIAL_SCAN, NULL);
}

ULONGLONG FileLength(HANDLE hFile) {
  LARGE_INTEGER size = {};
  // A size that cannot be read counts as 0.
  return ::GetFileSizeEx(hFile, &size) ? static_cast<ULONGLONG>(size.QuadPart) : 0;
}

// A whole list file in memory; FALSE when it cannot be read or is too large.
BOOL ReadWholeFile(const CString& strPath, std::string* pText) {
  const HANDLE hFile = OpenForReading(strPath);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  const ULONGLONG nLength = FileLength(hFile);
  // A list over the cap is refused without being read; an empty file reads as empty text and TRUE.
  BOOL bRead = nLength <= kMaxListBytes;
  if (bRead) {
    pText->resize(static_cast<size_t>(nLength));
    size_t nDone = 0;
    while (bRead && nDone < pText->size()) {
      DWORD nGot = 0;
      // Stops with FALSE when ReadFile fails or returns no bytes before the expected end, for
      // example when the file has shrunk.
      bRead = ::ReadFile(hFile, &(*pText)[nDone], static_cast<DWORD>(pText->size() - nDone), &nGot, NULL) && nGot;
      nDone += nGot;
    }
  }
  ::CloseHandle(hFile);
  return bRead;
}

// The folder part of a path, with its backslash; "" when there is none.
CString FolderOf(const CString& strPath) {
  // Example: "d:\x\list.crc" gives "d:\x\".
  const int nSlash = strPath.ReverseFind('\\');
  return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}

}  // namespace

CCrcList::CCrcList() {}

CCrcList::~CCrcList() {
  // Any dialog still held is closed without waiting for the user.
  if (m_pCalcDlg) AbortDialog(m_pCalcDlg);
  if (m_pCheckDlg) AbortDialog(m_pCheckDlg);
}

BOOL CCrcList::IsAborted() const {
  // m_nKind, set by CalcList or CheckList, selects the dialog whose abort flag counts; with no
  // dialog nothing is ever aborted.
  const CCrcListDialog* pDialog = m_nKind == 1 ? m_pCalcDlg : m_pCheckDlg;
  return pDialog && pDialog->m_link.m_bAbort.load() != 0;
}

void CCrcList::LowerRemaining(ULONGLONG nBytes) {
  // The listed sizes need not match the files: the counter stops at 0.
  const ULONGLONG nRemaining = m_nRemaining.load();
  // Example: 100 bytes remaining less a 256-byte block leaves 0, not a wrapped-around value.
  m_nRemaining.store(nRemaining > nBytes ? nRemaining - nBytes : 0);
}

template <class TUpdate>
BOOL CCrcList::ChecksumOfFile(HANDLE hFile, TUpdate update) {
  std::vector<BYTE> buffer(kReadRun);
  for (;;) {
    DWORD nRead = 0;
    if (!::ReadFile(hFile, buffer.data(), kReadRun, &nRead, NULL) || nRead == 0) return TRUE;
    for (DWORD nAt = 0; nAt < nRead; nAt += kHashBlock) {
      if (IsAborted()) return FALSE;
      const DWORD nBlock = std::min(kHashBlock, nRead - nAt);
      LowerRemaining(nBlock);
      update(buffer.data() + nAt, nBlock);
    }
  }
}

BOOL CCrcList::Crc16OfFile(HANDLE hFile, WORD* pnValue) {
  uint16_t nCrc = crc::kCrc16Start;
  const BOOL bDone = ChecksumOfFile(hFile, [&](const BYTE* p, DWORD n) { nCrc = crc::UpdateCrc16(m_crc16Table, nCrc, p, n); });
  *pnValue = nCrc;
  return bDone;
}

BOOL CCrcList::Crc32OfFile(HANDLE hFile, DWORD* pnValue) {
  uint32_t nCrc = 0;
  const BOOL bDone = ChecksumOfFile(hFile, [&](const BYTE* p, DWORD n) { nCrc = crc::Crc32(nCrc, p, n); });
  *pnValue = nCrc;
  return bDone;
}

CCrcListDialog* CCrcList::StartDialog(int nDialogId, ULONGLONG nTotal, const CString& strFolder) {
  // The counter is reset before Start, since Start hands its address to the dialog, whose timer
  // reads it.
  m_nTotal = nTotal;
  m_nRemaining.store(nTotal);
  CCrcListDialog* pDialog = m_pfnCreateDialog ? m_pfnCreateDialog(nDialogId) : NULL;
  if (!pDialog) return NULL;
  pDialog->m_link.m_strFolder = strFolder;
  pDialog->Start(&m_nRemaining, nTotal);
  // A thread that ended without showing its window leaves nothing to fill.
  while (pDialog->m_link.m_bRunning.load() == 0 && pDialog->m_link.m_pThread.load() != NULL) Wait();
  // The loop ends when the window is running or when the thread has ended; only in the second case
  // is the dialog deleted and NULL returned.
  if (pDialog->m_link.m_bRunning.load() == 0) {
    delete pDialog;
    return NULL;
  }
  return pDialog;
}

void CCrcList::FinishDialog(CCrcListDialog*& pDialog) {
  // The timer is stopped first so it cannot overwrite the finished progress and time shown below.
  const HWND hDialog = pDialog->GetDialogWindow();
  ::KillTimer(hDialog, CRC_TIMER);
  ::SendDlgItemMessage(hDialog, IDC_CRC_PROGRESS, PBM_SETPOS, 100, 0);
  ::SetDlgItemText(hDialog, IDC_CRC_REMAINING, "00:00:00");
  // Clearing the busy flag is what lets the dialog write and delete rows.
  pDialog->m_link.m_bBusy.store(0);
  ::EnableWindow(::GetDlgItem(hDialog, IDC_CRC_OUTPUT), TRUE);
  ::SetDlgItemText(hDialog, IDC_CRC_CLOSE, UiText(IDS_CRC_CLOSE));
  // The user reads the rows and closes the dialog; only then does the job go on.
  while (::IsWindowVisible(hDialog)) Wait();
  // Clearing the running flag after the window is hidden ends the dialog's thread; the pointer is
  // deleted only once that thread has reported its end, and the caller's pointer is set to NULL.
  pDialog->m_link.m_bRunning.store(0);
  while (pDialog->m_link.m_pThread.load() != NULL) Wait();
  delete pDialog;
  pDialog = NULL;
}

void CCrcList::AbortDialog(CCrcListDialog*& pDialog) {
  ::KillTimer(pDialog->GetDialogWindow(), CRC_TIMER);
  // Unlike FinishDialog, this does not wait for the user to close the window.
  pDialog->m_link.m_bRunning.store(0);
  while (pDialog->m_link.m_pThread.load() != NULL) Wait();
  delete pDialog;
  pDialog = NULL;
}

int CCrcList::CalcList(const CrcListRequest& request, CRunContext&) {
  // Must be set before any hashing, so IsAborted reads the calculation dialog's flag.
  m_nKind = 1;
  MakeCrc16Table();
  const BOOL bCrc32 = request.nKind == kCrc32;
  const CString* pstrNames = request.sources.names.GetData();
  const int nCount = request.sources.GetCount();

  m_pCalcDlg = StartDialog(IDD_CRC_CALC, GetTotalSize(request.sources.strFolder, pstrNames, nCount),
                          request.sources.strFolder);
  if (!m_pCalcDlg) return 0;
  const HWND hDialog = m_pCalcDlg->GetDialogWindow();
  // The header's checksum cell has eight dashes for CRC-32 and four for CRC-16; CrcCalcDlg reads
  // this length back when writing.
  AddRow(hDialog, {kDashes26, bCrc32 ? "--------" : "----", kDashes18});

  ULONGLONG nSum = 0;
  int nRows = 0;
  for (int i = 0; i < nCount; ++i) {
    const HANDLE hFile = OpenForReading(request.sources.strFolder + pstrNames[i]);
    // A file that cannot be opened gets no row and is not counted.
    if (hFile == INVALID_HANDLE_VALUE) continue;
    const CString strName = GetFileName(pstrNames[i]);
    CString strCaption;
    // The percentage is the bytes of the files already finished against the total.
    strCaption.Format(bCrc32 ? IDS_CRC32_COMPUTING : IDS_CRC16_COMPUTING,
                      i + 1, nCount, Percent(nSum, m_nTotal), static_cast<LPCTSTR>(strName));
    ::SetWindowText(hDialog, strCaption);

    CString strChecksum;
    BOOL bDone;
    if (bCrc32) {
      DWORD nValue = 0;
      bDone = Crc32OfFile(hFile, &nValue);
      strChecksum = crclist::ChecksumText(nValue, true).c_str();
    } else {
      WORD nValue = 0;
      bDone = Crc16OfFile(hFile, &nValue);
      strChecksum = crclist::ChecksumText(nValue, false).c_str();
    }
    // On abort the dialog is torn down at once and no closing or total row is added.
    if (!bDone) {
      AbortDialog(m_pCalcDlg);
      ::CloseHandle(hFile);
      return 0;
    }
    const ULONGLONG nSize = FileLength(hFile);
    nSum += nSize;
    ::CloseHandle(hFile);
    AddRow(hDialog, {strName, strChecksum, FormatThousands(static_cast<LONGLONG>(nSize))});
    ++nRows;
  }

  // The closing row and then the total row, whose text sits in the name column alone.
  AddRow(hDialog, {kDashes26, kDashes11, kDashes18});
  const CString strTotal =
      crclist::TotalLine(nRows, static_cast<LPCTSTR>(FormatThousands(static_cast<LONGLONG>(nSum)))).c_str();
  AddRow(hDialog, {strTotal, "", ""});
  WidenFirstColumnFor(hDialog, strTotal);
  ::SetWindowText(hDialog, UiText(bCrc32 ? IDS_CRC32_COMPUTED : IDS_CRC16_COMPUTED));
  FinishDialog(m_pCalcDlg);
  return 0;
}

int CCrcList::CheckList(const CrcListRequest& request, CRunContext&) {
  // Set before hashing so IsAborted reads the check dialog's flag.
  m_nKind = 2;
  MakeCrc16Table();
  const int nCount = request.sources.GetCount();
  for (int i = 0; i < nCount; ++i) {
    const CString strListPath = request.sources.strFolder + request.sources.names[i];
    std::string strText;
    // A list that cannot be read, or exceeds the size cap, is skipped without a dialog.
    if (!ReadWholeFile(strListPath, &strText)) continue;
    const crclist::ListContents list = crclist::ReadCrcList(strText.data(), strText.size());
    // Clamped so the count fits the int the caption expects.
    const int nListed = static_cast<int>(std::min<ULONGLONG>(list.nFileCount, INT_MAX));

    // Each list gets its own dialog, and FinishDialog below waits for it to be closed before the
    // next list starts.
    m_pCheckDlg = StartDialog(IDD_CRC_CHECK, list.nTotalBytes, request.sources.strFolder);
    if (!m_pCheckDlg) return 0;
    const HWND hDialog = m_pCheckDlg->GetDialogWindow();
    // Listed names are relative to the list's own folder, and only names that
    // stay inside it are opened.
    const CString strFolder = FolderOf(strListPath);

    int nGood = 0, nBad = 0, nMissing = 0;
    int nEntry = 0;
    for (const crclist::ListEntry& entry : list.entries) {
      ++nEntry;
      const CString strName = bfwin::NameFromArchive(entry.strName, false).c_str();
      const CString strListed = entry.strChecksum.c_str();
      CString strCaption;
      // Done bytes are the total less the counter, the counter capped at the total: 300 remaining
      // of 1000 gives 70.
      strCaption.Format(IDS_CRC_CHECKING, i + 1, nCount, nEntry, nListed,
                        Percent(m_nTotal - std::min(m_nRemaining.load(), m_nTotal), m_nTotal),
                        static_cast<LPCTSTR>(strName));
      ::SetWindowText(hDialog, strCaption);

      // The dash placeholder fills the computed column when there is nothing to compute.
      const CString strNoChecksum = entry.bCrc32 ? "--------" : "----";
      const bool bInside = crclist::IsNameInsideFolder(static_cast<LPCTSTR>(strName));
      const HANDLE hFile = bInside ? OpenForReading(strFolder + strName) : INVALID_HANDLE_VALUE;
      if (hFile == INVALID_HANDLE_VALUE) {
        AddRow(hDialog, {kMarkMissing, strName, strListed, strNoChecksum,
                         UiText(bInside ? IDS_CRC_ROW_NO_FILE : IDS_CRC_ROW_NAME_OUTSIDE)});
        // The missing file's listed size comes off the counter, so progress still advances past
        // it.
        LowerRemaining(entry.nSize);
        ++nMissing;
        continue;
      }
      uint32_t nValue = 0;
      BOOL bDone;
      if (entry.bCrc32) {
        DWORD nCrc = 0;
        bDone = Crc32OfFile(hFile, &nCrc);
        nValue = nCrc;
      } else {
        WORD nCrc = 0;
        bDone = Crc16OfFile(hFile, &nCrc);
        nValue = nCrc;
      }
      if (!bDone) {
        AbortDialog(m_pCheckDlg);
        ::CloseHandle(hFile);
        return 0;
      }
      const ULONGLONG nLength = FileLength(hFile);
      ::CloseHandle(hFile);
      const CString strComputed = crclist::ChecksumText(nValue, entry.bCrc32).c_str();
      // Only the checksum decides good or bad; the size difference changes only the verdict text
      // of a good row.
      if (nValue == entry.nValue) {
        AddRow(hDialog, {kMarkGood, strName, strListed, strComputed,
                         UiText(nLength == entry.nSize  ? IDS_CRC_ROW_RIGHT
                                : nLength > entry.nSize ? IDS_CRC_ROW_LARGER
                                                        : IDS_CRC_ROW_SMALLER)});
        ++nGood;
      } else {
        AddRow(hDialog, {kMarkBad, strName, strListed, strComputed, UiText(IDS_CRC_ROW_WRONG)});
        ++nBad;
      }
    }

    CString strCounts;
    strCounts.Format(IDS_CRC_COUNTS, nGood, nBad, nMissing);
    // Summary rows have an empty mark, which CrcCheckDlg keeps last and writes under every filter.
    AddRow(hDialog, {"", strCounts});
    if (nBad) AddRow(hDialog, {"", UiText(IDS_CRC_SOME_BROKEN)});
    if (nMissing) AddRow(hDialog, {"", UiText(IDS_CRC_SOME_MISSING)});
    // Example: three entries, three good rows give the all-match line; a list with no entries gets
    // none.
    if (!nBad && !nMissing && nEntry > 0) AddRow(hDialog, {"", UiText(IDS_CRC_ALL_MATCH)});
    // Also holds for a list with no entries, where 0 missing equals 0 entries.
    if (nMissing == nEntry) AddRow(hDialog, {"", UiText(IDS_CRC_NONE_COMPARED)});

    CString strDone;
    strDone.Format(IDS_CRC_CHECKED, i + 1, nCount);
    ::SetWindowText(hDialog, strDone);
    FinishDialog(m_pCheckDlg);
  }
  return 0;
}
