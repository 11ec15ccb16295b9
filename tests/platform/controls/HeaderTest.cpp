// The header control by itself: its items, layout and hit tests, and the
// notifications of dragging a divider and clicking a title.

#include <string>
#include <vector>

#include "NotifyTest.h"
#include "win/sync.h"
#include "win/user_input.h"

namespace ctltest {
namespace {

class HeaderTest : public NotifyTest {
protected:
  // Titles "Name" 100, "Size" 80, "Date" 60, laid out along the top.
  HWND MakeHeader(DWORD style = HDS_BUTTONS | HDS_FULLDRAG) {
    // The window starts at 10 x 10 only until Header_Layout, given a 300 x 200 area, supplies the
    // position and size that SetWindowPos applies. The header therefore spans 300 pixels, which
    // the hit tests below rely on.
    hdr = Make(WC_HEADER, "", HDS_HORZ | style, 0, 0, 10, 10);
    RECT rc{0, 0, 300, 200};
    WINDOWPOS wp{};
    HDLAYOUT layout{&rc, &wp};
    EXPECT_TRUE(Header_Layout(hdr, &layout));
    SetWindowPos(hdr, nullptr, wp.x, wp.y, wp.cx, wp.cy, SWP_NOZORDER);
    // The height is kept so that Drag and the click tests can press at height / 2, halfway down
    // the titles.
    height = wp.cy;
    const char* titles[] = {"Name", "Size", "Date"};
    const int widths[] = {100, 80, 60};
    for (int i = 0; i < 3; ++i) Insert(i, titles[i], widths[i]);
    // The notes gathered while the header was built are read and dropped here, so a test's later
    // Notes calls start from this point.
    Notes();
    return hdr;
  }
  int Insert(int at, const char* text, int width) {
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = const_cast<char*>(text);
    item.cxy = width;
    item.fmt = HDF_LEFT | HDF_STRING;
    return Header_InsertItem(hdr, at, &item);
  }
  // If Header_GetItem fails, for example on an index past the end, cxy keeps its zero from the
  // value-initialised HDITEM and the result is 0.
  int Width(int i) {
    HDITEM item{};
    item.mask = HDI_WIDTH;
    Header_GetItem(hdr, i, &item);
    return item.cxy;
  }
  // Press at x, move to each of `moves` (each handled before the next, as
  // waiting moves are merged), release at the last.
  void Drag(int x, std::vector<int> moves) {
    // Each drag starts two double-click times after the previous one. Without that gap, a press
    // close in time and place to the last could be taken as a double click. The moves and the
    // release then advance the time by one millisecond each.
    DWORD t = m_time += 2 * GetDoubleClickTime();
    POINT p = At(hdr, x, height / 2);
    bfwin::InjectMouseMove(p.x, p.y, t);
    bfwin::InjectMouseButton(VK_LBUTTON, true, p.x, p.y, t);
    for (int m : moves) {
      p = At(hdr, m, height / 2);
      bfwin::InjectMouseMove(p.x, p.y, ++t);
      Pump();
    }
    // With an empty `moves`, p is still the press point, so the button goes up where it went down.
    bfwin::InjectMouseButton(VK_LBUTTON, false, p.x, p.y, ++t);
    Pump();
  }
  // Pairs the code of each note with its width, so a whole drag sequence can be compared in one
  // check.
  std::vector<std::pair<UINT, int>> CodesAndWidths() {
    std::vector<std::pair<UINT, int>> out;
    for (const Note& n : Notes()) out.push_back({n.code, n.width});
    return out;
  }

  HWND hdr = nullptr;
  int height = 0;

private:
  // Starts at the current tick count and only grows, which keeps the injected times of successive
  // drags in order.
  DWORD m_time = GetTickCount();
};

TEST_F(HeaderTest, ItemsAreInsertedReadChangedAndDeleted) {
  MakeHeader();
  EXPECT_EQ(3, Header_GetItemCount(hdr));
  EXPECT_EQ(3, Insert(99, "Attr", 40));  // past the end: appended
  // The four-character buffer holds three characters and a terminator, so "Size" reads back as
  // "Siz".
  char text[4];
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(Header_GetItem(hdr, 1, &item));
  EXPECT_STREQ("Siz", text);
  EXPECT_EQ(80, item.cxy);
  EXPECT_EQ(HDF_LEFT | HDF_STRING, item.fmt);
  RECT rc;
  ASSERT_TRUE(Header_GetItemRect(hdr, 2, &rc));
  // The items lie side by side: item 2 starts after 100 + 80 = 180 and ends at 180 + 60 = 240.
  EXPECT_EQ(180, rc.left);
  EXPECT_EQ(240, rc.right);
  EXPECT_EQ(height, rc.bottom);

  // A change is asked, made and told; the parent may refuse it.
  item.mask = HDI_WIDTH;
  item.cxy = 90;
  ASSERT_TRUE(Header_SetItem(hdr, 0, &item));
  EXPECT_EQ((std::vector<std::pair<UINT, int>>{{HDN_ITEMCHANGING, 90}, {HDN_ITEMCHANGED, 90}}), CodesAndWidths());
  EXPECT_EQ(90, Width(0));
  // The answer is TRUE only to HDN_ITEMCHANGING, which refuses the change. So Header_SetItem
  // returns FALSE and the width stays 90.
  AnswerWith([](NMHDR* h, LRESULT* r) {
    *r = h->code == HDN_ITEMCHANGING;
    return true;
  });
  item.cxy = 10;
  EXPECT_FALSE(Header_SetItem(hdr, 0, &item));
  EXPECT_EQ(90, Width(0));
  AnswerWith(nullptr);

  // Deleting item 0 of four leaves three, shifts "Size" to index 0 and makes index 3 out of range.
  ASSERT_TRUE(Header_DeleteItem(hdr, 0));
  EXPECT_FALSE(Header_DeleteItem(hdr, 3));
  EXPECT_EQ(3, Header_GetItemCount(hdr));
  EXPECT_EQ(80, Width(0));
}

TEST_F(HeaderTest, LayoutTakesTheHeightOfTheFontFromTheTop) {
  MakeHeader();
  EXPECT_GT(height, 10);
  EXPECT_LT(height, 40);
  RECT rc{5, 7, 205, 107};
  WINDOWPOS wp{};
  HDLAYOUT layout{&rc, &wp};
  // For the area (5, 7)-(205, 107), the header takes the top strip, 200 wide at (5, 7). The
  // rectangle is left as what remains below it, from 7 + height down to 107.
  ASSERT_TRUE(Header_Layout(hdr, &layout));
  EXPECT_EQ(hdr, wp.hwnd);
  EXPECT_EQ(5, wp.x);
  EXPECT_EQ(7, wp.y);
  EXPECT_EQ(200, wp.cx);
  EXPECT_EQ(7 + height, rc.top);
  EXPECT_EQ(107, rc.bottom);
}

TEST_F(HeaderTest, HitTestFindsTitlesAndDividers) {
  MakeHeader();
  // Item 1 narrowed to nothing: its divider lies on item 0's.
  HDITEM item{};
  item.mask = HDI_WIDTH;
  item.cxy = 0;
  Header_SetItem(hdr, 1, &item);
  struct Case {
    int x, y;
    UINT flags;
    int item;
  };
  // Item 0 spans 0..100, item 1 spans 100..100 and item 2 spans 100..160. So 97 is near item 0's
  // divider, 101 belongs to the zero-width item 1, and 158 is near item 2's end. Point 250 lies
  // past the items but inside the 300-pixel window, so it is nowhere. Point 400 lies past the
  // window, so it is to the right. A negative y is above.
  const Case cases[] = {
      {10, 5, HHT_ONHEADER, 0},       {97, 5, HHT_ONDIVIDER, 0},  {101, 5, HHT_ONDIVIDER, 1},
      {120, 5, HHT_ONHEADER, 2},      {158, 5, HHT_ONDIVIDER, 2}, {250, 5, HHT_NOWHERE, -1},
      {10, -3, HHT_ABOVE, -1},        {400, 5, HHT_TORIGHT, -1},
  };
  for (const Case& c : cases) {
    HDHITTESTINFO ht{};
    ht.pt = POINT{c.x, c.y};
    int got = static_cast<int>(SendMessage(hdr, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
    EXPECT_EQ(c.item, got) << c.x;
    EXPECT_EQ(c.flags, ht.flags) << c.x;
  }
}

TEST_F(HeaderTest, DraggingADividerTracksAndResizes) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<std::pair<UINT, int>> notes;
  };
  // With HDS_FULLDRAG, the width is changed and told at each move. Without it, only an outline
  // tracks, and the single change comes after HDN_ENDTRACK.
  const Case cases[] = {
      {"full drag",
       HDS_FULLDRAG,
       {{HDN_BEGINTRACK, 100},
        {HDN_TRACK, 110},
        {HDN_ITEMCHANGING, 110},
        {HDN_ITEMCHANGED, 110},
        {HDN_TRACK, 130},
        {HDN_ITEMCHANGING, 130},
        {HDN_ITEMCHANGED, 130},
        {HDN_ENDTRACK, 130}}},
      {"outline drag",
       0,
       {{HDN_BEGINTRACK, 100},
        {HDN_TRACK, 110},
        {HDN_TRACK, 130},
        {HDN_ENDTRACK, 130},
        {HDN_ITEMCHANGING, 130},
        {HDN_ITEMCHANGED, 130}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeHeader(c.style);
    // The divider of item 0 sits at x 100. Moving it to 110 and then to 130 leaves a width of 130.
    Drag(100, {110, 130});
    EXPECT_EQ(c.notes, CodesAndWidths());
    EXPECT_EQ(130, Width(0));
    // Dragged past the column's start it ends at nothing.
    Drag(130, {-10});
    // The drag from 130 to -10 would give -140, but the width stops at 0.
    EXPECT_EQ(0, Width(0));
    // Destroying the header lets the next case's MakeHeader start from a fresh one.
    DestroyWindow(hdr);
  }
}

TEST_F(HeaderTest, RefusedTrackLeavesTheWidth) {
  MakeHeader();
  AnswerWith([](NMHDR* h, LRESULT* r) {
    *r = h->code == HDN_BEGINTRACK;
    return true;
  });
  // A TRUE answer to HDN_BEGINTRACK stops the drag before any HDN_TRACK, so the move to 150
  // changes nothing.
  Drag(100, {150});
  EXPECT_EQ(std::vector<UINT>{HDN_BEGINTRACK}, Codes());
  EXPECT_EQ(100, Width(0));
  // TRUE to HDN_TRACK ends the drag where it is.
  AnswerWith([](NMHDR* h, LRESULT* r) {
    *r = h->code == HDN_TRACK;
    // The first move, to 150, brings the TRUE answer. No further notes follow for the move to 170
    // or the release, and the width stays 100.
    return true;
  });
  Drag(100, {150, 170});
  EXPECT_EQ((std::vector<UINT>{HDN_BEGINTRACK, HDN_TRACK}), Codes());
  EXPECT_EQ(100, Width(0));
}

TEST_F(HeaderTest, ClickOnATitleIsToldOnlyForButtonsReleasedOnIt) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<int> moves;
    bool clicked;
  };
  // The press at x 140 falls in item 1, which spans 100..180. Moving to 200 leaves it for item 2,
  // and moving to 140 returns. A click is told only when the button goes up over the pressed title
  // and the header has HDS_BUTTONS.
  const Case cases[] = {
      {"released on it", HDS_BUTTONS, {}, true},
      {"moved off and back", HDS_BUTTONS, {200, 140}, true},
      {"released elsewhere", HDS_BUTTONS, {200}, false},
      {"no buttons", 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeHeader(c.style);
    Drag(140, c.moves);
    std::vector<Note> n = Notes({HDN_ITEMCLICK});
    if (c.clicked) {
      ASSERT_EQ(1u, n.size());
      EXPECT_EQ(1, n[0].item);
    } else {
      EXPECT_TRUE(n.empty());
    }
    DestroyWindow(hdr);
  }
}

TEST_F(HeaderTest, DoubleClickOnADividerIsTold) {
  MakeHeader();
  // The time is set well ahead of the current tick count. The second click 10 ms later falls
  // within the double-click time.
  DWORD t = GetTickCount() + 100000;
  // x 180 is the divider between item 1 (100..180) and item 2, so the double click is reported for
  // item 1.
  Click(hdr, 180, height / 2, t);
  Click(hdr, 180, height / 2, t + 10);
  Pump();
  std::vector<Note> n = Notes({HDN_DIVIDERDBLCLICK});
  ASSERT_EQ(1u, n.size());
  EXPECT_EQ(1, n[0].item);
}

}  // namespace
}  // namespace ctltest
