/*
 * CTreeCtrl wraps a tree-view common control. Create makes a WC_TREEVIEW window through
 * CWnd::Create. The convenience overloads fill a TVINSERTSTRUCT or TVITEM and pass it to the
 * single-struct calls (InsertItem, GetItem, SetItem), which send the control's messages. Each
 * getter sets only the mask bit for the field it reads and returns a fallback value when GetItem
 * fails.
 */
#include <cstring>

#include "afxcmn.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // CWnd::Create adds WS_CHILD, so the tree is always created as a child of pParentWnd.
  return CWnd::Create(WC_TREEVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
  return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  // Zero-initialised, so every field that nMask does not name is zero.
  TVINSERTSTRUCT tvis{};
  tvis.hParent = hParent;
  tvis.hInsertAfter = hInsertAfter;
  tvis.item.mask = nMask;
  tvis.item.pszText = const_cast<LPSTR>(lpszItem);
  tvis.item.iImage = nImage;
  tvis.item.iSelectedImage = nSelectedImage;
  tvis.item.state = nState;
  tvis.item.stateMask = nStateMask;
  tvis.item.lParam = lParam;
  return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  // Only TVIF_TEXT is set, so the zero image, state and lParam values passed along are ignored by
  // the control.
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                    hInsertAfter);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  TVITEM item{};
  item.mask = TVIF_CHILDREN;
  item.hItem = hItem;
  // Only zero counts as no children, so any nonzero cChildren value reports children.
  return GetItem(&item) && item.cChildren != 0;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  TVITEM item{};
  item.hItem = hItem;
  item.mask = nMask;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.iSelectedImage = nSelectedImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SetItem(&item);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  // A label that fills the buffer may have been cut: read it again in a larger one.
  CString text;
  // The loop stops once the text is shorter than size - 1. Example: a 300-character label read at
  // 256 comes back as 255 characters, which equals size - 1, so it is read again at 512 and
  // returns 300. At 65536 the loop stops even if the text is still cut.
  for (int size = 256;; size *= 2) {
    TVITEM item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = text.GetBuffer(size);
    item.cchTextMax = size;
    // Pre-terminated, so a failed GetItem leaves ReleaseBuffer an empty string to measure.
    item.pszText[0] = '\0';
    BOOL ok = GetItem(&item);
    text.ReleaseBuffer();
    if (!ok || text.GetLength() < size - 1 || size >= 65536) break;
  }
  return text;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEM item{};
  item.mask = TVIF_PARAM;
  item.hItem = hItem;
  // A failed lookup and item data of 0 both return 0.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEM item{};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = hItem;
  // The outputs are left untouched when the lookup fails.
  if (!GetItem(&item)) return FALSE;
  nImage = item.iImage;
  nSelectedImage = item.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  if (!lpRect) return FALSE;
  // memcpy writes the handle's bytes into the start of the RECT without type punning. A nonzero
  // bTextOnly limits the rectangle to the label.
  std::memcpy(lpRect, &hItem, sizeof hItem);  // the item goes in, the rectangle comes out
  return Get(TVM_GETITEMRECT, static_cast<WPARAM>(bTextOnly), reinterpret_cast<LPARAM>(lpRect)) != 0;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO hti{};
  hti.pt = pt;
  HTREEITEM hItem = HitTest(&hti);
  // pFlags is optional; when given, it receives where on the item the point fell.
  if (pFlags) *pFlags = hti.flags;
  return hItem;
}
