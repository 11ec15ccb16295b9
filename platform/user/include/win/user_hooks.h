// Entry points of the window manager for the rest of platform/: the MFC
// layer's creation hook, the menu bar and window scroll bars that live in
// the frame, and running code on a window's own thread. Internal to
// platform/; program code never sees these.
#pragma once

#include <functional>

#include "win/user.h"

namespace bfwin {

// Called on the creating thread for each window it creates, after the
// handle exists and before any message reaches the window (WM_GETMINMAXINFO,
// WM_NCCREATE), as a WH_CBT hook's HCBT_CREATEWND is on Windows: the MFC
// layer attaches its CWnd and subclasses here. The hook stays set on that
// thread until replaced; returns the previous one.
struct CreateHook {
  void (*fn)(HWND hwnd, CREATESTRUCT* cs, void* data) = nullptr;
  void* data = nullptr;
};
CreateHook SetThreadCreateHook(CreateHook hook);

// The parts of the frame that other modules own. Each may be null; the frame
// then reserves the space and draws the area flat. Rectangles are in window
// coordinates (the window DC's), points in screen coordinates.
struct NonClientHandlers {
  // Height of a top-level window's menu bar for `menu` (the GWLP_ID of a
  // top-level window); 0 or null for GetSystemMetrics(SM_CYMENU).
  int (*menuBarHeight)(HWND hwnd, HMENU menu, int width) = nullptr;
  void (*paintMenuBar)(HWND hwnd, HDC windowDC, const RECT& bar) = nullptr;
  // WM_SYSCOMMAND SC_MOUSEMENU (a click in the bar, lParam the point) and
  // SC_KEYMENU (Alt or F10; lParam the character of Alt+character, or 0).
  void (*menuCommand)(HWND hwnd, WPARAM command, LPARAM lParam) = nullptr;
  // Window scroll bars (WS_VSCROLL / WS_HSCROLL). bar is SB_HORZ (0) or SB_VERT (1).
  void (*paintScrollBar)(HWND hwnd, HDC windowDC, int bar, const RECT& rc) = nullptr;
  // WM_SYSCOMMAND SC_VSCROLL / SC_HSCROLL: a press on the bar at `pt`.
  void (*trackScrollBar)(HWND hwnd, int bar, POINT pt) = nullptr;
};
void SetNonClientHandlers(const NonClientHandlers& handlers);

// Runs fn on the thread that owns hwnd and returns its result: directly on
// that thread, else through its queue (like a sent message, handled while it
// waits for messages) while the caller handles messages sent to it. 0 with
// ERROR_INVALID_WINDOW_HANDLE when the window or its thread goes first.
LRESULT RunOnWindowThread(HWND hwnd, std::function<LRESULT()> fn);

}  // namespace bfwin
