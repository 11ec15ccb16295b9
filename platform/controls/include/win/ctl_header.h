// The "SysHeader32" control: the column headers of a report list view,
// which the user widens by dragging a divider and clicks to sort.
#pragma once

#include "win/ctl_common.h"

#define WC_HEADER "SysHeader32"
#define WC_HEADERA WC_HEADER

#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HIDDEN 0x0008
// The columns follow the divider while it is dragged (else only at the end).
#define HDS_FULLDRAG 0x0080

typedef struct _HD_ITEMA {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
} HDITEMA, *LPHDITEMA, HDITEM, *LPHDITEM;

#define HDI_WIDTH 0x0001
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_STRING 0x4000

typedef struct _HD_LAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
} HDLAYOUT, *LPHDLAYOUT;

typedef struct _HD_HITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO;

#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA

// Notifications (WM_NOTIFY with NMHEADER). HDN_ITEMCHANGING and
// HDN_BEGINTRACK are refused by a TRUE answer; a TRUE answer to HDN_TRACK
// ends the drag.
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_ITEMCLICK HDN_ITEMCLICKA
#define HDN_DIVIDERDBLCLICK HDN_DIVIDERDBLCLICKA
#define HDN_BEGINTRACK HDN_BEGINTRACKA
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_TRACK HDN_TRACKA

typedef struct tagNMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;  // 0 left, 1 right, 2 middle
  HDITEMA* pitem;
} NMHEADERA, *LPNMHEADERA, NMHEADER, *LPNMHEADER;

inline int Header_GetItemCount(HWND hwnd) { return (int)SendMessage(hwnd, HDM_GETITEMCOUNT, 0, 0); }
inline int Header_InsertItem(HWND hwnd, int i, const HDITEMA* phdi) {
  return (int)SendMessage(hwnd, HDM_INSERTITEM, (WPARAM)i, (LPARAM)phdi);
}
inline BOOL Header_DeleteItem(HWND hwnd, int i) { return (BOOL)SendMessage(hwnd, HDM_DELETEITEM, (WPARAM)i, 0); }
inline BOOL Header_GetItem(HWND hwnd, int i, HDITEMA* phdi) {
  return (BOOL)SendMessage(hwnd, HDM_GETITEM, (WPARAM)i, (LPARAM)phdi);
}
inline BOOL Header_SetItem(HWND hwnd, int i, const HDITEMA* phdi) {
  return (BOOL)SendMessage(hwnd, HDM_SETITEM, (WPARAM)i, (LPARAM)phdi);
}
inline BOOL Header_Layout(HWND hwnd, HDLAYOUT* playout) { return (BOOL)SendMessage(hwnd, HDM_LAYOUT, 0, (LPARAM)playout); }
inline BOOL Header_GetItemRect(HWND hwnd, int i, RECT* prc) {
  return (BOOL)SendMessage(hwnd, HDM_GETITEMRECT, (WPARAM)i, (LPARAM)prc);
}

namespace bfwin {

void RegisterHeaderClass();

}  // namespace bfwin
