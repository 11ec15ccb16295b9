// The caret: one per thread, owned by a window of that thread, blinking by
// inverting its rectangle in the window's client area.
#pragma once

#include "win/user.h"

// Replaces the thread's caret with a solid one of the given size (0 takes
// SM_CXBORDER / SM_CYBORDER); the new caret starts hidden, as on Windows.
// Only solid carets are drawn: any bitmap is taken as solid.
BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
// Hiding counts: the caret shows again after as many ShowCaret calls as
// HideCaret calls. hWnd NULL means whichever window owns the caret; another
// window fails.
BOOL HideCaret(HWND hWnd);
BOOL ShowCaret(HWND hWnd);
// Client coordinates of the owner window.
BOOL SetCaretPos(int X, int Y);
BOOL GetCaretPos(LPPOINT lpPoint);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT uMSeconds);
