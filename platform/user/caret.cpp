// The caret, kept per thread as Windows keeps it per message queue. It is
// drawn by inverting its rectangle, so drawing it twice restores the pixels;
// a window timer with a procedure of its own makes it blink without the
// owner's window procedure seeing the timer.

#include "win/caret.h"

#include <atomic>

#include "win/gdi.h"
#include "win/process.h"
#include "win/sysmetrics.h"

namespace {

// Far above the timer ids programs pick, so the owner's timers stay its own.
const UINT_PTR kBlinkTimer = 0xCA7E;

struct Caret {
  HWND hwnd = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int hidden = 0;  // HideCaret calls not yet matched by ShowCaret
  bool on = false;  // inverted on the screen now
};

thread_local Caret t_caret;
std::atomic<UINT> g_blinkTime{530};

void Invert(const Caret& c) {
  HDC hdc = GetDC(c.hwnd);
  if (!hdc) return;
  PatBlt(hdc, c.x, c.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.hwnd, hdc);
}

void TurnOff() {
  if (!t_caret.on) return;
  Invert(t_caret);
  t_caret.on = false;
}

void CALLBACK Blink(HWND hwnd, UINT, UINT_PTR, DWORD) {
  Caret& c = t_caret;
  if (hwnd != c.hwnd || c.hidden > 0) return;
  Invert(c);
  c.on = !c.on;
}

// Shown carets appear at once and start a fresh blink period, so a caret
// that just moved is never found in its off phase.
void TurnOnAndRestartBlink() {
  Caret& c = t_caret;
  if (c.hidden > 0) return;
  if (!c.on) {
    Invert(c);
    c.on = true;
  }
  SetTimer(c.hwnd, kBlinkTimer, g_blinkTime.load(), Blink);
}

bool OwnsCaret(HWND hwnd) { return t_caret.hwnd && (!hwnd || hwnd == t_caret.hwnd); }

}  // namespace

BOOL CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight) {
  if (!IsWindow(hWnd) || GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DestroyCaret();
  Caret& c = t_caret;
  c.hwnd = hWnd;
  c.width = nWidth > 0 ? nWidth : GetSystemMetrics(SM_CXBORDER);
  c.height = nHeight > 0 ? nHeight : GetSystemMetrics(SM_CYBORDER);
  c.hidden = 1;
  c.on = false;
  SetTimer(hWnd, kBlinkTimer, g_blinkTime.load(), Blink);
  return TRUE;
}

BOOL DestroyCaret() {
  if (!t_caret.hwnd) return FALSE;
  TurnOff();
  KillTimer(t_caret.hwnd, kBlinkTimer);
  t_caret = Caret();
  return TRUE;
}

BOOL HideCaret(HWND hWnd) {
  if (!OwnsCaret(hWnd)) return FALSE;
  TurnOff();
  ++t_caret.hidden;
  return TRUE;
}

BOOL ShowCaret(HWND hWnd) {
  if (!OwnsCaret(hWnd) || t_caret.hidden == 0) return FALSE;
  --t_caret.hidden;
  TurnOnAndRestartBlink();
  return TRUE;
}

BOOL SetCaretPos(int X, int Y) {
  if (!t_caret.hwnd) return FALSE;
  if (t_caret.x == X && t_caret.y == Y) return TRUE;
  bool wasOn = t_caret.on;
  TurnOff();
  t_caret.x = X;
  t_caret.y = Y;
  if (wasOn || t_caret.hidden == 0) TurnOnAndRestartBlink();
  return TRUE;
}

BOOL GetCaretPos(LPPOINT lpPoint) {
  if (!lpPoint || !t_caret.hwnd) return FALSE;
  *lpPoint = POINT{t_caret.x, t_caret.y};
  return TRUE;
}

UINT GetCaretBlinkTime() { return g_blinkTime.load(); }

BOOL SetCaretBlinkTime(UINT uMSeconds) {
  g_blinkTime.store(uMSeconds ? uMSeconds : 530);
  return TRUE;
}
