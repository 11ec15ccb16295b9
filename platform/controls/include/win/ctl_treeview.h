// The "SysTreeView32" control: a hierarchy of items, each with a label, an
// image and a program value, shown as an indented outline with dotted
// lines and +/- buttons. Items are expanded and collapsed by the program
// or the user; the parent is asked before a change of selection or
// expansion (TVN_SELCHANGING, TVN_ITEMEXPANDING, either may refuse) and
// told after, and supplies labels, images and child counts on demand for
// items that carry callback markers (TVN_GETDISPINFO).
//
// Text is UTF-8. An HTREEITEM stays valid until its item is deleted;
// messages naming a deleted item fail instead of touching freed memory.
#pragma once

#include "win/ctl_common.h"
#include "win/ctl_imagelist.h"

#define WC_TREEVIEW "SysTreeView32"
#define WC_TREEVIEWA WC_TREEVIEW

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_NOTOOLTIPS 0x0080
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
// Among its siblings by label, ignoring case.
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
// In a TVN_GETDISPINFO answer: keep what was given, ask no more.
#define TVIF_DI_SETITEM 0x1000

#define TVIS_FOCUSED 0x0001
#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_OVERLAYMASK 0x0F00
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

// cChildren: the parent says whether the item has children when asked.
#define I_CHILDRENCALLBACK (-1)

typedef struct tagTVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
} TVITEMA, *LPTVITEMA, TVITEM, *LPTVITEM, TV_ITEM;

typedef struct tagTVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMA item;
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA, TVINSERTSTRUCT, *LPTVINSERTSTRUCT, TV_INSERTSTRUCT;

typedef struct tagTVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

// TVM_EXPAND actions. TVE_COLLAPSE | TVE_COLLAPSERESET also deletes the
// children, so that the next expansion asks the parent again.
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
#define TVE_COLLAPSERESET 0x8000

// TVM_GETNEXTITEM / TVM_SELECTITEM codes.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVSIL_NORMAL 0

#define TVM_FIRST 0x1100
// Gives the new item, NULL when the parent or the place is not an item.
#define TVM_INSERTITEMA (TVM_FIRST + 0)
// TVI_ROOT or NULL deletes every item.
#define TVM_DELETEITEM (TVM_FIRST + 1)
// wParam: TVE_*, lParam: the item. TRUE when the item ends in the asked
// state (already being there counts); FALSE when refused or not possible.
#define TVM_EXPAND (TVM_FIRST + 2)
// wParam TRUE: the label only; lParam: a RECT whose first bytes hold the
// HTREEITEM. FALSE for an item inside a collapsed branch.
#define TVM_GETITEMRECT (TVM_FIRST + 4)
#define TVM_GETCOUNT (TVM_FIRST + 5)
#define TVM_GETINDENT (TVM_FIRST + 6)
#define TVM_SETINDENT (TVM_FIRST + 7)
#define TVM_GETIMAGELIST (TVM_FIRST + 8)
#define TVM_SETIMAGELIST (TVM_FIRST + 9)
#define TVM_GETNEXTITEM (TVM_FIRST + 10)
// wParam: TVGN_CARET, TVGN_FIRSTVISIBLE or TVGN_DROPHILITE.
#define TVM_SELECTITEM (TVM_FIRST + 11)
#define TVM_GETITEMA (TVM_FIRST + 12)
#define TVM_SETITEMA (TVM_FIRST + 13)
// Full rows the window shows.
#define TVM_GETVISIBLECOUNT (TVM_FIRST + 16)
#define TVM_HITTEST (TVM_FIRST + 17)
// Expands the item's ancestors and scrolls it into view.
#define TVM_ENSUREVISIBLE (TVM_FIRST + 20)
#define TVM_GETITEMHEIGHT (TVM_FIRST + 28)
#define TVM_GETITEMSTATE (TVM_FIRST + 39)
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEM TVM_SETITEMA

#define TVN_FIRST (0U - 400U)
#define TVN_LAST (0U - 499U)
// A non-zero answer keeps the selection.
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
// A non-zero answer keeps the item as it is.
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
// Sent for each item, children before their parent; itemOld names it.
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_GETDISPINFO TVN_GETDISPINFOA
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_DELETEITEM TVN_DELETEITEMA

// NMTREEVIEW's action for selection changes.
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

typedef struct tagNMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA, NMTREEVIEW, *LPNMTREEVIEW, NM_TREEVIEW;

typedef struct tagTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
} NMTVDISPINFOA, *LPNMTVDISPINFOA, NMTVDISPINFO, *LPNMTVDISPINFO, TV_DISPINFO;

typedef struct tagNMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;

namespace bfwin {

void RegisterTreeViewClass();

}  // namespace bfwin
