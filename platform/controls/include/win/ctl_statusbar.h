// The "msctls_statusbar32" control: a strip of parts, each with a line of
// text in a sunken (or raised, or no) border. Without CCS_NORESIZE it takes
// its own height and, without CCS_NOPARENTALIGN, its place along the
// parent's bottom (or top with CCS_TOP) whenever it gets WM_SIZE, as
// parents send it when they change size.
#pragma once

#include "win/user.h"

#define STATUSCLASSNAME "msctls_statusbar32"
#define STATUSCLASSNAMEA STATUSCLASSNAME

#ifndef CCS_TOP
#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_NODIVIDER 0x00000040L
#endif
#define SBARS_SIZEGRIP 0x0100

// wParam: the part (0-255) with one of the kinds below; lParam: the text.
#define SB_SETTEXTA (WM_USER + 1)
// Both give MAKELONG(text length, kind).
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
// wParam parts, lParam int[wParam] of their right edges (-1: to the end).
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
// lParam int[3]: the border widths across and along, and the gap between parts.
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA

#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
// lParam is the owner's value, not text; nobody here draws such parts.
#define SBT_OWNERDRAW 0x1000

namespace bfwin {

void RegisterStatusBarClass();

}  // namespace bfwin
