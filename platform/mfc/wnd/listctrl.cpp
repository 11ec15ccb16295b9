/*
 * Wraps the list-view control: each method fills an LVCOLUMN or LVITEM on the stack, sends the
 * matching ANSI message and turns the reply into its result. Image lists come back through
 * CImageList::FromHandle, so they are permanent wrappers when attached and temporary ones
 * otherwise.
 */
#include "afxcmn.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN column = {};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.fmt = nFormat;
  column.pszText = const_cast<LPSTR>(lpszColumnHeading);
  // A value of -1 keeps the control's default, because the width and sub-item fields are only read
  // when the mask names them.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return static_cast<int>(Send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column)));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  LVITEM item = {};
  item.mask = LVIF_TEXT;
  item.iItem = nItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  return InsertItem(&item);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  LVITEM item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = nItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  LVITEM item = {};
  // LVM_SETITEMTEXT reads only iSubItem and pszText, and the item index travels in wParam, so no
  // mask is set.
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return Send(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)) != 0;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // The control copies at most the buffer's size; grow until the text fits.
  for (int nSize = 256;; nSize *= 2) {
    CString strText;
    LVITEM item = {};
    item.iSubItem = nSubItem;
    item.cchTextMax = nSize;
    item.pszText = strText.GetBuffer(nSize);
    const int nLength =
        static_cast<int>(Get(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    strText.ReleaseBuffer(nLength);
    // The returned length leaves out the terminator, so nSize - 1 may mean the text was cut. For
    // example, 300 characters give 255 with a 256 buffer, then 300 with 512, and that result is
    // returned.
    if (nLength < nSize - 1) return strText;
  }
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM item = {};
  item.state = nState;
  // Only the state bits named in nMask change; the others keep their values.
  item.stateMask = nMask;
  return Send(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)) != 0;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  HIMAGELIST hNew = pImageList ? pImageList->GetSafeHandle() : nullptr;
  auto hOld = reinterpret_cast<HIMAGELIST>(
      Send(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(hNew)));
  // The previous list may come back as a temporary wrapper that the caller does not own.
  return CImageList::FromHandle(hOld);
}

CImageList* CListCtrl::GetImageList(int nImageListType) const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Get(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType))));
}
