// The "SysListView32" control: rows of items with sub-item columns under a
// header (report view), selection, sorting and notifications.
#pragma once

#include "win/ctl_common.h"
#include "win/ctl_header.h"
#include "win/ctl_imagelist.h"

// Class name to pass to CreateWindow or use in a dialog template once RegisterListViewClass has
// run.
#define WC_LISTVIEW "SysListView32"
#define WC_LISTVIEWA WC_LISTVIEW

// Styles. Every view type is laid out as rows; only LVS_REPORT has the
// header.
#define LVS_ICON 0x0000
// The view type is the two-bit field under LVS_TYPEMASK, so test it with (style & LVS_TYPEMASK) ==
// LVS_REPORT rather than a bit test; LVS_ICON is 0 and would match nothing. For example, 0x4001
// masks to 0x0001, a report view without a header.
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Extended styles go through LVM_SETEXTENDEDLISTVIEWSTYLE, not the window style, so their bits are
// a separate space from the LVS_ values.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_FULLROWSELECT 0x00000020

// Only the fields whose LVIF_ bit is set in mask are read or filled in; state and stateMask travel
// as a pair, stateMask naming which state bits are meant.
typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
} LVITEMA, *LPLVITEMA, LVITEM, *LPLVITEM;
#define LV_ITEM LVITEM

// Bits for LVITEMA.mask.
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010
#define LVIF_DI_SETITEM 0x1000

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
// These are four-bit fields rather than flags, so a value is shifted into place: 2 in the
// state-image field is 2 << 12 = 0x2000.
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000

typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
} LVCOLUMNA, *LPLVCOLUMNA, LVCOLUMN, *LPLVCOLUMN;
#define LV_COLUMN LVCOLUMN

// Bits for LVCOLUMNA.mask, naming which fields are valid.
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008

// As on Windows, the first column is always left-aligned.
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// fmt & LVCFMT_JUSTIFYMASK gives the alignment; for example, 0x0002 is centred.
#define LVCFMT_JUSTIFYMASK 0x0003

// Sentinel widths for LVM_SETCOLUMNWIDTH instead of a pixel count.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

// Which image list slot LVM_SETIMAGELIST sets; it travels in wParam.
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// Flags for LVM_GETNEXTITEM; they combine, and LVNI_ALL (0) adds no state filter.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200

// flags chooses which fields the search uses: lParam for LVFI_PARAM, psz for LVFI_STRING, with
// LVFI_PARTIAL and LVFI_WRAP as modifiers.
typedef struct tagLVFINDINFOA {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFOA, *LPFINDINFOA, LVFINDINFO;
#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020

// Which rectangle LVM_GETITEMRECT gives; the code rides in in RECT.left.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

// pt is the input point in client coordinates; flags, iItem and iSubItem are filled in by
// LVM_HITTEST and LVM_SUBITEMHITTEST.
typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

// Returns < 0, 0 or > 0 as the item with lParam1 sorts before, with or
// after the one with lParam2.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// List view messages use 0x1000 upward, below the header's 0x1200, so the two sets never collide.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
// Only the ANSI forms exist; the unsuffixed names alias them.
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_FINDITEM LVM_FINDITEMA
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA

// Notifications (WM_NOTIFY). LVN_ITEMCHANGING is refused by a TRUE
// answer; a TRUE answer to LVN_DELETEALLITEMS spares the LVN_DELETEITEM of
// each item; a TRUE answer to NM_RCLICK keeps WM_CONTEXTMENU from coming.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
// The codes count down from LVN_FIRST with unsigned wraparound: with a 32-bit UINT,
// LVN_ITEMCHANGED is 0U - 101U = 0xFFFFFF9B, which is what NMHDR.code holds.
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETDISPINFO LVN_GETDISPINFOA

// The header comes first, so the parent casts lParam to this type only after checking hdr.code.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW, NM_LISTVIEW;

// What NM_CLICK, NM_DBLCLK and NM_RCLICK carry.
typedef struct tagNMITEMACTIVATE {
  // The fields up to lParam match NMLISTVIEW in order, so the same handler code can read them;
  // uKeyFlags is extra.
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;
// Modifier keys held during the click, ORed into uKeyFlags; for example, Ctrl+Shift gives 0x0006.
#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

// LVN_GETDISPINFO: the parent fills in what item.mask asks for; with
// LVIF_DI_SETITEM set in the answer the control keeps it.
typedef struct tagLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA, NMLVDISPINFO, LV_DISPINFO;

typedef struct tagLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN, LV_KEYDOWN;

// Each wrapper sends one message to the control and casts the result; none checks that hwnd is a
// list view.
inline int ListView_GetItemCount(HWND hwnd) { return (int)SendMessage(hwnd, LVM_GETITEMCOUNT, 0, 0); }
inline BOOL ListView_GetItem(HWND hwnd, LVITEMA* pitem) { return (BOOL)SendMessage(hwnd, LVM_GETITEM, 0, (LPARAM)pitem); }
inline BOOL ListView_SetItem(HWND hwnd, const LVITEMA* pitem) {
  return (BOOL)SendMessage(hwnd, LVM_SETITEM, 0, (LPARAM)pitem);
}
inline int ListView_InsertItem(HWND hwnd, const LVITEMA* pitem) {
  return (int)SendMessage(hwnd, LVM_INSERTITEM, 0, (LPARAM)pitem);
}
inline BOOL ListView_DeleteItem(HWND hwnd, int i) { return (BOOL)SendMessage(hwnd, LVM_DELETEITEM, (WPARAM)i, 0); }
inline BOOL ListView_DeleteAllItems(HWND hwnd) { return (BOOL)SendMessage(hwnd, LVM_DELETEALLITEMS, 0, 0); }
// flags goes in the low word of lParam, so only 16 bits of it are carried; every LVNI_ value fits.
inline int ListView_GetNextItem(HWND hwnd, int i, UINT flags) {
  return (int)SendMessage(hwnd, LVM_GETNEXTITEM, (WPARAM)i, MAKELPARAM(flags, 0));
}
inline UINT ListView_GetSelectedCount(HWND hwnd) { return (UINT)SendMessage(hwnd, LVM_GETSELECTEDCOUNT, 0, 0); }
inline int ListView_InsertColumn(HWND hwnd, int iCol, const LVCOLUMNA* pcol) {
  return (int)SendMessage(hwnd, LVM_INSERTCOLUMN, (WPARAM)iCol, (LPARAM)pcol);
}
// Only the low 16 bits carry cx: LVSCW_AUTOSIZE (-1) arrives as 0x0000FFFF, so it is told apart
// only by reading the low word as a signed short.
inline BOOL ListView_SetColumnWidth(HWND hwnd, int iCol, int cx) {
  return (BOOL)SendMessage(hwnd, LVM_SETCOLUMNWIDTH, (WPARAM)iCol, MAKELPARAM(cx, 0));
}
inline int ListView_GetColumnWidth(HWND hwnd, int iCol) {
  return (int)SendMessage(hwnd, LVM_GETCOLUMNWIDTH, (WPARAM)iCol, 0);
}
inline int ListView_GetStringWidth(HWND hwnd, LPCSTR psz) {
  return (int)SendMessage(hwnd, LVM_GETSTRINGWIDTH, 0, (LPARAM)psz);
}
inline DWORD ListView_SetExtendedListViewStyle(HWND hwnd, DWORD ex) {
  return (DWORD)SendMessage(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)ex);
}
// Note the order: the slot index goes in wParam and the list in lParam.
inline HIMAGELIST ListView_SetImageList(HWND hwnd, HIMAGELIST himl, int iImageList) {
  return (HIMAGELIST)SendMessage(hwnd, LVM_SETIMAGELIST, (WPARAM)iImageList, (LPARAM)himl);
}
inline HWND ListView_GetHeader(HWND hwnd) { return (HWND)SendMessage(hwnd, LVM_GETHEADER, 0, 0); }
inline int ListView_GetTopIndex(HWND hwnd) { return (int)SendMessage(hwnd, LVM_GETTOPINDEX, 0, 0); }
inline int ListView_GetCountPerPage(HWND hwnd) { return (int)SendMessage(hwnd, LVM_GETCOUNTPERPAGE, 0, 0); }
inline BOOL ListView_EnsureVisible(HWND hwnd, int i, BOOL fPartialOK) {
  return (BOOL)SendMessage(hwnd, LVM_ENSUREVISIBLE, (WPARAM)i, MAKELPARAM(fPartialOK, 0));
}
inline BOOL ListView_Scroll(HWND hwnd, int dx, int dy) {
  return (BOOL)SendMessage(hwnd, LVM_SCROLL, (WPARAM)dx, (LPARAM)dy);
}
inline int ListView_HitTest(HWND hwnd, LVHITTESTINFO* pinfo) {
  return (int)SendMessage(hwnd, LVM_HITTEST, 0, (LPARAM)pinfo);
}
inline int ListView_SubItemHitTest(HWND hwnd, LVHITTESTINFO* pinfo) {
  return (int)SendMessage(hwnd, LVM_SUBITEMHITTEST, 0, (LPARAM)pinfo);
}
// The arguments are swapped on the wire: lParamSort goes in wParam and the compare function in
// lParam; lParamSort reaches each comparison as its third argument.
inline BOOL ListView_SortItems(HWND hwnd, PFNLVCOMPARE pfnCompare, LPARAM lParamSort) {
  return (BOOL)SendMessage(hwnd, LVM_SORTITEMS, (WPARAM)lParamSort, (LPARAM)pfnCompare);
}
// The zeroed item carries the new bits in state and the bits to touch in stateMask; for example,
// data 0 with mask LVIS_SELECTED deselects item i and leaves its focus alone. The item index goes
// in wParam, and the result is not returned.
inline void ListView_SetItemState(HWND hwnd, int i, UINT data, UINT mask) {
  LVITEMA lvi = {};
  lvi.stateMask = mask;
  lvi.state = data;
  SendMessage(hwnd, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&lvi);
}
inline UINT ListView_GetItemState(HWND hwnd, int i, UINT mask) {
  return (UINT)SendMessage(hwnd, LVM_GETITEMSTATE, (WPARAM)i, (LPARAM)mask);
}
// The const is cast away only to fit pszText; the row goes in wParam while lvi.iItem stays 0.
inline void ListView_SetItemText(HWND hwnd, int i, int iSubItem, LPCSTR text) {
  LVITEMA lvi = {};
  lvi.iSubItem = iSubItem;
  lvi.pszText = (LPSTR)text;
  SendMessage(hwnd, LVM_SETITEMTEXT, (WPARAM)i, (LPARAM)&lvi);
}
// cchTextMax is the size of the text buffer; the message's result is dropped, so the caller cannot
// tell from here how much was copied.
inline void ListView_GetItemText(HWND hwnd, int i, int iSubItem, LPSTR text, int cchTextMax) {
  LVITEMA lvi = {};
  lvi.iSubItem = iSubItem;
  lvi.cchTextMax = cchTextMax;
  lvi.pszText = text;
  SendMessage(hwnd, LVM_GETITEMTEXT, (WPARAM)i, (LPARAM)&lvi);
}
// code: LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS.
inline BOOL ListView_GetItemRect(HWND hwnd, int i, RECT* prc, int code) {
  // The message has no room for code, so it goes into prc->left before sending: LVIR_LABEL sets
  // left to 2, and the control overwrites the rectangle with the answer. A null prc returns FALSE
  // without sending anything.
  if (!prc) return FALSE;
  prc->left = code;
  return (BOOL)SendMessage(hwnd, LVM_GETITEMRECT, (WPARAM)i, (LPARAM)prc);
}

namespace bfwin {

// Registers "SysListView32" (and the header it uses).
void RegisterListViewClass();

}  // namespace bfwin
