// The drawing objects and device contexts of the framework.
#include "MfcTest.h"

using namespace mfctest;

namespace {

class GdiTest : public MfcTest {};

// A memory DC over a white 8 x 8 bitmap.
struct Canvas {
  CDC dc;
  CBitmap bitmap;
  CBitmap* pOld = nullptr;
  // The bitmap is made compatible with the screen, not with the memory DC, whose own starting
  // bitmap is monochrome, so the three test colours can be told apart.
  Canvas() {
    dc.CreateCompatibleDC(nullptr);
    CClientDC screen(nullptr);
    bitmap.CreateCompatibleBitmap(&screen, 8, 8);
    pOld = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
  }
  // Puts the original bitmap back, so the DC no longer holds bitmap when the members are
  // destroyed, bitmap before dc.
  ~Canvas() { dc.SelectObject(pOld); }
  // One character per pixel of row y: 'a' top-left colour, 'b' bottom-right,
  // '.' white.
  std::string Row(int y) {
    std::string row;
    for (int x = 0; x < 8; x++) {
      COLORREF c = dc.GetPixel(x, y);
      // Any other colour shows as '?', so a stray shade fails the row comparison.
      row += c == RGB(255, 0, 0) ? 'a' : c == RGB(0, 0, 255) ? 'b' : c == RGB(255, 255, 255) ? '.' : '?';
    }
    return row;
  }
};

TEST_F(GdiTest, Draw3dRectGivesTheSharedCornersToTheBottomRightColour) {
  Canvas c;
  // With x 1, y 1, width 5 and height 4 the edges are rows 1 and 4 and columns 1 and 5, and both
  // shared corners, (5,1) and (1,4), come out 'b'.
  c.dc.Draw3dRect(1, 1, 5, 4, RGB(255, 0, 0), RGB(0, 0, 255));
  const char* expected[] = {"........", ".aaaab..", ".a...b..", ".a...b..", ".bbbbb..", "........"};
  for (int y = 0; y < 6; y++) EXPECT_EQ(c.Row(y), expected[y]) << "row " << y;
}

TEST_F(GdiTest, SelectObjectGivesThePreviousObjectOfItsOwnClass) {
  Canvas c;
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* pOldPen = c.dc.SelectObject(&red);
  ASSERT_NE(pOldPen, nullptr);
  EXPECT_TRUE(pOldPen->IsKindOf(RUNTIME_CLASS(CPen)));
  c.dc.MoveTo(0, 2);
  // LineTo leaves out its end point, so x 0 to 3 turn red and x 4 stays white.
  c.dc.LineTo(4, 2);
  EXPECT_EQ(c.Row(2), "aaaa....");
  // Selecting the old pen back hands out red itself, because red is a permanent object, not a
  // temporary wrapper.
  EXPECT_EQ(c.dc.SelectObject(pOldPen), &red) << "the permanent object comes back as itself";
  CGdiObject* pStock = c.dc.SelectStockObject(NULL_BRUSH);
  EXPECT_TRUE(pStock->IsKindOf(RUNTIME_CLASS(CBrush)));
}

TEST_F(GdiTest, ObjectsDeleteTheHandleTheyOwnButNotOnesTheyWrap) {
  HGDIOBJ hOwned;
  {
    CBrush brush(RGB(1, 2, 3));
    hOwned = brush.m_hObject;
    ASSERT_NE(hOwned, nullptr);
    EXPECT_EQ(::GetObjectType(hOwned), OBJ_BRUSH);
  }
  EXPECT_EQ(::GetObjectType(hOwned), 0) << "the brush went with its object";

  HBRUSH hKept = ::CreateSolidBrush(RGB(4, 5, 6));
  // Makes only a temporary wrapper; DeleteTempMap frees it, and the handle still has to be deleted
  // by hand below.
  CBrush::FromHandle(hKept);
  CWnd::DeleteTempMap();
  EXPECT_EQ(::GetObjectType(hKept), OBJ_BRUSH) << "a temporary wrapper never deletes";
  ::DeleteObject(hKept);
}

class CPaintingWnd : public CWnd {
public:
  int m_nPaints = 0;
  COLORREF m_colour = RGB(0, 0, 255);

protected:
  afx_msg void OnPaint() {
    // CPaintDC validates the update region; without it the window would stay invalid and be sent
    // more WM_PAINT messages, pushing m_nPaints past 1.
    CPaintDC dc(this);
    m_nPaints++;
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, m_colour);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(GdiTest, PaintDcValidatesWhatItPaints) {
  CPaintingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
  wnd.UpdateWindow();
  bftest::Pump();
  EXPECT_EQ(wnd.m_nPaints, 1) << "one WM_PAINT, then the window is valid";
  CClientDC dc(&wnd);
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 255));
  wnd.m_colour = RGB(255, 0, 0);
  wnd.Invalidate(FALSE);
  // UpdateWindow sends WM_PAINT straight to the window, so the count reaches 2 without pumping
  // messages.
  wnd.UpdateWindow();
  EXPECT_EQ(wnd.m_nPaints, 2);
  EXPECT_EQ(dc.GetPixel(39, 29), RGB(255, 0, 0));
}

}  // namespace

// A point size is in tenths of a point: 9 points at the screen's 96 dots per
// inch is a character height of 12 pixels, as the program's view font expects.
TEST_F(GdiTest, PointFontTakesTenthsOfAPointAtTheScreenResolution) {
  // Heights are -(tenths x 96 / 720): 75 tenths gives -(75 x 96 / 720) = -10, and the minus sign
  // asks for a character height.
  const struct {
    int tenths;
    LONG height;
  } cases[] = {{90, -12}, {120, -16}, {75, -10}};
  for (const auto& c : cases) {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(c.tenths, "ＭＳ ゴシック"));
    LOGFONT lf = {};
    ASSERT_EQ(font.GetLogFont(&lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, c.height) << c.tenths;
    EXPECT_STREQ(lf.lfFaceName, "ＭＳ ゴシック");
  }
}
