/*
 * Fills and draws an owner-drawn list box whose item data are pointers straight into the caller's
 * CStringList entries, not copies. Each entry starts with a type character ('d' marks a folder),
 * followed by the path. Fill adds every entry and registers extension icons for non-folders.
 * EntryAt reads an item's pointer back, and the text, folder and drawing methods all skip that
 * leading character. Because only pointers are kept, the string list must stay alive and unchanged
 * while the items exist.
 */
#include "ArchiveListBox.h"

#include <cstring>


void CArchiveListBox::Fill(CStringList& entries) {
  SetRedraw(FALSE);
  for (POSITION pos = entries.GetHeadPosition(); pos;) {
    const CString& strEntry = entries.GetNext(pos);
    // Folders always draw with image 1, so only file entries need an extension icon registered.
    if (strEntry[0] != 'd') AddExtensionIcon(strEntry);
    // No LBS_HASSTRINGS: the pointer itself is the item.
    AddString(static_cast<LPCTSTR>(strEntry));
  }
  SetRedraw(TRUE);
  Invalidate();
}

LPCTSTR CArchiveListBox::EntryAt(int nIndex) const {
  // The index is checked against GetCount before GetItemData, and an LB_ERR result also becomes
  // NULL, so callers only have to test for NULL.
  if (nIndex < 0 || nIndex >= GetCount()) return NULL;
  const DWORD_PTR data = GetItemData(nIndex);
  return data == static_cast<DWORD_PTR>(LB_ERR) ? NULL : reinterpret_cast<LPCTSTR>(data);
}

BOOL CArchiveListBox::IsSelectedFolder() { return IsItemFolder(GetCaretIndex()); }

BOOL CArchiveListBox::IsItemFolder(int nIndex) {
  LPCTSTR lpszEntry = EntryAt(nIndex);
  return lpszEntry && lpszEntry[0] == 'd';
}

int CArchiveListBox::GetItemText(int nIndex, LPTSTR lpszBuffer) {
  LPCTSTR lpszEntry = EntryAt(nIndex);
  if (!lpszEntry || !lpszEntry[0]) return -1;
  // Copies the path and its terminator; the buffer must hold strlen + 1 characters. For example,
  // "fdocs/a.txt" copies "docs/a.txt" and returns 10.
  const size_t nLength = strlen(lpszEntry + 1);
  memcpy(lpszBuffer, lpszEntry + 1, nLength + 1);
  return static_cast<int>(nLength);
}

int CArchiveListBox::GetItemText(int nIndex, CString& rString) {
  LPCTSTR lpszEntry = EntryAt(nIndex);
  if (!lpszEntry || !lpszEntry[0]) {
    rString.Empty();
    return -1;
  }
  rString = lpszEntry + 1;
  return rString.GetLength();
}

void CArchiveListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = kItemHeight;
}

void CArchiveListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  LPCTSTR lpszEntry = reinterpret_cast<LPCTSTR>(lpDrawItemStruct->itemData);
  // An itemID below zero means there is no item to draw, for example focus drawn on an empty list.
  if (!lpszEntry || !lpszEntry[0] || static_cast<int>(lpDrawItemStruct->itemID) < 0) return;
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  const CRect rc(lpDrawItemStruct->rcItem);
  const UINT nAction = lpDrawItemStruct->itemAction;
  const BOOL bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  LPCTSTR lpszText = lpszEntry + 1;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  // The text starts 20 pixels in, leaving room for the icon that is drawn at rc.left after the
  // text.
  if (nAction & ODA_DRAWENTIRE) {
    pDC->FillSolidRect(rc, RGB(255, 255, 255));
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->TextOut(rc.left + 20, rc.top + 2, lpszText);
  }
  // A selected item is repainted in the caption color whether the whole item or only its selection
  // is redrawn. A deselected item is repainted white only on a selection change, since a full draw
  // has just done that above.
  if (bSelected && (nAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    pDC->FillSolidRect(rc, ::GetSysColor(COLOR_ACTIVECAPTION));
    pDC->SetTextColor(RGB(255, 255, 255));
    pDC->TextOut(rc.left + 20, rc.top + 2, lpszText);
  } else if (!bSelected && (nAction & ODA_SELECT)) {
    pDC->FillSolidRect(rc, RGB(255, 255, 255));
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->TextOut(rc.left + 20, rc.top + 2, lpszText);
  }
  pDC->SetBkMode(nOldMode);
  if (m_cache.pImages) {
    const int nImage = lpszEntry[0] == 'd' ? 1 : GetExtensionIconIndex(m_cache, lpszEntry);
    m_cache.pImages->Draw(pDC, nImage, CPoint(rc.left, rc.top), ILD_TRANSPARENT);
  }
}
