// CTreeCtrl: the framework's class for the tree view control.
#pragma once

#include "mfc/string.h"
#include "mfc/wnd.h"
#include "win/ctl_treeview.h"

// Wraps a tree view control whose only state is the CWnd's m_hWnd: every member turns into a TVM_
// message sent to the window, so each result is whatever the control answers at that moment.
class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
  HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  // Text-only insertion; by default the item becomes the last child of the root, so repeated calls
  // with the defaults build a flat list in call order.
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);
  BOOL DeleteItem(HTREEITEM hItem) { return Send(TVM_DELETEITEM, 0, Param(hItem)) != 0; }
  // The control treats TVI_ROOT in TVM_DELETEITEM as the whole tree, so this removes every item in
  // one message rather than walking the items.
  BOOL DeleteAllItems() { return Send(TVM_DELETEITEM, 0, Param(TVI_ROOT)) != 0; }
  BOOL Expand(HTREEITEM hItem, UINT nCode) { return Send(TVM_EXPAND, nCode, Param(hItem)) != 0; }
  BOOL EnsureVisible(HTREEITEM hItem) { return Send(TVM_ENSUREVISIBLE, 0, Param(hItem)) != 0; }

  UINT GetCount() const { return static_cast<UINT>(Get(TVM_GETCOUNT)); }
  UINT GetVisibleCount() const { return static_cast<UINT>(Get(TVM_GETVISIBLECOUNT)); }
  UINT GetIndent() const { return static_cast<UINT>(Get(TVM_GETINDENT)); }
  void SetIndent(UINT nIndent) { Send(TVM_SETINDENT, nIndent); }

  // nCode picks the relation to hItem (child, sibling, parent, visible neighbour); the result is
  // null when no such item exists, which is what ends a walk over siblings or visible items.
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return reinterpret_cast<HTREEITEM>(Get(TVM_GETNEXTITEM, nCode, Param(hItem)));
  }
  // The root, first-visible, caret and drop-highlight codes describe the control as a whole, so
  // these getters pass a null item.
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  // TRUE when the item has children or says it may have (cChildren).
  BOOL ItemHasChildren(HTREEITEM hItem) const;

  // One message serves three marks: nCode tells whether hItem becomes the selection, the
  // drop-target highlight or the top visible item.
  BOOL Select(HTREEITEM hItem, UINT nCode) { return Send(TVM_SELECTITEM, nCode, Param(hItem)) != 0; }
  BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
  BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
  BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }

  // The caller fills hItem and mask in *pItem; with TVIF_TEXT it must also point pszText at a
  // buffer and give its size in cchTextMax.
  BOOL GetItem(TVITEM* pItem) const { return Get(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)) != 0; }
  BOOL SetItem(TVITEM* pItem) { return Send(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)) != 0; }
  BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
               UINT nStateMask, LPARAM lParam);
  // The label, asked of the parent for an item that leaves it to it.
  CString GetItemText(HTREEITEM hItem) const;
  // These setters go through the long SetItem with a single TVIF_ flag, so the zeros passed for
  // the other fields are ignored by the control.
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) { return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0); }
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(dwData));
  }
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
  }
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    // TVM_GETITEMSTATE takes the item in wParam and the mask in lParam, the reverse of the other
    // item messages here; only the state bits named in nStateMask are asked for.
    return static_cast<UINT>(Get(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask));
  }
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
  }
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const {
    return reinterpret_cast<HTREEITEM>(Get(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
  }

  // Any image list class of the framework's kind (GetSafeHandle, and
  // FromHandle giving the object that holds a handle); gives the one set before.
  template <class ImageList>
  ImageList* SetImageList(ImageList* pImageList, int nImageListType) {
    // A null pImageList sends a null handle, which removes the image list of that type from the
    // control.
    HIMAGELIST hNew = pImageList ? pImageList->GetSafeHandle() : nullptr;
    auto hOld = reinterpret_cast<HIMAGELIST>(Send(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                                                  reinterpret_cast<LPARAM>(hNew)));
    // The previous list comes back through FromHandle, so the caller gets the framework object
    // that holds that handle rather than a raw HIMAGELIST.
    return ImageList::FromHandle(hOld);
  }

private:
  static LPARAM Param(HTREEITEM hItem) { return reinterpret_cast<LPARAM>(hItem); }
  // Get is const and sends straight to m_hWnd because CWnd::SendMessage is not const; Send is the
  // non-const path for messages that change the control.
  LRESULT Get(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(message, wParam, lParam); }
};
