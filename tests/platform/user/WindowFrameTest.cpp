// The drawn frame as a user works it: caption buttons per window style, and
// a window moved by dragging its caption (or whatever answers HTCAPTION).

#include <sys/stat.h>

#include "MessageLog.h"
#include "win/gdi.h"
#include "win/user_input.h"
#include "win/user_surface.h"

using namespace usertest;
using bfwin::InjectKey;
using bfwin::InjectMouseButton;
using bfwin::InjectMouseMove;

namespace {

class WindowFrame : public UserTest {
protected:
  static void Click(POINT pt) {
    InjectMouseButton(VK_LBUTTON, true, pt.x, pt.y);
    InjectMouseButton(VK_LBUTTON, false, pt.x, pt.y);
    Pump();
  }
};

// Centres of the caption buttons of a window at its place on the screen:
// close at the caption's right end, maximize left of it, minimize next.
struct CaptionButtons {
  POINT close, max, min;
};

CaptionButtons ButtonsOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  const int frame = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
  const int bw = GetSystemMetrics(SM_CXSIZE) - 2, y = r.top + frame + 2 + (GetSystemMetrics(SM_CYSIZE) - 4) / 2;
  const int closeX = r.right - frame - 2 - bw / 2;
  return {{closeX, y}, {closeX - bw - 2, y}, {closeX - 2 * bw - 2, y}};
}

int HitAt(HWND hwnd, POINT pt) { return static_cast<int>(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))); }

// A pixel of the window's picture, at a point on the screen.
COLORREF ScreenPixel(HWND hwnd, POINT pt) {
  RECT r;
  GetWindowRect(hwnd, &r);
  HDC dc = GetWindowDC(hwnd);
  COLORREF c = GetPixel(dc, pt.x - r.left, pt.y - r.top);
  ReleaseDC(hwnd, dc);
  return c;
}

struct ButtonCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  int atMin, atMax;  // hit-test answers where the minimize and maximize boxes would be
};

TEST_F(WindowFrame, CaptionButtonsFollowTheWindowStyle) {
  const ButtonCase cases[] = {
      {"overlapped window", WS_OVERLAPPEDWINDOW, 0, HTMINBUTTON, HTMAXBUTTON},
      {"dialog with a minimize box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
       HTMINBUTTON, HTMAXBUTTON},
      {"dialog with close only", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, HTCAPTION, HTCAPTION},
      {"boxes without a system menu", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, HTCAPTION,
       HTCAPTION},
      {"tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOOLWINDOW, HTCAPTION, HTCAPTION},
  };
  const std::string dir = TEST_OUTPUT_DIR;
  mkdir(dir.c_str(), 0755);
  int n = 0;
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = CreateLogged("w", c.style | WS_VISIBLE, 100, 100, 300, 120, nullptr, c.exStyle);
    SetWindowText(w, c.name);
    Pump();
    const CaptionButtons b = ButtonsOf(w);
    EXPECT_EQ(c.atMin, HitAt(w, b.min));
    EXPECT_EQ(c.atMax, HitAt(w, b.max));
    if (!(c.exStyle & WS_EX_TOOLWINDOW)) {
      EXPECT_EQ((c.style & WS_SYSMENU) ? HTCLOSE : HTCAPTION, HitAt(w, b.close));
    }
    // A drawn box shows the button face; where there is none, the caption.
    RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const POINT minFace{b.min.x, b.min.y - 4};
    EXPECT_EQ(c.atMin == HTMINBUTTON, ScreenPixel(w, minFace) == face);
    // Kept for a look after the run.
    EXPECT_TRUE(bfwin::WriteWindowPng(w, (dir + "/frame-buttons-" + std::to_string(++n) + ".png").c_str()));
    DestroyWindow(w);
  }
}

TEST_F(WindowFrame, MinimizeBoxMinimizesAndABoxTheStyleLacksDoesNothing) {
  // The program's main window: a dialog frame that asks for a minimize box only.
  HWND w = CreateLogged("w", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 100,
                        100, 300, 120);
  Pump();
  const CaptionButtons b = ButtonsOf(w);
  Click(b.max);
  EXPECT_FALSE(IsZoomed(w));
  EXPECT_FALSE(IsIconic(w));
  MessageLog::Get().Clear();
  Click(b.min);
  EXPECT_TRUE(IsIconic(w));
  bool commanded = false;
  for (const Logged& m : MessageLog::Get().Take())
    commanded |= m.msg == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_MINIMIZE;
  EXPECT_TRUE(commanded) << "the box acts through WM_SYSCOMMAND, so the window can refuse";
  SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(100, r.left);
}

TEST_F(WindowFrame, MaximizeBoxMaximizesAndRestores) {
  HWND w = CreateLogged("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  Pump();
  Click(ButtonsOf(w).max);
  EXPECT_TRUE(IsZoomed(w));
  Click(ButtonsOf(w).max);
  EXPECT_FALSE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ((RECT{100, 100, 400, 300}).right, r.right);
}

// What the window heard of a move, in order.
std::vector<UINT> MoveMessages() {
  std::vector<UINT> seen;
  for (const Logged& m : MessageLog::Get().Take())
    if (m.msg == WM_NCLBUTTONDOWN || m.msg == WM_SYSCOMMAND || m.msg == WM_ENTERSIZEMOVE || m.msg == WM_MOVING ||
        m.msg == WM_EXITSIZEMOVE)
      if (seen.empty() || seen.back() != m.msg) seen.push_back(m.msg);
  return seen;
}

struct DragCase {
  const char* name;
  DWORD style;
  bool clientIsCaption;  // the window answers HTCAPTION for its client area
  bool escape;           // Escape ends the drag instead of the release
  int dx, dy;            // where the window ends up
};

TEST_F(WindowFrame, DraggingWhatAnswersHtCaptionMovesTheWindow) {
  const DragCase cases[] = {
      {"caption", WS_OVERLAPPEDWINDOW, false, false, 40, 25},
      {"client area answering HTCAPTION", WS_POPUP | WS_BORDER, true, false, -30, 60},
      {"Escape puts it back", WS_OVERLAPPEDWINDOW, false, true, 0, 0},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = CreateLogged("w", c.style | WS_VISIBLE, 200, 150, 300, 200);
    Pump();
    RECT before;
    GetWindowRect(w, &before);
    const POINT grab{before.left + 100, before.top + (c.clientIsCaption ? 100 : 10)};
    const POINT to{grab.x + (c.escape ? 70 : c.dx), grab.y + (c.escape ? 70 : c.dy)};
    // The rest of the drag comes once the window has taken the pointer, as a
    // user's hand does.
    MessageLog::Get().SetReply([&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
      if (hwnd != w) return false;
      if (msg == WM_NCHITTEST && c.clientIsCaption) {
        *result = DefWindowProc(hwnd, msg, 0, lParam) == HTCLIENT ? HTCAPTION : DefWindowProc(hwnd, msg, 0, lParam);
        return true;
      }
      if (msg == WM_ENTERSIZEMOVE) {
        InjectMouseMove((grab.x + to.x) / 2, (grab.y + to.y) / 2);
        InjectMouseMove(to.x, to.y);
        if (c.escape) InjectKey(VK_ESCAPE, true);
        InjectMouseButton(VK_LBUTTON, false, to.x, to.y);
        if (c.escape) InjectKey(VK_ESCAPE, false);
      }
      return false;
    });
    MessageLog::Get().Clear();
    InjectMouseButton(VK_LBUTTON, true, grab.x, grab.y);
    Pump();
    Pump();
    MessageLog::Get().SetReply(nullptr);
    RECT after;
    GetWindowRect(w, &after);
    EXPECT_EQ(before.left + c.dx, after.left);
    EXPECT_EQ(before.top + c.dy, after.top);
    EXPECT_EQ(before.right - before.left, after.right - after.left);
    EXPECT_EQ((std::vector<UINT>{WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE}),
              MoveMessages());
    EXPECT_EQ(nullptr, GetCapture());
    DestroyWindow(w);
  }
}

TEST_F(WindowFrame, MaximizedWindowIsNotDraggedByItsCaption) {
  HWND w = CreateLogged("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  ShowWindow(w, SW_MAXIMIZE);
  Pump();
  RECT before;
  GetWindowRect(w, &before);
  const POINT grab{before.left + 100, before.top + GetSystemMetrics(SM_CYFRAME) + 5};
  InjectMouseButton(VK_LBUTTON, true, grab.x, grab.y);
  InjectMouseMove(grab.x + 50, grab.y + 50);
  InjectMouseButton(VK_LBUTTON, false, grab.x + 50, grab.y + 50);
  Pump();
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
}

TEST_F(WindowFrame, DefaultPlacedWindowsCascadeFromOneStepIn) {
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  HWND first = CreateWindowEx(0, "LogWnd", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                              nullptr, nullptr, nullptr);
  HWND second = CreateWindowEx(0, "LogWnd", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                               nullptr, nullptr, nullptr);
  RECT a, b;
  GetWindowRect(first, &a);
  GetWindowRect(second, &b);
  // Never in the corner, where a window's caption would sit on the screen's edge.
  EXPECT_GE(a.left, step);
  EXPECT_EQ(a.left, a.top);
  EXPECT_EQ(a.left % step, 0);
  EXPECT_EQ(a.left == 8 * step ? step : a.left + step, b.left) << "the next one a caption further";
  EXPECT_EQ(b.left, b.top);
  EXPECT_GT(a.right - a.left, 0);
}

}  // namespace
