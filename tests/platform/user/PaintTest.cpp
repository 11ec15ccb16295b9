// Invalidation and painting: WM_PAINT comes once per invalidation and
// BeginPaint validates; children paint into their top-level window's pixels,
// clipped as their styles ask; the frame is drawn in classic colours.

#include "MessageLog.h"
#include "TestSupport.h"
#include "win/gdi.h"
#include "win/uidraw.h"
#include "win/user_surface.h"

using namespace usertest;
using bfwin::GetWindowSurface;
using bfwin::PixelFromColor;

namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);

class Paint : public UserTest {
protected:
  // Windows named in `colors` fill what they are asked to paint with their colour.
  void PaintWith(std::map<std::string, COLORREF> colors) {
    // The lambda captures the map by value, so the reply still works after PaintWith returns. Any
    // other message, or a window not named in the map, returns false, which leaves it to the log's
    // usual handling.
    MessageLog::Get().SetReply([colors](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
      auto it = colors.find(MessageLog::Get().NameOf(h));
      if (msg != WM_PAINT || it == colors.end()) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      HBRUSH b = CreateSolidBrush(it->second);
      // Only the update rectangle is filled, so pixels outside it keep their earlier colour. Later
      // tests rely on this to tell which part of the surface a paint actually touched.
      FillRect(dc, &ps.rcPaint, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      *r = 0;
      return true;
    });
  }
  // The pixel of a top-level window's surface at window coordinates.
  static COLORREF PixelAt(HWND top, int x, int y) {
    // A child has no surface of its own; it draws into its top-level window's surface. So x and y
    // here count from the top-level window's outer corner, frame included.
    return bfwin::ColorFromPixel(GetWindowSurface(top)->Pixel(x, y));
  }
  static int CountPaints(const std::vector<Logged>& log, const char* wnd) {
    int n = 0;
    // The comparison yields a bool, which adds 0 or 1 to the count.
    for (const Logged& l : log) n += l.wnd == wnd && l.msg == WM_PAINT;
    return n;
  }
};

TEST_F(Paint, FirstPaintOfAFramedWindowDrawsFrameThenBackground) {
  HWND w = CreateLogged("w", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 100, 80);
  // Activation messages are dropped from the log, so the expected sequence is about painting
  // alone.
  MessageLog::Get().Ignore({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS});
  MessageLog::Get().Clear();
  Pump();
  // The frame and erase messages are logged after WM_PAINT because BeginPaint sends them from
  // inside the paint they belong to.
  EXPECT_TRUE(SequenceIs({{"w", WM_PAINT}, {"w", WM_NCPAINT}, {"w", WM_ERASEBKGND}}));
  // With WS_BORDER, pixel (0,0) lies on the one-pixel border, while (50,40) lies in the client
  // area.
  EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), PixelAt(w, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelAt(w, 50, 40));
  (void)w;
}

TEST_F(Paint, InvalidationGivesOnePaintAndBeginPaintValidates) {
  HWND w = CreateLogged("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  Pump();
  RECT part{10, 10, 30, 20};
  RECT seen{};
  BOOL erase = TRUE;
  MessageLog::Get().SetReply([&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    seen = ps.rcPaint;
    erase = ps.fErase;
    // By the time BeginPaint returns, the update region is already empty.
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    EndPaint(h, &ps);
    *r = 0;
    return true;
  });
  MessageLog::Get().Clear();
  InvalidateRect(w, &part, FALSE);
  InvalidateRect(w, &part, FALSE);  // the same area twice is still one paint
  RECT update;
  EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_TRUE(EqualRect(&part, &update));
  Pump();
  // A second pump checks that no further WM_PAINT follows once BeginPaint has validated the
  // region.
  Pump();
  EXPECT_TRUE(SequenceIs({{"w", WM_PAINT}}));
  EXPECT_TRUE(EqualRect(&part, &seen));
  // Both invalidations passed FALSE for erasing, so fErase stays false.
  EXPECT_FALSE(erase);

  // Validated before the queue looks: no paint at all.
  InvalidateRect(w, nullptr, TRUE);
  // Emptying the region before any pump leaves nothing for the queue to report.
  ValidateRect(w, nullptr);
  Pump();
  EXPECT_TRUE(SequenceIs({}));
}

TEST_F(Paint, UpdateWindowPaintsNowAndOnlyWhenNeeded) {
  HWND w = CreateLogged("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  Pump();
  MessageLog::Get().Clear();
  UpdateWindow(w);
  // Nothing is invalid, so UpdateWindow sends no message at all.
  EXPECT_TRUE(SequenceIs({}));
  InvalidateRect(w, nullptr, TRUE);
  // UpdateWindow sends the paint at once, with no pump in between.
  UpdateWindow(w);
  EXPECT_TRUE(SequenceIs({{"w", WM_PAINT}, {"w", WM_ERASEBKGND}}));
}

TEST_F(Paint, EraseNowErasesWithoutPaintingAndLeavesTheRegion) {
  HWND w = CreateLogged("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  Pump();
  BOOL erase = TRUE;
  MessageLog::Get().SetReply([&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    erase = ps.fErase;
    EndPaint(h, &ps);
    *r = 0;
    return true;
  });
  MessageLog::Get().Clear();
  RECT part{5, 5, 20, 10};
  // RDW_ERASENOW erases straight away but does not paint; the update region is left in place for a
  // later WM_PAINT.
  RedrawWindow(w, &part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
  EXPECT_TRUE(SequenceIs({{"w", WM_ERASEBKGND}}));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(SIMPLEREGION, GetUpdateRgn(w, rgn, FALSE));
  RECT box;
  GetRgnBox(rgn, &box);
  EXPECT_TRUE(EqualRect(&part, &box));
  DeleteObject(rgn);
  Pump();
  EXPECT_TRUE(SequenceIs({{"w", WM_PAINT}}));
  // The background was already erased during RedrawWindow, so the later paint reports no erase.
  EXPECT_FALSE(erase);
}

TEST_F(Paint, ProcedureThatNeverBeginsPaintIsNotPaintedForEver) {
  HWND w = CreateLogged("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  Pump();
  MessageLog::Get().SetReply([](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    // WM_PAINT is claimed as handled without BeginPaint, so the region is never validated, yet the
    // two pumps still produce only one paint.
    return msg == WM_PAINT;
  });
  MessageLog::Get().Clear();
  InvalidateRect(w, nullptr, FALSE);
  Pump();
  Pump();
  EXPECT_TRUE(SequenceIs({{"w", WM_PAINT}}));
}

TEST_F(Paint, HiddenWindowsAreNotPaintedUntilShown) {
  // The window is created without WS_VISIBLE and then invalidated. It must not paint until it is
  // shown.
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 100, 80);
  InvalidateRect(w, nullptr, TRUE);
  Pump();
  MessageLog::Get().Clear();
  Pump();
  EXPECT_TRUE(SequenceIs({}));
  // Only the paint messages that follow showing the window are compared.
  MessageLog::Get().Ignore({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
  // SW_SHOWNA shows the window without activating it, which keeps activation messages out of the
  // sequence.
  ShowWindow(w, SW_SHOWNA);
  Pump();
  EXPECT_TRUE(SequenceIs({{"w", WM_PAINT}, {"w", WM_ERASEBKGND}}));
}

TEST_F(Paint, ParentThatClipsChildrenLeavesTheirPixelsAndPaintsAlone) {
  HWND top = CreateLogged("top", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 100, 80);
  CreateLogged("child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, top);
  // The colours are set before the first pump, so the first paint of each window already uses
  // them.
  PaintWith({{"top", kBlue}, {"child", kRed}});
  Pump();
  EXPECT_EQ(kBlue, PixelAt(top, 5, 5));
  EXPECT_EQ(kRed, PixelAt(top, 15, 15));

  MessageLog::Get().Clear();
  InvalidateRect(top, nullptr, FALSE);
  Pump();
  auto log = MessageLog::Get().Take();
  EXPECT_EQ(1, CountPaints(log, "top"));
  // With WS_CLIPCHILDREN the child's area is outside the parent's paint, so the child is not asked
  // to paint and keeps its red.
  EXPECT_EQ(0, CountPaints(log, "child"));
  EXPECT_EQ(kRed, PixelAt(top, 15, 15));
}

TEST_F(Paint, ParentThatDoesNotClipChildrenHasThemPaintedAfterIt) {
  HWND top = CreateLogged("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  CreateLogged("child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, top);
  PaintWith({{"top", kBlue}, {"child", kRed}});
  Pump();
  MessageLog::Get().Ignore({WM_ERASEBKGND, WM_NCPAINT});
  MessageLog::Get().Clear();
  InvalidateRect(top, nullptr, FALSE);
  Pump();
  // Without clipping, the parent's blue covers the child's area, so the child has to paint again
  // after it.
  EXPECT_TRUE(SequenceIs({{"top", WM_PAINT}, {"child", WM_PAINT}}));
  EXPECT_EQ(kRed, PixelAt(top, 15, 15));
  // The child spans x 10 to 40, so x 45 shows only the parent.
  EXPECT_EQ(kBlue, PixelAt(top, 45, 15));
}

// A control redrawing itself at once (UpdateWindow on a state change) while
// its parent still has to paint over it: the parent paints first, so the
// control is not left drawn over; a parent that clips it is not asked.
TEST_F(Paint, ChildUpdatedBeforeItsParentsPendingPaintIsDrawnAfterIt) {
  // The loop runs once with no extra style and once with WS_CLIPCHILDREN, ORed into the top-level
  // window's style.
  for (DWORD clip : {0ul, static_cast<unsigned long>(WS_CLIPCHILDREN)}) {
    HWND top = CreateLogged("top", WS_POPUP | WS_VISIBLE | clip, 0, 0, 100, 80);
    HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, top);
    PaintWith({{"top", kBlue}, {"child", kRed}});
    MessageLog::Get().Ignore({WM_ERASEBKGND, WM_NCPAINT, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS});
    MessageLog::Get().Clear();
    // No pump has run yet, so the parent's first paint is still pending when the child updates.
    UpdateWindow(child);
    if (clip)
      EXPECT_TRUE(SequenceIs({{"child", WM_PAINT}})) << "clipping parent";
    else
      EXPECT_TRUE(SequenceIs({{"top", WM_PAINT}, {"child", WM_PAINT}}));
    Pump();
    EXPECT_EQ(kRed, PixelAt(top, 15, 15)) << clip;
    EXPECT_EQ(kBlue, PixelAt(top, 45, 15)) << clip;
    // Destroying the window lets the second pass create windows under the same names.
    DestroyWindow(top);
  }
}

TEST_F(Paint, SiblingsThatClipSiblingsKeepOutOfHigherOnes) {
  HWND top = CreateLogged("top", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 100, 80);
  // "upper" is created first, so it is above "lower" in z-order.
  CreateLogged("upper", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 10, 10, 30, 30, top);
  // lower spans 20 to 50 and upper spans 10 to 40, so they overlap from 20 to 40.
  HWND lower = CreateLogged("lower", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 20, 20, 30, 30, top);
  PaintWith({{"top", kBlue}, {"upper", kRed}, {"lower", kGreen}});
  Pump();
  // Only the lower sibling repaints; WS_CLIPSIBLINGS keeps its fill out of the overlap with the
  // higher sibling.
  InvalidateRect(lower, nullptr, FALSE);
  Pump();
  EXPECT_EQ(kRed, PixelAt(top, 25, 25));    // overlap: the upper sibling's
  EXPECT_EQ(kGreen, PixelAt(top, 45, 45));  // the lower one's own part
}

TEST_F(Paint, MovingAChildRepaintsWhatItUncovered) {
  HWND top = CreateLogged("top", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 100, 80);
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top);
  PaintWith({{"top", kBlue}, {"child", kRed}});
  Pump();
  // The child moves from 10–30 by 10–30 to 50–70 by 40–60. The old place is uncovered and must be
  // repainted by the parent.
  MoveWindow(child, 50, 40, 20, 20, TRUE);
  Pump();
  EXPECT_EQ(kBlue, PixelAt(top, 15, 15));
  EXPECT_EQ(kRed, PixelAt(top, 55, 45));
}

TEST_F(Paint, ClientDcDrawsAtTheChildsPlaceInTheTopLevelSurface) {
  HWND top = CreateLogged("top", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 100, 80);
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top);
  Pump();
  HDC dc = GetDC(child);
  // Client coordinates of the child, so this 2x2 block lands just inside the child's corner.
  RECT r{0, 0, 2, 2};
  HBRUSH b = CreateSolidBrush(kGreen);
  FillRect(dc, &r, b);
  RECT outside{25, 0, 40, 5};  // beyond the child: clipped away
  FillRect(dc, &outside, b);
  DeleteObject(b);
  ReleaseDC(child, dc);
  EXPECT_EQ(kGreen, PixelAt(top, 11, 11));  // border 1 + child at 10
  // x 36 is 1 + 10 + 25, the first column of the clipped rectangle.
  EXPECT_NE(kGreen, PixelAt(top, 36, 11));
}

TEST_F(Paint, CaptionShowsActivationInClassicColours) {
  HWND a = CreateLogged("a", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 100);
  Pump();
  const int frame = GetSystemMetrics(SM_CXDLGFRAME);
  // A point of the caption bar left of any text.
  const int x = frame + 1, y = frame + 1;
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), PixelAt(a, x, y));
  // Showing b makes it the active window, so a's caption is redrawn in the inactive colour.
  HWND b = CreateLogged("b", WS_POPUP | WS_VISIBLE, 300, 0, 50, 50);
  Pump();
  EXPECT_EQ(GetSysColor(COLOR_INACTIVECAPTION), PixelAt(a, x, y));
  // The close button at the right end of the caption has a face colour
  // inside its two-pixel edges.
  const int bx = 200 - frame - 2 - (GetSystemMetrics(SM_CXSIZE) - 2) + 2;
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), PixelAt(a, bx, frame + 2 + 2));
  (void)b;
}

TEST_F(Paint, WindowPngHoldsTheWindowsPixels) {
  HWND top = CreateLogged("top", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 100, 80);
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, top);
  PaintWith({{"top", kBlue}, {"child", kRed}});
  bftest::TempDir dir;
  std::string whole = dir.PosixPath("top.png"), part = dir.PosixPath("child.png");
  ASSERT_TRUE(bfwin::WriteWindowPng(top, whole.c_str()));  // paints what is pending first
  ASSERT_TRUE(bfwin::WriteWindowPng(child, part.c_str()));
  auto a = bfwin::ReadPng(whole.c_str());
  auto b = bfwin::ReadPng(part.c_str());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(100, a->Width());
  // A child's picture has the child's own size, not the size of its top-level window.
  EXPECT_EQ(30, b->Width());
  EXPECT_EQ(20, b->Height());
  EXPECT_EQ(PixelFromColor(kBlue), a->Pixel(5, 5));
  // Pixel (0,0) of the child's picture is the child's own top-left corner.
  EXPECT_EQ(PixelFromColor(kRed), b->Pixel(0, 0));
}

TEST_F(Paint, PresenterSeesShownWindowsAndChanges) {
  // The serial number changes whenever what is shown changes.
  uint64_t before = bfwin::DisplaySerial();
  HWND a = CreateLogged("a", WS_POPUP | WS_VISIBLE, 10, 20, 50, 40);
  CreateLogged("hidden", WS_POPUP, 0, 0, 10, 10);
  Pump();
  EXPECT_NE(before, bfwin::DisplaySerial());
  auto shown = bfwin::GetShownWindows();
  // The hidden window is not listed, so only a appears.
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(a, shown[0].hwnd);
  // The rectangle is in screen terms: left 10 plus width 50 gives right 60.
  EXPECT_EQ(60, shown[0].rect.right);
  EXPECT_EQ(50, GetWindowSurface(a)->Width());
  MoveWindow(a, 10, 20, 70, 40, TRUE);
  // MoveWindow resizes the surface at once, before any pump.
  EXPECT_EQ(70, GetWindowSurface(a)->Width());
}

}  // namespace
