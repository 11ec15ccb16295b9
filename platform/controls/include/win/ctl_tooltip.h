// The "tooltips_class32" control (created WS_POPUP, owned by the window
// whose tools it serves): a small topmost popup that shows a tool's
// text near the pointer once the pointer has rested on the tool, and hides
// when it leaves, clicks or after a while. The owner relays its mouse
// messages (TTM_RELAYEVENT) or lets the control watch the tool window
// itself (TTF_SUBCLASS).
#pragma once

#include <cstddef>

#include "win/ctl_common.h"

#define TOOLTIPS_CLASS "tooltips_class32"
#define TOOLTIPS_CLASSA TOOLTIPS_CLASS

// Without TTS_ALWAYSTIP a tip shows only while the owner's window is active.
#define TTS_ALWAYSTIP 0x01
// Keeps '&' and tabs; otherwise '&' marks are dropped and a tab ends the text.
#define TTS_NOPREFIX 0x02

// The tool is a window (uId is its handle); otherwise a rectangle of hwnd.
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
// The control watches the tool window's mouse messages itself.
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
// The shown tip lets the mouse through to the window under it.
#define TTF_TRANSPARENT 0x0100

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

typedef struct tagTOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  // The text, or MAKEINTRESOURCE of a string resource of hinst. Nobody
  // asks for LPSTR_TEXTCALLBACK texts here: such a tool shows no tip.
  LPSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
} TTTOOLINFOA, *LPTTTOOLINFOA, TOOLINFOA, *LPTOOLINFOA, TOOLINFO, *LPTOOLINFO, TTTOOLINFO, *LPTTTOOLINFO;

// The sizes of the structure's older forms, which the control accepts.
#define TTTOOLINFOA_V1_SIZE offsetof(TTTOOLINFOA, lParam)
#define TTTOOLINFOA_V2_SIZE offsetof(TTTOOLINFOA, lpReserved)
#define TTTOOLINFO_V1_SIZE TTTOOLINFOA_V1_SIZE

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
// wParam: the size of the TOOLINFO's text buffer (0: 80 characters, the
// classic buffer).
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETCURRENTTOOLA (WM_USER + 15)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
#define TTM_GETTEXT TTM_GETTEXTA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA
#define TTM_GETCURRENTTOOL TTM_GETCURRENTTOOLA

namespace bfwin {

void RegisterToolTipClass();

}  // namespace bfwin
