// CListCtrl: the framework's class for the list view control.
#pragma once

#include "mfc/string.h"
#include "mfc/wnd.h"
#include "win/ctl_listview.h"

class CImageList;

// The inline members forward a list view message to m_hWnd, so the control must be created before
// they are called.
class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // wParam 0 is the mask, which lets the new value replace every extended style; the result is the
  // previous set of styles.
  DWORD SetExtendedStyle(DWORD dwNewStyle) {
    return static_cast<DWORD>(Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle)));
  }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(Get(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                   int nSubItem = -1);
  BOOL DeleteColumn(int nCol) { return Send(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol)) != 0; }
  int GetColumnWidth(int nCol) const { return static_cast<int>(Get(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol))); }

  // The ANSI message matches CString's byte text; the result is the new item's index, or -1 on
  // failure.
  int InsertItem(const LVITEM* pItem) { return static_cast<int>(Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  CString GetItemText(int nItem, int nSubItem) const;
  // The mask, iItem and iSubItem of *pItem choose what is read; the control fills in the rest of
  // the structure in place.
  BOOL GetItem(LVITEM* pItem) const { return Get(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem)) != 0; }
  BOOL SetItem(const LVITEM* pItem) { return Send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem)) != 0; }
  BOOL DeleteItem(int nItem) { return Send(LVM_DELETEITEM, static_cast<WPARAM>(nItem)) != 0; }
  BOOL DeleteAllItems() { return Send(LVM_DELETEALLITEMS) != 0; }
  int GetItemCount() const { return static_cast<int>(Get(LVM_GETITEMCOUNT)); }
  // Room for nItems rows before they are inserted.
  void SetItemCount(int nItems) { Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(nItems)); }
  UINT GetSelectedCount() const { return static_cast<UINT>(Get(LVM_GETSELECTEDCOUNT)); }
  // The flags travel in the low word of lParam; nItem -1 searches from the first item, and -1
  // comes back when no item matches.
  int GetNextItem(int nItem, int nFlags) const {
    return static_cast<int>(Get(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), MAKELPARAM(nFlags, 0)));
  }
  // Only the bits in nMask are returned; for example, LVIS_SELECTED tells whether nItem is
  // selected.
  UINT GetItemState(int nItem, UINT nMask) const {
    return static_cast<UINT>(Get(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nMask)));
  }
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  BOOL EnsureVisible(int nItem, BOOL bPartialOK) {
    return Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK) != 0;
  }
  int GetTopIndex() const { return static_cast<int>(Get(LVM_GETTOPINDEX)); }

  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  CImageList* GetImageList(int nImageListType) const;

private:
  // Get sends through the raw handle so that const members can query the control; Send goes
  // through CWnd::SendMessage.
  LRESULT Get(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(message, wParam, lParam); }
};
