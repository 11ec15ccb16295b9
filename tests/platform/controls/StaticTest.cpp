// Statics: clicks with and without SS_NOTIFY, images and the sizes they
// give, shapes and lines in the 3-D colours, owner drawing, colours from
// the parent.

#include "ControlTest.h"

using namespace ctltest;

namespace {

// Fixture for the static tests; it adds nothing to ControlTest, so each test builds its statics
// with Make on the shared parent and reads back Notifications and PixelOf.
class Static : public ControlTest {};

// Fills a screen-compatible bitmap with one colour through a memory DC. The old object is selected
// back before DeleteDC, so the returned bitmap is not held by any DC and the caller can hand it to
// a control. The caller deletes it.
HBITMAP SolidBitmap(int cx, int cy, COLORREF color) {
  HDC screen = GetDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(screen, cx, cy);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bm);
  RECT rc{0, 0, cx, cy};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(mem, &rc, brush);
  DeleteObject(brush);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bm;
}

// Builds a square icon of one colour. CreateIconIndirect copies both bitmaps, which is why they
// can be deleted right after and only the icon needs DestroyIcon.
HICON SolidIcon(int size, COLORREF color) {
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = SolidBitmap(size, size, color);
  ii.hbmMask = CreateBitmap(size, size, 1, 1, nullptr);  // all opaque
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return icon;
}

// Without SS_NOTIFY the point over the static resolves to the parent, so its clicks send nothing.
// With it, the second click 100 after the first is taken as a double click.
TEST_F(Static, NotifyStyleReportsClicksOthersLetThemThrough) {
  HWND quiet = Make("Static", "quiet", SS_LEFT, 10, 10, 100, 20, 101);
  HWND notify = Make("Static", "notify", SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, 102);
  EXPECT_EQ(parent, WindowFromPoint(At(quiet, 5, 5)));
  EXPECT_EQ(notify, WindowFromPoint(At(notify, 5, 5)));
  Click(quiet, 5, 5, 1000);
  Pump();
  EXPECT_TRUE(Notifications().empty());
  Click(notify, 5, 5, 5000);
  Click(notify, 5, 5, 5100);
  Pump();
  EXPECT_EQ((std::vector<int>{STN_CLICKED, STN_DBLCLK}), Notifications());
  // There is no Pump before the check: the test expects STN_DISABLE to arrive during EnableWindow
  // itself.
  EnableWindow(notify, FALSE);
  EXPECT_EQ(std::vector<int>{STN_DISABLE}, Notifications());
}

// An icon static shrinks its client area to the 32 x 32 icon. SS_CENTERIMAGE keeps the 100 x 60
// window and centres the icon, so (50, 30) is blue and the corner (5, 5) is not.
TEST_F(Static, IconTakesTheIconSizeUnlessCentred) {
  HICON icon = SolidIcon(32, RGB(0, 0, 255));
  HWND plain = Make("Static", "", SS_ICON, 10, 10, 100, 60, 101);
  HWND centred = Make("Static", "", SS_ICON | SS_CENTERIMAGE, 120, 10, 100, 60, 102);
  // STM_SETICON returns the previous icon, and 0 means the static had none.
  EXPECT_EQ(0, SendMessage(plain, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
  EXPECT_EQ(0, SendMessage(centred, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
  RECT rc;
  GetClientRect(plain, &rc);
  EXPECT_EQ(32, rc.right);
  EXPECT_EQ(32, rc.bottom);
  GetClientRect(centred, &rc);
  EXPECT_EQ(100, rc.right);
  EXPECT_EQ(reinterpret_cast<LRESULT>(icon), SendMessage(plain, STM_GETICON, 0, 0));
  EXPECT_EQ(reinterpret_cast<LRESULT>(icon), SendMessage(centred, STM_GETIMAGE, IMAGE_ICON, 0));
  // (16, 16) lies inside the 32 x 32 icon drawn from the top-left corner.
  EXPECT_EQ(RGB(0, 0, 255), PixelOf(plain, 16, 16));
  EXPECT_EQ(RGB(0, 0, 255), PixelOf(centred, 50, 30));
  EXPECT_NE(RGB(0, 0, 255), PixelOf(centred, 5, 5));
  // A bitmap is not an icon static's image.
  HBITMAP bm = SolidBitmap(4, 4, RGB(1, 2, 3));
  // A bitmap sent to an SS_ICON static is refused with 0. The following STM_SETICON with 0 then
  // returns the icon that is still held.
  EXPECT_EQ(0, SendMessage(plain, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)));
  EXPECT_EQ(reinterpret_cast<LRESULT>(icon), SendMessage(plain, STM_SETICON, 0, 0));
  DestroyWindow(plain);
  DestroyWindow(centred);
  DestroyIcon(icon);
  DeleteObject(bm);
}

// An SS_BITMAP static resizes to its bitmap, 10 x 12 here, so (9, 11) is the last pixel and is
// still red.
TEST_F(Static, BitmapIsDrawnAtItsSize) {
  HBITMAP bm = SolidBitmap(10, 12, RGB(255, 0, 0));
  HWND s = Make("Static", "", SS_BITMAP, 10, 10, 100, 100);
  EXPECT_EQ(0, SendMessage(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)));
  RECT rc;
  GetClientRect(s, &rc);
  EXPECT_EQ(10, rc.right);
  EXPECT_EQ(12, rc.bottom);
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(s, 0, 0));
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(s, 9, 11));
  DestroyWindow(s);
  DeleteObject(bm);
}

TEST_F(Static, ShapesAndLinesInThreeDColours) {
  const struct {
    const char* name;
    DWORD style;
    POINT at;
    int color;  // -1: the parent's background shows
  } cases[] = {
      {"black rect", SS_BLACKRECT, {20, 10}, COLOR_3DDKSHADOW},
      {"gray rect", SS_GRAYRECT, {20, 10}, COLOR_3DSHADOW},
      {"white rect", SS_WHITERECT, {20, 10}, COLOR_3DHILIGHT},
      {"black frame edge", SS_BLACKFRAME, {0, 0}, COLOR_3DDKSHADOW},
      {"gray frame edge", SS_GRAYFRAME, {39, 19}, COLOR_3DSHADOW},
      {"white frame inside", SS_WHITEFRAME, {20, 10}, -1},
      {"etched line top", SS_ETCHEDHORZ, {20, 0}, COLOR_3DSHADOW},
      {"etched line second", SS_ETCHEDHORZ, {20, 1}, COLOR_3DHILIGHT},
      {"etched vertical", SS_ETCHEDVERT, {0, 10}, COLOR_3DSHADOW},
      {"etched frame", SS_ETCHEDFRAME, {39, 19}, COLOR_3DHILIGHT},
  };
  for (const auto& c : cases) {
    // Each case gets its own 40 x 20 window that is destroyed before the next, so no two cases
    // overlap. (20, 10) is the middle and (39, 19) the bottom-right pixel.
    HWND s = Make("Static", "", c.style, 10, 10, 40, 20);
    // For -1 the test takes the parent's background to be COLOR_3DFACE.
    COLORREF want = c.color < 0 ? GetSysColor(COLOR_3DFACE) : GetSysColor(c.color);
    EXPECT_EQ(want, PixelOf(s, c.at.x, c.at.y)) << c.name;
    DestroyWindow(s);
  }
}

// The parent's WM_CTLCOLORSTATIC reply names the brush. lParam is the asking static, and asked is
// already set after Make, so the static asked while Make ran. (99, 39) is the far corner of the
// 100 x 40 window, away from the text.
TEST_F(Static, TextBackgroundComesFromTheParent) {
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  HWND asked = nullptr;
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_CTLCOLORSTATIC) return false;
    asked = reinterpret_cast<HWND>(lParam);
    *r = reinterpret_cast<LRESULT>(red);
    return true;
  });
  HWND s = Make("Static", "text", SS_LEFT, 10, 10, 100, 40);
  EXPECT_EQ(s, asked);
  EXPECT_EQ(RGB(200, 0, 0), PixelOf(s, 99, 39));
  DestroyWindow(s);
  // The reply is removed before the brush it hands out is deleted.
  SetReply(nullptr);
  DeleteObject(red);
}

// An SS_OWNERDRAW static leaves painting to the parent. The DRAWITEMSTRUCT carries ODT_STATIC, the
// id 77 given to Make and the whole 50 x 30 client rectangle.
TEST_F(Static, OwnerDrawStaticIsDrawnByItsParent) {
  DRAWITEMSTRUCT seen{};
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_DRAWITEM) return false;
    seen = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    *r = TRUE;
    return true;
  });
  HWND s = Make("Static", "", SS_OWNERDRAW, 10, 10, 50, 30, 77);
  EXPECT_EQ(static_cast<UINT>(ODT_STATIC), seen.CtlType);
  EXPECT_EQ(77u, seen.CtlID);
  EXPECT_EQ(s, seen.hwndItem);
  EXPECT_EQ(50, seen.rcItem.right);
  EXPECT_EQ(30, seen.rcItem.bottom);
}

// SS_SUNKEN turns into WS_EX_STATICEDGE, whose one-pixel edge on each side shrinks the client area
// from 50 x 30 to 48 x 28.
TEST_F(Static, SunkenStyleGivesAStaticEdge) {
  HWND s = Make("Static", "", SS_LEFT | SS_SUNKEN, 10, 10, 50, 30);
  EXPECT_TRUE(GetWindowLongPtr(s, GWL_EXSTYLE) & WS_EX_STATICEDGE);
  RECT rc;
  GetClientRect(s, &rc);
  EXPECT_EQ(48, rc.right);
  EXPECT_EQ(28, rc.bottom);
}

}  // namespace
