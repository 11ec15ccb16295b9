// The "msctls_trackbar32" control: a thumb on a channel that the user drags
// or moves with keys and clicks, telling the parent through WM_HSCROLL (or
// WM_VSCROLL for TBS_VERT) with the TB_* requests below.
#pragma once

#include "win/user.h"

#define TRACKBAR_CLASS "msctls_trackbar32"
#define TRACKBAR_CLASSA TRACKBAR_CLASS

#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
// wParam: redraw; lParam: the position, kept within the range.
#define TBM_SETPOS (WM_USER + 5)
// wParam: redraw; lParam: MAKELONG(minimum, maximum).
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
// With TBS_AUTOTICKS, a tick every wParam positions.
#define TBM_SETTICFREQ (WM_USER + 20)
// Both give the previous size; the page is a fifth of the range until set.
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
// Client rectangles of the thumb and of the channel it moves on.
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)

// The requests (LOWORD of wParam); the position is in HIWORD for
// TB_THUMBTRACK and TB_THUMBPOSITION.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

namespace bfwin {

void RegisterTrackBarClass();

}  // namespace bfwin
