// The "msctls_updown32" control: a pair of arrow buttons that step a
// position within a range, usually beside a "buddy" edit that shows the
// position as a number (UDS_SETBUDDYINT).
#pragma once

#include "win/ctl_common.h"

#define UPDOWN_CLASS "msctls_updown32"
#define UPDOWN_CLASSA UPDOWN_CLASS

#define UD_MAXVAL 0x7fff
#define UD_MINVAL (-UD_MAXVAL)

// Stepping past an end starts again at the other end.
#define UDS_WRAP 0x0001
// The buddy's text is the position, written on every change and read back
// before each step (so typing counts).
#define UDS_SETBUDDYINT 0x0002
// The control moves beside its buddy, which gives up that room.
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
// The buddy is the window just before the control in z-order (the control
// made before it in a dialog).
#define UDS_AUTOBUDDY 0x0010
// The up and down arrow keys step while the buddy has the focus.
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100

typedef struct _UDACCEL {
  UINT nSec;
  UINT nInc;
} UDACCEL, *LPUDACCEL;

// UDM_SETRANGE: lParam MAKELONG(upper, lower). The "up" arrow moves toward
// the upper value, which may be the smaller one (the default range is
// lower 100, upper 0, as on Windows).
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
// Both give the previous position.
#define UDM_SETPOS (WM_USER + 103)
// LOWORD the position; HIWORD non-zero when the buddy's text is no number
// within the range (the position is then the last good one).
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
// wParam entries of lParam (UDACCEL*): after nSec seconds held, steps of nInc.
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
// 10 or 16 (the buddy shows "0x" and four or more hex digits).
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
// wParam lower, lParam upper.
#define UDM_SETRANGE32 (WM_USER + 111)
// wParam int* lower, lParam int* upper.
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
// lParam: BOOL* set to TRUE when the buddy's text was not usable.
#define UDM_GETPOS32 (WM_USER + 114)

#define UDN_FIRST (0U - 721U)
#define UDN_LAST (0U - 729U)
// Before each step, to the parent: a non-zero answer refuses it; the parent
// may change iDelta.
#define UDN_DELTAPOS (UDN_FIRST - 1)

typedef struct _NM_UPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
} NMUPDOWN, *LPNMUPDOWN, NM_UPDOWN, *LPNM_UPDOWN;

namespace bfwin {

void RegisterUpDownClass();

}  // namespace bfwin
