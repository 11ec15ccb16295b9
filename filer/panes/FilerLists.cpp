#include "panes/FilerLists.h"

#include <shellapi.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

const int kTextLeft = 20;
const int kTextTop = 2;
const COLORREF kDimFill = RGB(255, 170, 255);
const COLORREF kDimText = RGB(255, 0, 255);

// The one drawing of every filer list: selected items white on the active
// caption's colour, others black on white; a dimmed pane in pink.
void DrawListItem(LPDRAWITEMSTRUCT pDis, LPCTSTR lpszText, CImageList* pIcons, int nImage, int nIconLeft,
                  int nTextLeft, BOOL bDimmed) {
  // An empty item paints nothing, not even its background.
  if (lpszText == NULL || *lpszText == '\0') return;
  // Focus-only actions are skipped here; the folder list draws its focus rectangle itself.
  if (!(pDis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  CDC* pDC = CDC::FromHandle(pDis->hDC);
  const CRect rc(pDis->rcItem);
  const BOOL bSelected = (pDis->itemState & ODS_SELECTED) != 0;
  COLORREF text;
  // Dimming is checked first, so a selected item in a dimmed pane is still pink.
  if (bDimmed) {
    pDC->FillSolidRect(rc, kDimFill);
    text = kDimText;
  } else if (bSelected) {
    pDC->FillSolidRect(rc, ::GetSysColor(COLOR_ACTIVECAPTION));
    text = RGB(255, 255, 255);
  } else {
    pDC->FillSolidRect(rc, RGB(255, 255, 255));
    text = RGB(0, 0, 0);
  }
  // Transparent mode lets the text sit on the rectangle just filled; both DC settings are restored
  // after.
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldText = pDC->SetTextColor(text);
  pDC->TextOut(rc.left + nTextLeft, rc.top + kTextTop, lpszText, lstrlen(lpszText));
  pDC->SetTextColor(oldText);
  pDC->SetBkMode(nOldMode);
  // The icon is drawn after the text, at nIconLeft from the item's left edge and at its top.
  if (pIcons != NULL && pIcons->GetSafeHandle() != NULL)
    pIcons->Draw(pDC, nImage, CPoint(rc.left + nIconLeft, rc.top), ILD_TRANSPARENT);
}

// The item height the design gives, or more when the list's font would not
// fit in it below the 2 pixels above the text: the faces that stand in for
// the Japanese system fonts reach lower, and an underscore must not be cut.
UINT ItemHeight(CWnd* pList, UINT nHeight) {
  // Measured once per font: a listing measures every item it adds.
  static HFONT s_hFont = NULL;
  // Both statics are shared by every list that calls this, so a list with another font measures
  // again.
  static LONG s_nTextHeight = 0;
  // Without a window there is nothing to measure, so the design height stands.
  if (pList->m_hWnd == NULL) return nHeight;
  CFont* pFont = pList->GetFont();
  const HFONT hFont = pFont != NULL ? static_cast<HFONT>(pFont->GetSafeHandle()) : NULL;
  if (hFont != s_hFont || s_nTextHeight == 0) {
    CClientDC dc(pList);
    // With no font set, the DC's default font is measured and a NULL handle is cached.
    CFont* pOld = pFont != NULL ? dc.SelectObject(pFont) : NULL;
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    if (pOld != NULL) dc.SelectObject(pOld);
    s_hFont = hFont;
    s_nTextHeight = tm.tmHeight;
  }
  // Example: a font 15 pixels high gives max(16, 15 + 2) = 17.
  return std::max(nHeight, static_cast<UINT>(s_nTextHeight + kTextTop));
}

}  // namespace

// ---- Icon cache ----

void CIconCacheListBox::SetIconCache(CImageList* pFileTypeIcons, CStringArray* pIconNames,
                                     CStringArray* pRegisteredExts) {
  // The cache is shared and not owned here; until these are set, GetIconIndex returns 0 and
  // AddExtensionIcon does nothing.
  m_fileTypeIcons = pFileTypeIcons;
  m_iconNames = pIconNames;
  m_registeredExts = pRegisteredExts;
}

CString CIconCacheListBox::LowerExtension(LPCTSTR lpszName) {
  // Only the last dot counts: "a.tar.gz" gives ".gz", and "README" gives an empty string.
  const char* pDot = lpszName != NULL ? strrchr(lpszName, '.') : NULL;
  if (pDot == NULL) return CString();
  CString strExt(pDot);
  strExt.MakeLower();
  return strExt;
}

int CIconCacheListBox::GetIconIndex(LPCTSTR lpszName) const {
  if (m_iconNames == NULL) return 0;
  const CString strExt = LowerExtension(lpszName);
  if (strExt.IsEmpty()) return 0;
  // Positions 0 and 1 are the generic file and the folder, so the search starts at 2; it is
  // linear.
  for (INT_PTR i = 2; i < m_iconNames->GetSize(); i++)
    if (m_iconNames->GetAt(i) == strExt) return static_cast<int>(i);
  return 0;
}

void CIconCacheListBox::AddExtensionIcon(LPCTSTR lpszName) {
  if (m_iconNames == NULL || m_registeredExts == NULL || m_fileTypeIcons == NULL) return;
  const CString strExt = LowerExtension(lpszName);
  if (strExt.IsEmpty()) return;
  BOOL bRegistered = FALSE;
  for (INT_PTR i = 2; i < m_registeredExts->GetSize() && !bRegistered; i++)
    bRegistered = m_registeredExts->GetAt(i) == strExt;
  // An unregistered extension never enters the cache, so it keeps image 0 and is checked again on
  // every fill.
  if (!bRegistered) return;
  SHFILEINFO sfi = {};
  ::SHGetFileInfo(strExt, FILE_ATTRIBUTE_NORMAL, &sfi, sizeof sfi, SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON);
  // Position and image number must stay equal: an icon the shell could not
  // give still takes its place, as the generic one.
  m_iconNames->Add(strExt);
  if (sfi.hIcon != NULL) {
    // The image list keeps its own copy of the icon, so the shell's handle is destroyed right
    // after.
    m_fileTypeIcons->Add(sfi.hIcon);
    ::DestroyIcon(sfi.hIcon);
  } else {
    // ExtractIcon makes a new icon from image 0, and it is destroyed once the image list has
    // copied it.
    HICON hGeneric = m_fileTypeIcons->ExtractIcon(0);
    m_fileTypeIcons->Add(hGeneric);
    ::DestroyIcon(hGeneric);
  }
}

void CIconCacheListBox::DrawNameItem(LPDRAWITEMSTRUCT pDis, LPCTSTR lpszText, int nImage, BOOL bDimmed) {
  DrawListItem(pDis, lpszText, m_fileTypeIcons, nImage, 0, kTextLeft, bDimmed);
}

// ---- Folder list ----

void CFolderListBox::GetItemText(int nIndex, CString& strText) const {
  strText.Empty();
  if (nIndex < 0 || nIndex >= GetCount()) return;
  CString strItem;
  GetText(nIndex, strItem);
  // Example: "00002oWindows" gives "Windows"; an item of 6 characters or fewer gives empty text.
  if (strItem.GetLength() > 6) strText = strItem.Mid(6);
}

void CFolderListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
  if (nItem < 0 || nItem >= GetCount()) return;
  CString strItem;
  GetText(nItem, strItem);
  if (strItem.GetLength() <= 6) return;
  // The 5-digit level times 4 pixels; level 2 puts the icon at 11 and the text at 28.
  const int nIndent = 4 * atoi(strItem.Left(5));
  // 'o' marks an open level (image 1); any other character draws the closed folder (image 0).
  const int nImage = strItem[5] == 'o' ? 1 : 0;
  DrawListItem(lpDrawItemStruct, strItem.Mid(6), m_pFolderIcons, nImage, nIndent + 3, nIndent + kTextLeft, FALSE);
  if ((lpDrawItemStruct->itemState & ODS_FOCUS) &&
      (lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_FOCUS)))
    ::DrawFocusRect(lpDrawItemStruct->hDC, &lpDrawItemStruct->rcItem);
}

void CFolderListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = ItemHeight(this, 14);
}

// ---- File list ----

void CIconListBox::GetItemText(int nIndex, CString& strText) const {
  strText.Empty();
  if (nIndex >= 0 && nIndex < GetCount()) GetText(nIndex, strText);
}

void CIconListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CString strName;
  GetItemText(static_cast<int>(lpDrawItemStruct->itemID), strName);
  DrawNameItem(lpDrawItemStruct, strName, GetIconIndex(strName), FALSE);
}

void CIconListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = ItemHeight(this, 16);
}

// ---- Panes ----

void CPaneListBox::SetActive(BOOL bActive) {
  // Activating clears the dimming and deactivating sets it; SetDimmed can change the dimming on
  // its own.
  m_bActive = static_cast<BYTE>(bActive != FALSE);
  m_bDimmed = static_cast<BYTE>(!m_bActive);
  if (m_hWnd != NULL) Invalidate();
}

void CPaneListBox::SetDimmed(BOOL bDimmed) {
  m_bDimmed = static_cast<BYTE>(bDimmed != FALSE);
  if (m_hWnd != NULL) Invalidate();
}

BOOL CPaneListBox::IsItemFolder(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  CString strItem;
  GetText(nIndex, strItem);
  return !strItem.IsEmpty() && strItem[0] == 'd';
}

BOOL CPaneListBox::IsItemParent(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  CString strItem;
  GetText(nIndex, strItem);
  // Only the exact item "d.." is the parent; a folder named ".." with other text is not.
  return strItem == "d..";
}

void CPaneListBox::GetItemName(int nIndex, CString& strName) const {
  strName.Empty();
  if (nIndex < 0 || nIndex >= GetCount()) return;
  CString strItem;
  GetText(nIndex, strItem);
  if (!strItem.IsEmpty()) strName = strItem.Mid(1);
}

void CPaneListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
  if (nItem < 0 || nItem >= GetCount()) return;
  CString strItem;
  GetText(nItem, strItem);
  // An item of one character is only a kind and has no name to draw.
  if (strItem.GetLength() < 2) return;
  const CString strName = strItem.Mid(1);
  // Every folder item, ".." included, gets the folder image; files look up their extension.
  const int nImage = strItem[0] == 'd' ? 1 : GetIconIndex(strName);
  DrawNameItem(lpDrawItemStruct, strName, nImage, m_bDimmed);
}

void CPaneListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = ItemHeight(this, 16);
}
