// The sort buttons of the view bar: the file list, or the active pane, put in
// order by name, extension, size or date, or shuffled; every press sorts in the
// direction the button shows and turns the button round.
#include <commctrl.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "panes/Sort.h"

#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "win/text.h"
#include "UiText.h"
#include "resource.h"

namespace {

struct SortButton {
  UINT nId;
  int nAscendingIcon;   // shown while the next press sorts ascending
  int nDescendingIcon;  // ... descending
  UINT nAscending;
  UINT nDescending;
};
const SortButton kSortButtons[4] = {
    {IDC_SORT_NAME, 1, 2, IDS_FILER_SORT_NAME_UP, IDS_FILER_SORT_NAME_DOWN},
    {IDC_SORT_EXT, 3, 4, IDS_FILER_SORT_EXT_UP, IDS_FILER_SORT_EXT_DOWN},
    {IDC_SORT_SIZE, 5, 6, IDS_FILER_SORT_SIZE_UP, IDS_FILER_SORT_SIZE_DOWN},
    {IDC_SORT_DATE, 7, 8, IDS_FILER_SORT_DATE_UP, IDS_FILER_SORT_DATE_DOWN},
};

// What one name sorts by, read once for the whole sort.
struct SortKey {
  bool bNoCp932 = false;  // the text has no CP932 form and sorts after all that have
  std::string text;       // the CP932 form, else the UTF-8 bytes
  ULONGLONG value = 0;    // size or last-write time
};

// Upper-cases the single-byte letters a-z of a CP932 or UTF-8 text, stepping
// over CP932 double-byte characters, whose trail bytes may look like letters.
void UpperSingleByteLetters(std::string& text, bool bCp932) {
  for (size_t i = 0; i < text.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (bCp932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) {
      i++;
      continue;
    }
    if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
  }
}

SortKey TextKey(const CString& strText, bool bIgnoreCase) {
  SortKey key;
  if (!bfwin::Utf8ToCp932(std::string(strText), &key.text)) {
    key.bNoCp932 = true;
    key.text = strText;
  }
  if (bIgnoreCase) UpperSingleByteLetters(key.text, !key.bNoCp932);
  return key;
}

CString ExtensionOf(const CString& strName) {
  const int nDot = strName.ReverseFind('.');
  return nDot < 0 ? CString() : strName.Mid(nDot + 1);
}

ULONGLONG FileValue(const CString& strPath, short nKey) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return 0;
  if (nKey == kSortBySize) return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// <0, 0, >0 as a sorts before, with or after b in ascending order.
int CompareKeys(const SortKey& a, const SortKey& b, short nKey) {
  if (nKey == kSortBySize || nKey == kSortByDate) return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
  if (a.bNoCp932 != b.bNoCp932) return a.bNoCp932 ? 1 : -1;
  return a.text.compare(b.text);
}

void SetStatusPane(CWnd& statusBar, LPCTSTR lpszText) {
  if (statusBar.m_hWnd != NULL) statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>(lpszText));
}

}  // namespace

void SortNames(CString* pNames, int nCount, short nDirection, short nKey, const CAppSettings& s,
               const CString& strFolder) {
  if (nCount < 2) return;
  std::vector<SortKey> keys(static_cast<size_t>(nCount));
  for (int i = 0; i < nCount; i++) {
    switch (nKey) {
      case kSortByName: keys[i] = TextKey(pNames[i], s.m_bNotLs && s.m_bNotLsFile); break;
      case kSortByExt: keys[i] = TextKey(ExtensionOf(pNames[i]), s.m_bNotLs && s.m_bNotLsExt); break;
      default: keys[i].value = FileValue(strFolder + pNames[i], nKey); break;
    }
  }
  // Shell sort with Knuth's gaps over the positions; the keys move with them.
  std::vector<int> order(static_cast<size_t>(nCount));
  for (int i = 0; i < nCount; i++) order[i] = i;
  auto mustFollow = [&](int a, int b) {
    const int c = CompareKeys(keys[a], keys[b], nKey);
    return nDirection == 1 ? c > 0 : c < 0;
  };
  int h = 1;
  while (h <= nCount) h = 3 * h + 1;
  for (h /= 3; h >= 1; h /= 3) {
    for (int i = h; i < nCount; i++) {
      const int t = order[i];
      int j = i - h;
      while (j >= 0 && mustFollow(order[j], t)) {
        order[j + h] = order[j];
        j -= h;
      }
      order[j + h] = t;
    }
  }
  std::vector<CString> sorted(static_cast<size_t>(nCount));
  for (int i = 0; i < nCount; i++) sorted[i] = std::move(pNames[order[i]]);
  for (int i = 0; i < nCount; i++) pNames[i] = std::move(sorted[i]);
}

void ShuffleNames(CString* pNames, int nCount) {
  std::vector<CString> pool(pNames, pNames + nCount);
  ::srand(static_cast<unsigned>(::time(NULL)));
  // The pool gives up a random name at a time; the last one fills its place,
  // which keeps every order equally likely at a cost that stays linear.
  for (int j = 0; j < nCount; j++) {
    const size_t k = static_cast<size_t>(::rand()) % pool.size();
    pNames[j] = std::move(pool[k]);
    pool[k] = std::move(pool.back());
    pool.pop_back();
  }
}

LRESULT CMainFilerDlg::OnSortMessage(short nKey) {
  if (CheckCurrentFolder() != 0) return 0;
  {
    CSingleLock lock(&m_csMeter, TRUE);
    m_bInfoPaneFree = 1;
  }
  ClearViewPane();
  SetStatusPane(m_statusBar, UiTextPtr(IDS_FILER_STATUS_SORTING));
  if (nKey == kSortRandom) {
    Layout().Sort(0, kSortRandom);
    SetStatusPane(m_statusBar, UiTextPtr(IDS_FILER_STATUS_RANDOMIZED));
  } else {
    short* const pDirections[4] = {&m_nSortNameDir, &m_nSortExtDir, &m_nSortSizeDir, &m_nSortDateDir};
    short& nDirection = *pDirections[nKey - 1];
    const SortButton& button = kSortButtons[nKey - 1];
    Layout().Sort(nDirection, nKey);
    const BOOL bWasAscending = nDirection == 1;
    nDirection = bWasAscending ? 2 : 1;
    CShadeButton* pButton = m_viewBar.Button(button.nId);
    if (pButton != NULL && pButton->m_hWnd != NULL && m_imageList.GetSafeHandle() != NULL) {
      m_hSortIcons[nKey - 1] =
          m_imageList.ExtractIcon(bWasAscending ? button.nDescendingIcon : button.nAscendingIcon);
      pButton->SetIcon(m_hSortIcons[nKey - 1]);
    }
    SetStatusPane(m_statusBar, UiTextPtr(bWasAscending ? button.nAscending : button.nDescending));
  }
  m_viewPane.ShowDriveList();
  Layout().ShowSorted();
  return 0;
}

LRESULT CMainFilerDlg::OnSortName(WPARAM, LPARAM) { return OnSortMessage(kSortByName); }
LRESULT CMainFilerDlg::OnSortExt(WPARAM, LPARAM) { return OnSortMessage(kSortByExt); }
LRESULT CMainFilerDlg::OnSortSize(WPARAM, LPARAM) { return OnSortMessage(kSortBySize); }
LRESULT CMainFilerDlg::OnSortDate(WPARAM, LPARAM) { return OnSortMessage(kSortByDate); }
LRESULT CMainFilerDlg::OnSortRandom(WPARAM, LPARAM) { return OnSortMessage(kSortRandom); }

void CMainFilerDlg::ResetSortButtons() {
  const CAppSettings& s = *m_pSettings;
  short* const pDirections[4] = {&m_nSortNameDir, &m_nSortExtDir, &m_nSortSizeDir, &m_nSortDateDir};
  const short nOrders[4] = {s.m_nFileOrder, s.m_nExtOrder, s.m_nSizeOrder, s.m_nModifyOrder};
  for (int i = 0; i < 4; i++) {
    *pDirections[i] = nOrders[i] == 1 ? 1 : 2;
    CShadeButton* pButton = m_viewBar.Button(kSortButtons[i].nId);
    if (pButton == NULL || pButton->m_hWnd == NULL || m_imageList.GetSafeHandle() == NULL) continue;
    // The button owns the icon it shows and lets the one before go.
    m_hSortIcons[i] =
        m_imageList.ExtractIcon(*pDirections[i] == 1 ? kSortButtons[i].nAscendingIcon : kSortButtons[i].nDescendingIcon);
    pButton->SetIcon(m_hSortIcons[i]);
  }
}
