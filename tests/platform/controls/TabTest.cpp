// Tab controls: items and the chosen tab through inserts and deletes, the
// user's choice by click or arrow key asked first (TCN_SELCHANGING, which
// may refuse) and told after (TCN_SELCHANGE), the program's own choice told
// nothing, and the display area the pages go in.

#include <string>
#include <vector>

#include "ControlTest.h"
#include "commctrl.h"

using namespace ctltest;

namespace {

// Fixture that records the code of every WM_NOTIFY the parent gets, in order. It answers
// TCN_SELCHANGING with refuse, where nonzero keeps the old tab. It can also destroy the control
// inside that notice.
class Tab : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    SetReply([this](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
      if (msg != WM_NOTIFY) return false;
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      codes.push_back(hdr->code);
      // Only TCN_SELCHANGING is answered. Other codes return false and go to the parent's usual
      // handling.
      if (hdr->code == TCN_SELCHANGING) {
        // What the parent sees while it is asked: the old choice.
        selWhileAsked = static_cast<int>(SendMessage(hdr->hwndFrom, TCM_GETCURSEL, 0, 0));
        if (destroyWhenAsked) DestroyWindow(hdr->hwndFrom);
        *r = refuse;
        return true;
      }
      return false;
    });
  }

  // The default names are inserted at indexes 0 to 2 in order. The codes raised while building are
  // cleared, so each test sees only the codes its own actions cause.
  HWND MakeTabs(std::vector<const char*> names = {"標準", "拡張", "ﾃｷｽﾄｴﾝｺｰﾄﾞ"}) {
    HWND tab = Make(WC_TABCONTROL, "", WS_TABSTOP | WS_CLIPSIBLINGS, 10, 10, 300, 200, 12320);
    for (size_t i = 0; i < names.size(); ++i) Insert(tab, static_cast<int>(i), names[i]);
    codes.clear();
    return tab;
  }
  // Returns what TCM_INSERTITEM gives: the new item's index, which the steps table checks against
  // past-end and in-between positions.
  static int Insert(HWND tab, int at, const char* text, LPARAM param = 0) {
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<char*>(text);
    item.lParam = param;
    return static_cast<int>(SendMessage(tab, TCM_INSERTITEM, at, reinterpret_cast<LPARAM>(&item)));
  }
  // The 64-byte buffer caps a read text at 63 bytes.
  static std::string TextOf(HWND tab, int i) {
    char buf[64] = "";
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessage(tab, TCM_GETITEM, i, reinterpret_cast<LPARAM>(&item));
    return buf;
  }
  static int Sel(HWND tab) { return static_cast<int>(SendMessage(tab, TCM_GETCURSEL, 0, 0)); }
  // Centre of item i in the tab's client coordinates, with integer division. Click and TCM_HITTEST
  // take it as a point over that tab.
  static POINT ItemCentre(HWND tab, int i) {
    RECT r{};
    SendMessage(tab, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Pump lets the posted mouse messages arrive, so the notices they cause are in codes when
  // ClickItem returns.
  void ClickItem(HWND tab, int i) {
    POINT c = ItemCentre(tab, i);
    Click(tab, c.x, c.y);
    Pump();
  }

  std::vector<UINT> codes;
  LRESULT refuse = 0;
  bool destroyWhenAsked = false;
  // -2 tells a test the TCN_SELCHANGING handler never ran, since TCM_GETCURSEL gives an index or
  // -1.
  int selWhileAsked = -2;
};

// Example trace: with c chosen at index 2, inserting z at 0 moves the choice to 3. Deleting a at
// index 1, before the choice, moves it back to 2. Deleting the chosen item leaves no choice, -1.
TEST_F(Tab, InsertsAndDeletesKeepTheChosenTab) {
  HWND tab = Make(WC_TABCONTROL, "", 0, 10, 10, 300, 200, 1);
  EXPECT_EQ(-1, Sel(tab));
  // Each row: an action, the index it gives, then the texts and the choice.
  const struct {
    const char* name;
    UINT msg;
    int index;
    const char* text;
    LRESULT result;
    std::vector<std::string> texts;
    int sel;
  } steps[] = {
      {"first tab is chosen", TCM_INSERTITEM, 0, "a", 0, {"a"}, 0},
      {"append past the end", TCM_INSERTITEM, 9, "c", 1, {"a", "c"}, 0},
      {"insert in between", TCM_INSERTITEM, 1, "b", 1, {"a", "b", "c"}, 0},
      {"choose the last", TCM_SETCURSEL, 2, nullptr, 0, {"a", "b", "c"}, 2},
      {"insert before the chosen", TCM_INSERTITEM, 0, "z", 0, {"z", "a", "b", "c"}, 3},
      {"delete before the chosen", TCM_DELETEITEM, 1, nullptr, TRUE, {"z", "b", "c"}, 2},
      {"delete a wrong index", TCM_DELETEITEM, 7, nullptr, FALSE, {"z", "b", "c"}, 2},
      {"choose a wrong index", TCM_SETCURSEL, 5, nullptr, -1, {"z", "b", "c"}, 2},
      {"delete the chosen", TCM_DELETEITEM, 2, nullptr, TRUE, {"z", "b"}, -1},
      {"delete all", TCM_DELETEALLITEMS, 0, nullptr, TRUE, {}, -1},
  };
  for (const auto& s : steps) {
    LRESULT r;
    // Only inserts need an item structure. Every other row sends its index as wParam with lParam
    // 0.
    if (s.msg == TCM_INSERTITEM) r = Insert(tab, s.index, s.text);
    else r = SendMessage(tab, s.msg, s.index, 0);
    EXPECT_EQ(s.result, r) << s.name;
    // ASSERT stops the loop at the first count mismatch, because the per-index text checks would
    // read the wrong items.
    ASSERT_EQ(static_cast<LRESULT>(s.texts.size()), SendMessage(tab, TCM_GETITEMCOUNT, 0, 0)) << s.name;
    for (size_t i = 0; i < s.texts.size(); ++i) EXPECT_EQ(s.texts[i], TextOf(tab, static_cast<int>(i))) << s.name;
    EXPECT_EQ(s.sel, Sel(tab)) << s.name;
  }
  EXPECT_TRUE(codes.empty());  // the program's own changes are told nothing
}

// Because the mask names TCIF_PARAM, the zero lParam of the new structure overwrites 0x1234.
// TCIF_TEXT is left out, so the text "page" stays.
TEST_F(Tab, ItemFieldsRoundTrip) {
  HWND tab = MakeTabs({});
  Insert(tab, 0, "page", 0x1234);
  TCITEM item{};
  item.mask = TCIF_PARAM | TCIF_IMAGE;
  item.iImage = 3;
  SendMessage(tab, TCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));  // the param too: 0
  TCITEM back{};
  back.mask = TCIF_PARAM | TCIF_IMAGE;
  EXPECT_TRUE(SendMessage(tab, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&back)));
  EXPECT_EQ(0, back.lParam);
  EXPECT_EQ(3, back.iImage);
  EXPECT_EQ("page", TextOf(tab, 0));
  EXPECT_FALSE(SendMessage(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&back)));
  // With cchTextMax 3, the copy holds two characters and the terminator.
  char small[3];
  back.mask = TCIF_TEXT;
  back.pszText = small;
  back.cchTextMax = sizeof small;
  SendMessage(tab, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&back));
  EXPECT_STREQ("pa", small);
}

// The click asks first, while the choice is still 0, then tells. It also moves the focus item and
// the keyboard focus to the tab.
TEST_F(Tab, ClickChoosesATabAfterAskingTheParent) {
  HWND tab = MakeTabs();
  ClickItem(tab, 1);
  EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}), codes);
  EXPECT_EQ(0, selWhileAsked);
  EXPECT_EQ(1, Sel(tab));
  EXPECT_EQ(1, SendMessage(tab, TCM_GETCURFOCUS, 0, 0));
  EXPECT_EQ(tab, GetFocus());

  codes.clear();
  ClickItem(tab, 1);  // the chosen one again: nothing to ask
  EXPECT_TRUE(codes.empty());

  // A refusal (a page that will not let go) keeps the tab.
  refuse = TRUE;
  ClickItem(tab, 2);
  EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING}), codes);
  EXPECT_EQ(1, Sel(tab));
}

// Each row is a key, the codes it should raise and the tab it should leave chosen. Every key
// raises TCN_KEYDOWN, but only an arrow that can move the choice also asks and tells.
TEST_F(Tab, ArrowKeysMoveTheChoiceWithinTheTabs) {
  HWND tab = MakeTabs();
  SetFocus(tab);
  Pump();
  const struct {
    int vk;
    std::vector<UINT> codes;
    int sel;
  } keys[] = {
      {VK_RIGHT, {TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}, 1},
      {VK_RIGHT, {TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}, 2},
      {VK_RIGHT, {TCN_KEYDOWN}, 2},  // no tab past the last
      {VK_LEFT, {TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}, 1},
      {'A', {TCN_KEYDOWN}, 1},
  };
  for (const auto& k : keys) {
    codes.clear();
    Key(k.vk);
    Pump();
    // The key code is streamed so a failure names its row.
    EXPECT_EQ(k.codes, codes) << k.vk;
    EXPECT_EQ(k.sel, Sel(tab)) << k.vk;
  }
  // Tab itself is the dialog's: the control wants only the arrows.
  EXPECT_EQ(DLGC_WANTARROWS, SendMessage(tab, WM_GETDLGCODE, 0, 0));
}

// TCM_SETCURSEL returns the previous choice, 0, and tells nothing. TCM_SETCURFOCUS goes through
// the same ask-then-tell as a click.
TEST_F(Tab, SetCurSelTellsNothingButSetCurFocusAsks) {
  HWND tab = MakeTabs();
  EXPECT_EQ(0, SendMessage(tab, TCM_SETCURSEL, 2, 0));
  EXPECT_TRUE(codes.empty());
  SendMessage(tab, TCM_SETCURFOCUS, 1, 0);
  EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}), codes);
  EXPECT_EQ(1, Sel(tab));
}

// The control is destroyed inside its own TCN_SELCHANGING, and no TCN_SELCHANGE follows.
TEST_F(Tab, ParentMayDestroyTheControlWhileAsked) {
  HWND tab = MakeTabs();
  destroyWhenAsked = true;
  ClickItem(tab, 2);
  EXPECT_FALSE(IsWindow(tab));
  EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING}), codes);
}

// TCM_ADJUSTRECT with FALSE shrinks the client rectangle to the display area below the tabs. With
// TRUE it grows it back, and the round trip returns the client rectangle exactly.
TEST_F(Tab, DisplayAreaLiesInsideThePanelBelowTheTabs) {
  HWND tab = MakeTabs();
  RECT client;
  GetClientRect(tab, &client);
  RECT display = client;
  SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  RECT item{};
  SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_GT(display.top, item.bottom);
  EXPECT_GT(display.left, client.left);
  EXPECT_LT(display.right, client.right);
  EXPECT_LT(display.bottom, client.bottom);
  RECT back = display;
  SendMessage(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
  EXPECT_TRUE(EqualRect(&back, &client));
  // The display area shows the panel's face; the tabs sit left to right.
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), PixelOf(tab, (display.left + display.right) / 2, display.top + 5));
  RECT second{};
  SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  // Touching edges and one row show the three tabs sit side by side within the 300-pixel width.
  EXPECT_EQ(item.right, second.left);
  EXPECT_EQ(1, SendMessage(tab, TCM_GETROWCOUNT, 0, 0));
}

TEST_F(Tab, HitTestFindsTheTabUnderAPoint) {
  HWND tab = MakeTabs();
  for (int i = 0; i < 3; ++i) {
    TCHITTESTINFO ht{ItemCentre(tab, i), 0};
    EXPECT_EQ(i, SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
    EXPECT_TRUE(ht.flags & TCHT_ONITEM);
  }
  // (150, 150) lies in the display area, below every tab, so no item is hit.
  TCHITTESTINFO below{{150, 150}, 0};
  EXPECT_EQ(-1, SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&below)));
  EXPECT_EQ(static_cast<UINT>(TCHT_NOWHERE), below.flags);
}

}  // namespace
