// The tree view: the outline kept by inserts and deletes, the walks of
// TVM_GETNEXTITEM, selection and expansion asked before and told after
// (either may be refused), items that get their labels, images and child
// counts from the parent, delete notifications, keys and clicks as Windows
// handles them, hit tests, scrolling and the classic picture.

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ControlTest.h"
#include "SolidImages.h"
#include "commctrl.h"
#include "win/sync.h"
#include "win/user_surface.h"

using namespace ctltest;

namespace {

// One notification as the parent saw it.
struct Told {
  // Only code is always filled. The other fields stay at their defaults for notifications that
  // carry no tree item data.
  UINT code;
  UINT action = 0;
  HTREEITEM oldItem = nullptr;
  HTREEITEM newItem = nullptr;
  LPARAM oldParam = 0;
  LPARAM newParam = 0;
  UINT mask = 0;  // TVN_GETDISPINFO: what was asked
};

// TVN_FIRST and TVN_LAST are wrap-around unsigned values, with TVN_LAST the smaller one, so tree
// codes fall between them. NM_* codes such as NM_CLICK lie above TVN_FIRST and fail this test.
bool IsTreeCode(UINT code) { return code <= TVN_FIRST && code >= TVN_LAST; }

// Every WM_NOTIFY the parent receives is recorded in told, in order. After that, the optional
// answer may change the result the tree sees.
class TreeViewTest : public ControlTest {
protected:
  using Answer = std::function<bool(NMHDR*, LRESULT*)>;

  void SetUp() override {
    ControlTest::SetUp();
    SetReply([this](UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
      // Only WM_NOTIFY is claimed here; every other message is returned unclaimed.
      if (msg != WM_NOTIFY) return false;
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      Told t{hdr->code};
      // Display requests carry NMTVDISPINFO, whose item is a TVITEM rather than the old/new pair.
      // The mask is kept so tests can check which fields the tree asked for.
      if (hdr->code == TVN_GETDISPINFO) {
        auto* di = reinterpret_cast<NMTVDISPINFO*>(hdr);
        t.newItem = di->item.hItem;
        t.newParam = di->item.lParam;
        t.mask = di->item.mask;
      } else if (IsTreeCode(hdr->code) && hdr->code != TVN_KEYDOWN) {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        t.action = nm->action;
        t.oldItem = nm->itemOld.hItem;
        t.newItem = nm->itemNew.hItem;
        t.oldParam = nm->itemOld.lParam;
        t.newParam = nm->itemNew.lParam;
      }
      told.push_back(t);
      *result = 0;
      if (answer) answer(hdr, result);
      return true;
    });
  }

  HWND MakeTree(DWORD style = TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, int cx = 200,
                int cy = 200) {
    // The handle is stored in tree, which every helper below uses, so MakeTree or MakeSample must
    // run before them.
    tree = Make(WC_TREEVIEW, "", style | WS_TABSTOP, 10, 10, cx, cy, 1010);
    // Item heights and label widths are measured with this font. FALSE skips the repaint, which
    // Settle or later painting does.
    SendMessage(tree, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return tree;
  }
  // Returns the new handle, or nullptr when the tree refuses the insert, for example when the
  // parent or the item to follow is not valid.
  HTREEITEM Add(HTREEITEM parentItem, const char* text, LPARAM param = 0, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCT tvis{};
    tvis.hParent = parentItem;
    tvis.hInsertAfter = after;
    tvis.item.mask = TVIF_TEXT | TVIF_PARAM;
    tvis.item.pszText = const_cast<char*>(text);
    tvis.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&tvis)));
  }
  // A (1): A1 (11), A2 (12): A2a (121); B (2): B1 (21); C (3), all collapsed.
  void MakeSample(DWORD style = TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS) {
    // The handles are kept in the fixture's members. Each lParam follows the labels' numbering, so
    // delete notifications can be told apart by param.
    MakeTree(style);
    a = Add(TVI_ROOT, "A", 1);
    a1 = Add(a, "A1", 11);
    a2 = Add(a, "A2", 12);
    a2a = Add(a2, "A2a", 121);
    b = Add(TVI_ROOT, "B", 2);
    b1 = Add(b, "B1", 21);
    c = Add(TVI_ROOT, "C", 3);
    Settle();
  }
  void Settle() {
    // UpdateWindow paints synchronously, so requests made while painting (display info, child
    // counts) happen now. Clearing afterwards gives each test a clean log.
    UpdateWindow(parent);
    Pump();
    told.clear();
    Take();
  }

  // The walk code goes in wParam and the start item in lParam. The result is nullptr when no such
  // item exists.
  HTREEITEM Next(HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  // For TVGN_CARET the start item is ignored.
  HTREEITEM Selected() { return Next(nullptr, TVGN_CARET); }
  std::string Text(HTREEITEM item) {
    char buf[64] = "";
    TVITEM tvi{};
    tvi.mask = TVIF_TEXT;
    tvi.hItem = item;
    tvi.pszText = buf;
    tvi.cchTextMax = sizeof buf;
    if (!SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tvi))) return "<none>";
    return buf;
  }
  // Labels of the children of `item` (TVI_ROOT: the root items) in order.
  std::vector<std::string> Children(HTREEITEM item) {
    std::vector<std::string> out;
    // TVGN_CHILD of TVI_ROOT gives the first root item.
    for (HTREEITEM h = Next(item, TVGN_CHILD); h; h = Next(h, TVGN_NEXT)) out.push_back(Text(h));
    return out;
  }
  // Labels of the rows shown, top to bottom.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    // Starts at the first root item, not the top row on screen, so rows scrolled out of view still
    // count. Items inside collapsed branches do not.
    for (HTREEITEM h = Next(nullptr, TVGN_ROOT); h; h = Next(h, TVGN_NEXTVISIBLE)) out.push_back(Text(h));
    return out;
  }
  UINT State(HTREEITEM item) {
    // The 0xFFFF mask asks for every state bit, overlay and state-image bits included.
    return static_cast<UINT>(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), 0xFFFF));
  }
  bool Expanded(HTREEITEM item) { return State(item) & TVIS_EXPANDED; }
  BOOL Expand(HTREEITEM item, UINT action) {
    return static_cast<BOOL>(SendMessage(tree, TVM_EXPAND, action, reinterpret_cast<LPARAM>(item)));
  }
  BOOL Select(HTREEITEM item, UINT code = TVGN_CARET) {
    return static_cast<BOOL>(SendMessage(tree, TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  RECT ItemRect(HTREEITEM item, BOOL labelOnly = TRUE, BOOL* ok = nullptr) {
    RECT rc{};
    // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle and overwrites
    // them with the result. memcpy places the handle without breaking type rules.
    std::memcpy(&rc, &item, sizeof item);  // the item goes in, the rectangle comes out
    // With labelOnly TRUE the rectangle covers the label only; with FALSE it covers the whole row.
    // The return is FALSE when the item is not shown, which ok reports.
    BOOL r = static_cast<BOOL>(SendMessage(tree, TVM_GETITEMRECT, labelOnly, reinterpret_cast<LPARAM>(&rc)));
    if (ok) *ok = r;
    return rc;
  }
  POINT LabelCentre(HTREEITEM item) {
    RECT rc = ItemRect(item);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  // The middle of the item's +/- button (no image list: just left of its label).
  POINT ButtonCentre(HTREEITEM item) {
    RECT rc = ItemRect(item);
    int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    // The label begins one indent to the right of the button column, so the button's middle is
    // half an indent left of the label. For example, indent 19 and label left 38 give 38 - 19 + 9
    // = 28.
    return POINT{rc.left - indent + indent / 2, (rc.top + rc.bottom) / 2};
  }
  // Separate clicks, never taken for a double click.
  void ClickAt(POINT pt) {
    // Each click gets a time two double-click intervals later than the last, so consecutive calls
    // never pair into a double click.
    Click(tree, pt.x, pt.y, NextTime());
    Pump();
  }
  void DoubleClickAt(POINT pt) {
    // Both clicks use one point 10 ms apart, well inside the double-click time.
    DWORD t = NextTime();
    Click(tree, pt.x, pt.y, t);
    Click(tree, pt.x, pt.y, t + 10);
    Pump();
  }
  void Press(int vk) {
    Key(vk);
    Pump();
  }
  // Starts at the current tick count and moves forward by twice the double-click time each call.
  // With a 500 ms setting that is 1000 ms per call.
  DWORD NextTime() { return m_time += 2 * GetDoubleClickTime(); }

  // The tree notifications so far (cleared), without the display requests
  // unless asked for, and without focus and click notes.
  std::vector<Told> Tree(bool withDispInfo = false) {
    std::vector<Told> out;
    // Drops TVN_KEYDOWN and NM_* codes. The whole log is cleared anyway, so those are lost unless
    // read from told first.
    for (const Told& t : told)
      if (IsTreeCode(t.code) && t.code != TVN_KEYDOWN && (withDispInfo || t.code != TVN_GETDISPINFO)) out.push_back(t);
    told.clear();
    return out;
  }
  std::vector<UINT> Codes(const std::vector<Told>& list) {
    std::vector<UINT> out;
    for (const Told& t : list) out.push_back(t.code);
    return out;
  }

  HWND tree = nullptr;
  HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, a2a = nullptr, b = nullptr, b1 = nullptr, c = nullptr;
  std::vector<Told> told;
  // While unset, every notification is answered with 0.
  Answer answer;

private:
  DWORD m_time = GetTickCount();
};

// --- the outline -----------------------------------------------------------

TEST_F(TreeViewTest, InsertPlacesItemsFirstLastSortedOrAfterASibling) {
  MakeTree();
  HTREEITEM m = Add(TVI_ROOT, "m");
  const struct {
    const char* text;
    HTREEITEM after;  // nullptr below stands for "after the item 'm'"
    bool afterM;
    std::vector<std::string> order;
  } steps[] = {
      {"z", TVI_LAST, false, {"m", "z"}},
      {"a", TVI_FIRST, false, {"a", "m", "z"}},
      {"n", nullptr, true, {"a", "m", "n", "z"}},
      {"N2", TVI_SORT, false, {"a", "m", "n", "N2", "z"}},
      {"B", TVI_SORT, false, {"a", "B", "m", "n", "N2", "z"}},
      {"zz", TVI_SORT, false, {"a", "B", "m", "n", "N2", "z", "zz"}},
  };
  // A null after together with afterM set places the item after m. The TVI_SORT rows show that
  // sorting ignores case: "B" lands between "a" and "m", and "N2" lands after "n".
  for (const auto& s : steps) {
    EXPECT_NE(nullptr, Add(TVI_ROOT, s.text, 0, s.afterM ? m : s.after)) << s.text;
    EXPECT_EQ(s.order, Children(TVI_ROOT)) << s.text;
  }
  // The count covers m plus the six inserted items, seven in all.
  EXPECT_EQ(static_cast<LRESULT>(steps[5].order.size()), SendMessage(tree, TVM_GETCOUNT, 0, 0));
  // A child of m can not follow a root item, and a deleted parent takes nothing.
  HTREEITEM child = Add(m, "child");
  EXPECT_EQ(nullptr, Add(TVI_ROOT, "x", 0, child));
  // Deleting m takes its child with it, so the child handle no longer resolves and each of the two
  // items is told TVN_DELETEITEM.
  SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(m));
  EXPECT_EQ(nullptr, Add(m, "orphan"));
  EXPECT_EQ("<none>", Text(child));
  EXPECT_EQ((std::vector<UINT>{TVN_DELETEITEM, TVN_DELETEITEM}), Codes(Tree()));
}

TEST_F(TreeViewTest, NextItemCodesWalkTheOutline) {
  MakeSample();
  // a is opened while a2 stays closed, and the caret is a1. The table relies on exactly this
  // outline.
  Expand(a, TVE_EXPAND);
  Select(a1);
  const struct {
    const char* name;
    HTREEITEM from;
    UINT code;
    HTREEITEM want;
  } cases[] = {
      {"root", nullptr, TVGN_ROOT, a},
      {"child of the root", TVI_ROOT, TVGN_CHILD, a},
      {"child", a2, TVGN_CHILD, a2a},
      {"no child", a1, TVGN_CHILD, nullptr},
      {"next sibling", a, TVGN_NEXT, b},
      {"last sibling", c, TVGN_NEXT, nullptr},
      {"previous sibling", a2, TVGN_PREVIOUS, a1},
      {"parent", a2a, TVGN_PARENT, a2},
      {"parent of a root item", b, TVGN_PARENT, nullptr},
      {"next shown goes into an open branch", a, TVGN_NEXTVISIBLE, a1},
      {"next shown skips a closed branch", a2, TVGN_NEXTVISIBLE, b},
      {"an item in a closed branch is not shown", a2a, TVGN_NEXTVISIBLE, nullptr},
      {"previous shown", b, TVGN_PREVIOUSVISIBLE, a2},
      {"last shown", nullptr, TVGN_LASTVISIBLE, c},
      {"first shown", nullptr, TVGN_FIRSTVISIBLE, a},
      {"caret", nullptr, TVGN_CARET, a1},
      {"no drop target", nullptr, TVGN_DROPHILITE, nullptr},
  };
  for (const auto& k : cases) EXPECT_EQ(k.want, Next(k.from, k.code)) << k.name;
}

TEST_F(TreeViewTest, ItemFieldsRoundTripAndStateBitsKeepTheSelectionToTheCaret) {
  MakeSample();
  TVITEM set{};
  set.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
  // b1 is a leaf, so the child count read back is 0, while b reports 1.
  set.hItem = b1;
  set.pszText = const_cast<char*>("ﾌｧｲﾙ読込");
  set.lParam = 99;
  set.iImage = 3;
  set.iSelectedImage = 4;
  set.state = TVIS_BOLD | TVIS_SELECTED;
  set.stateMask = TVIS_BOLD | TVIS_SELECTED;
  EXPECT_TRUE(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
  // Eight bytes hold at most seven bytes of the label plus its terminator. The cut is counted in
  // bytes, not characters.
  char buf[8];
  TVITEM get{};
  get.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN;
  get.hItem = b1;
  get.pszText = buf;
  get.cchTextMax = sizeof buf;  // shorter than the label: cut, terminated
  get.stateMask = 0xFFFF;
  EXPECT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(std::string("ﾌｧｲﾙ読込").substr(0, 7), buf);
  EXPECT_EQ(99, get.lParam);
  EXPECT_EQ(3, get.iImage);
  EXPECT_EQ(4, get.iSelectedImage);
  EXPECT_EQ(0, get.cChildren);
  EXPECT_EQ(static_cast<UINT>(TVIS_BOLD), get.state);  // setting TVIS_SELECTED does not select
  EXPECT_EQ(nullptr, Selected());
  get.mask = TVIF_CHILDREN;
  get.hItem = b;
  SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(1, get.cChildren);
  // Setting and reading fields by message tells the parent nothing.
  EXPECT_TRUE(Tree().empty());
}

// --- selection -------------------------------------------------------------

TEST_F(TreeViewTest, SelectionIsAskedThenToldAndMayBeRefused) {
  MakeSample();
  EXPECT_TRUE(Select(b));
  std::vector<Told> t = Tree();
  ASSERT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}), Codes(t));
  for (const Told& n : t) {
    // A selection made by message is marked TVC_UNKNOWN. oldItem is null because nothing was
    // selected before.
    EXPECT_EQ(static_cast<UINT>(TVC_UNKNOWN), n.action);
    EXPECT_EQ(nullptr, n.oldItem);
    EXPECT_EQ(b, n.newItem);
    EXPECT_EQ(2, n.newParam);
  }
  EXPECT_TRUE(State(b) & TVIS_SELECTED);
  // The same item again: nothing to tell.
  EXPECT_TRUE(Select(b));
  EXPECT_TRUE(Tree().empty());
  // Refused: the selection stays and nothing more is told.
  answer = [](NMHDR* hdr, LRESULT* r) {
    *r = hdr->code == TVN_SELCHANGING;
    return true;
  };
  EXPECT_FALSE(Select(c));
  EXPECT_EQ(std::vector<UINT>{TVN_SELCHANGING}, Codes(Tree()));
  EXPECT_EQ(b, Selected());
  EXPECT_FALSE(State(c) & TVIS_SELECTED);
  answer = nullptr;
  // Selecting an item in a closed branch opens the branch first.
  EXPECT_TRUE(Select(a2a));
  t = Tree();
  ASSERT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_ITEMEXPANDING,
                               TVN_ITEMEXPANDED, TVN_SELCHANGED}),
            Codes(t));
  // The outer branch opens before the inner one: a is told first, then a2. The selection change is
  // told last, from b.
  EXPECT_EQ(a, t[1].newItem);
  EXPECT_EQ(a2, t[3].newItem);
  EXPECT_EQ(b, t[5].oldItem);
  EXPECT_EQ(a2a, t[5].newItem);
  EXPECT_FALSE(State(b) & TVIS_SELECTED);
  // No selection at all.
  EXPECT_TRUE(Select(nullptr));
  EXPECT_EQ(nullptr, Selected());
  EXPECT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}), Codes(Tree()));
}

TEST_F(TreeViewTest, ParentMayDestroyTheTreeWhileAskedAboutASelection) {
  MakeSample();
  answer = [this](NMHDR* hdr, LRESULT*) {
    // The tree is destroyed from inside its own notification. The answer returns false and leaves
    // the result at 0.
    if (hdr->code == TVN_SELCHANGING) DestroyWindow(tree);
    return false;
  };
  Select(b);
  EXPECT_FALSE(IsWindow(tree));
  std::vector<Told> t = Tree();
  // The selection never happened; the items were told they went.
  EXPECT_EQ(TVN_SELCHANGING, t.front().code);
  // All seven sample items are told they are deleted during the destroy, and the selection is
  // never told as changed.
  EXPECT_EQ(7, std::count_if(t.begin(), t.end(), [](const Told& n) { return n.code == TVN_DELETEITEM; }));
  EXPECT_EQ(0, std::count_if(t.begin(), t.end(), [](const Told& n) { return n.code == TVN_SELCHANGED; }));
}

// --- expansion -------------------------------------------------------------

TEST_F(TreeViewTest, ProgramExpansionIsToldOnlyTheFirstTime) {
  MakeSample();
  const struct {
    const char* name;
    HTREEITEM item;
    UINT action;
    BOOL result;
    std::vector<UINT> told;
    bool expanded;
  } steps[] = {
      {"first expansion is told", a, TVE_EXPAND, TRUE, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, true},
      {"expanding an open item", a, TVE_EXPAND, TRUE, {}, true},
      {"collapse after the first time", a, TVE_COLLAPSE, TRUE, {}, false},
      {"toggle opens it again, untold", a, TVE_TOGGLE, TRUE, {}, true},
      {"an item without children", a1, TVE_EXPAND, FALSE, {}, false},
      {"reset: collapsed and emptied", a, TVE_COLLAPSE | TVE_COLLAPSERESET, TRUE,
       {TVN_DELETEITEM, TVN_DELETEITEM, TVN_DELETEITEM}, false},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(s.result, Expand(s.item, s.action)) << s.name;
    EXPECT_EQ(s.told, Codes(Tree())) << s.name;
    EXPECT_EQ(s.expanded, Expanded(s.item)) << s.name;
  }
  EXPECT_TRUE(Children(a).empty());
  EXPECT_FALSE(State(a) & TVIS_EXPANDEDONCE);
}

TEST_F(TreeViewTest, ExpansionRefusedByTheParentKeepsTheItemAsItWas) {
  MakeSample();
  answer = [](NMHDR* hdr, LRESULT* r) {
    *r = hdr->code == TVN_ITEMEXPANDING;
    return true;
  };
  EXPECT_FALSE(Expand(a, TVE_EXPAND));
  std::vector<Told> t = Tree();
  ASSERT_EQ(std::vector<UINT>{TVN_ITEMEXPANDING}, Codes(t));
  EXPECT_EQ(static_cast<UINT>(TVE_EXPAND), t[0].action);
  EXPECT_EQ(a, t[0].newItem);
  EXPECT_FALSE(Expanded(a));
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Shown());
  // The user's click on the button is refused the same way; the item is not selected.
  ClickAt(ButtonCentre(a));
  EXPECT_EQ(std::vector<UINT>{TVN_ITEMEXPANDING}, Codes(Tree()));
  EXPECT_FALSE(Expanded(a));
  EXPECT_EQ(nullptr, Selected());
  answer = nullptr;
  // With the refusing answer removed, the same button click goes through.
  ClickAt(ButtonCentre(a));
  t = Tree();
  ASSERT_EQ((std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}), Codes(t));
  EXPECT_EQ(static_cast<UINT>(TVE_EXPAND), t[1].action);
  EXPECT_EQ((std::vector<std::string>{"A", "A1", "A2", "B", "C"}), Shown());
  // The user is always asked, even after the first time.
  ClickAt(ButtonCentre(a));
  t = Tree();
  ASSERT_EQ((std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}), Codes(t));
  EXPECT_EQ(static_cast<UINT>(TVE_COLLAPSE), t[0].action);
}

TEST_F(TreeViewTest, CollapsingAroundTheSelectionMovesItToTheCollapsedItem) {
  MakeSample();
  Select(a2a);
  // Discards the notifications of the selection, which also opened a and a2, so only the collapse
  // is checked.
  Tree();
  EXPECT_TRUE(Expand(a, TVE_COLLAPSE));
  std::vector<Told> t = Tree();
  ASSERT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}), Codes(t));
  EXPECT_EQ(a2a, t[1].oldItem);
  EXPECT_EQ(a, t[1].newItem);
  EXPECT_EQ(a, Selected());
}

TEST_F(TreeViewTest, ChildrenOnDemandAreAddedWhileTheItemOpens) {
  MakeTree();
  TVINSERTSTRUCT tvis{};
  tvis.hParent = TVI_ROOT;
  tvis.hInsertAfter = TVI_LAST;
  tvis.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  tvis.item.pszText = const_cast<char*>("folder");
  // I_CHILDRENCALLBACK makes the tree ask the parent for the child count through TVN_GETDISPINFO
  // whenever it needs one.
  tvis.item.cChildren = I_CHILDRENCALLBACK;
  HTREEITEM folder = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&tvis)));
  int asked = 0;
  answer = [&](NMHDR* hdr, LRESULT*) {
    if (hdr->code == TVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(hdr);
      if (di->item.mask & TVIF_CHILDREN) {
        // Answering 1 gives the item a button and lets it expand even though it has no children
        // yet.
        di->item.cChildren = 1;
        ++asked;
      }
    }
    if (hdr->code == TVN_ITEMEXPANDING) {
      // Children added while TVN_ITEMEXPANDING is being answered are shown by that same expansion.
      Add(folder, "sub 1");
      Add(folder, "sub 2");
    }
    return false;
  };
  Settle();
  EXPECT_GT(asked, 0);  // painting the button asked
  EXPECT_TRUE(Expand(folder, TVE_EXPAND));
  EXPECT_EQ((std::vector<std::string>{"folder", "sub 1", "sub 2"}), Shown());
  // With children of its own the item no longer asks.
  asked = 0;
  Settle();
  EXPECT_EQ(0, asked);
}

// --- display information from the parent -----------------------------------

TEST_F(TreeViewTest, CallbackLabelsAndImagesComeFromTheParentUntilItKeepsThem) {
  MakeTree();
  TVINSERTSTRUCT tvis{};
  tvis.hParent = TVI_ROOT;
  tvis.hInsertAfter = TVI_LAST;
  tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  // The label and the normal image come from the parent, while the selected image 5 is stored in
  // the item.
  tvis.item.pszText = LPSTR_TEXTCALLBACK;
  tvis.item.iImage = I_IMAGECALLBACK;
  tvis.item.iSelectedImage = 5;
  tvis.item.lParam = 7;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&tvis)));
  bool keep = false;
  answer = [&](NMHDR* hdr, LRESULT*) {
    if (hdr->code != TVN_GETDISPINFO) return false;
    auto* di = reinterpret_cast<NMTVDISPINFO*>(hdr);
    // The settings dialog copies its page caption into the buffer given.
    if (di->item.mask & TVIF_TEXT) strcpy(di->item.pszText, "Drag＆Drop");
    if (di->item.mask & TVIF_IMAGE) di->item.iImage = 2;
    // TVIF_DI_SETITEM in the answer's mask makes the tree store the values given and stop asking
    // for them.
    if (keep) di->item.mask |= TVIF_DI_SETITEM;
    return false;
  };
  TVITEM get{};
  char buf[64];
  get.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  get.hItem = item;
  get.pszText = buf;
  get.cchTextMax = sizeof buf;
  SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_STREQ("Drag＆Drop", buf);
  EXPECT_EQ(2, get.iImage);
  EXPECT_EQ(5, get.iSelectedImage);
  std::vector<Told> t = Tree(true);
  // One request covers both callback fields, so its mask is text and image and not the stored
  // selected image.
  ASSERT_EQ(1u, t.size());  // one request for both callback fields
  EXPECT_EQ(static_cast<UINT>(TVIF_TEXT | TVIF_IMAGE), t[0].mask);
  EXPECT_EQ(item, t[0].newItem);
  EXPECT_EQ(7, t[0].newParam);
  // Painting asks again, every time...
  InvalidateRect(tree, nullptr, TRUE);
  Settle();
  InvalidateRect(tree, nullptr, TRUE);
  UpdateWindow(tree);
  EXPECT_FALSE(Tree(true).empty());
  // ...until the parent answers with TVIF_DI_SETITEM.
  keep = true;
  get.mask = TVIF_TEXT | TVIF_IMAGE;
  SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  keep = false;
  Tree(true);
  InvalidateRect(tree, nullptr, TRUE);
  UpdateWindow(tree);
  // The stored label is read back and the repaint asks nothing: the item no longer calls back.
  EXPECT_EQ("Drag＆Drop", Text(item));
  EXPECT_TRUE(Tree(true).empty());
}

// --- deleting --------------------------------------------------------------

TEST_F(TreeViewTest, DeletingTellsChildrenBeforeParentsAndMovesTheSelectionFirst) {
  MakeSample();
  Select(a2);
  Tree();
  // The selected a2 lies inside a, so the selection is moved off the branch before anything is
  // deleted.
  EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  std::vector<Told> t = Tree();
  ASSERT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, TVN_DELETEITEM, TVN_DELETEITEM, TVN_DELETEITEM,
                               TVN_DELETEITEM}),
            Codes(t));
  // The selection goes to the next sibling of what is deleted.
  EXPECT_EQ(a2, t[1].oldItem);
  EXPECT_EQ(b, t[1].newItem);
  std::vector<LPARAM> gone;
  // The deleted items' params come out as 11, 121, 12, 1. Children go before their parents, depth
  // first, in sibling order.
  for (size_t i = 2; i < t.size(); ++i) gone.push_back(t[i].oldParam);
  EXPECT_EQ((std::vector<LPARAM>{11, 121, 12, 1}), gone);
  EXPECT_EQ(b, Selected());
  // B, B1 and C remain.
  EXPECT_EQ(3, SendMessage(tree, TVM_GETCOUNT, 0, 0));
  // The last child gone, its parent loses the button; an unknown item is refused.
  SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b1));
  TVITEM get{};
  get.mask = TVIF_CHILDREN;
  get.hItem = b;
  SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(0, get.cChildren);
  // a was already deleted, so its handle is refused.
  EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  Tree();
  // Everything: the selection is given up once, then each item is told.
  SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  t = Tree();
  // Only B and C remain after B1 is gone, so two deletes follow the selection being cleared.
  EXPECT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, TVN_DELETEITEM, TVN_DELETEITEM}), Codes(t));
  EXPECT_EQ(nullptr, t[1].newItem);
  EXPECT_EQ(0, SendMessage(tree, TVM_GETCOUNT, 0, 0));
  EXPECT_EQ(nullptr, Selected());
}

TEST_F(TreeViewTest, DestroyingTellsEveryItemWithoutMovingTheSelection) {
  MakeSample();
  Select(b1);
  Tree();
  DestroyWindow(tree);
  std::vector<Told> t = Tree();
  // Destroying the window tells all seven items and sends no selection notifications.
  EXPECT_EQ(std::vector<UINT>(7, TVN_DELETEITEM), Codes(t));
}

// --- keyboard and mouse ----------------------------------------------------

TEST_F(TreeViewTest, KeysMoveTheSelectionAndOpenAndCloseItems) {
  MakeSample();
  SetFocus(tree);
  // A selection made by message before the key walk. Tree() drops its notifications.
  Select(a);
  Tree();
  const struct {
    int vk;
    HTREEITEM* sel;
    std::vector<std::string> shown;
  } steps[] = {
      {VK_DOWN, &b, {"A", "B", "C"}},
      {VK_UP, &a, {"A", "B", "C"}},
      {VK_RIGHT, &a, {"A", "A1", "A2", "B", "C"}},  // opens
      {VK_RIGHT, &a1, {"A", "A1", "A2", "B", "C"}},  // then goes in
      {VK_DOWN, &a2, {"A", "A1", "A2", "B", "C"}},
      {VK_ADD, &a2, {"A", "A1", "A2", "A2a", "B", "C"}},
      {VK_RIGHT, &a2a, {"A", "A1", "A2", "A2a", "B", "C"}},
      {VK_LEFT, &a2, {"A", "A1", "A2", "A2a", "B", "C"}},  // to the parent
      {VK_LEFT, &a2, {"A", "A1", "A2", "B", "C"}},          // closes
      {VK_BACK, &a, {"A", "A1", "A2", "B", "C"}},
      {VK_END, &c, {"A", "A1", "A2", "B", "C"}},
      {VK_HOME, &a, {"A", "A1", "A2", "B", "C"}},
      {VK_SUBTRACT, &a, {"A", "B", "C"}},
      {VK_MULTIPLY, &a, {"A", "A1", "A2", "A2a", "B", "C"}},  // the whole branch
      {VK_NEXT, &c, {"A", "A1", "A2", "A2a", "B", "C"}},
      {VK_PRIOR, &a, {"A", "A1", "A2", "A2a", "B", "C"}},
  };
  // Each row presses one key and then checks the caret and the rows shown. Backspace goes to the
  // parent; End and Page Down reach C because every row fits; * opens the whole branch, A2a
  // included.
  for (const auto& s : steps) {
    Press(s.vk);
    EXPECT_EQ(*s.sel, Selected()) << "key " << s.vk;
    EXPECT_EQ(s.shown, Shown()) << "key " << s.vk;
  }
  // Moves by key say so; the parent hears of the key first.
  told.clear();
  Press(VK_DOWN);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(TVN_KEYDOWN, told.front().code);
  std::vector<Told> t = Tree();
  ASSERT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}), Codes(t));
  // The change caused by the key is marked TVC_BYKEYBOARD.
  EXPECT_EQ(static_cast<UINT>(TVC_BYKEYBOARD), t[1].action);
}

TEST_F(TreeViewTest, TypingSelectsByTheFirstLettersOfShownLabels) {
  MakeTree();
  for (const char* name : {"Drag＆Drop", "ﾌｧｲﾙﾌｨﾙﾀ", "ﾌｧｲﾙｿｰﾄ", "Tempﾌｫﾙﾀﾞ", "temp2", "Default"}) Add(TVI_ROOT, name);
  SetFocus(tree);
  // WM_CHAR is sent straight to the tree. The cast to unsigned char keeps bytes above 127 from
  // being sign-extended.
  auto type = [&](char ch) { SendMessage(tree, WM_CHAR, static_cast<unsigned char>(ch), 0); };
  // Matching ignores case: "t" selects the first label starting with T, and repeating the letter
  // steps to the next match and wraps.
  type('t');
  EXPECT_EQ("Tempﾌｫﾙﾀﾞ", Text(Selected()));
  type('t');  // the same letter again: the next one
  EXPECT_EQ("temp2", Text(Selected()));
  type('t');
  EXPECT_EQ("Tempﾌｫﾙﾀﾞ", Text(Selected()));
  type('e');  // "ttte" matches nothing: the selection stays
  EXPECT_EQ("Tempﾌｫﾙﾀﾞ", Text(Selected()));
}

TEST_F(TreeViewTest, ClicksSelectLabelsToggleButtonsAndDoubleClicksToggleItems) {
  MakeSample();
  ClickAt(LabelCentre(b));
  EXPECT_EQ(tree, GetFocus());
  EXPECT_EQ(b, Selected());
  std::vector<Told> t = Tree();
  ASSERT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}), Codes(t));
  // A change made by a click is marked TVC_BYMOUSE.
  EXPECT_EQ(static_cast<UINT>(TVC_BYMOUSE), t[1].action);
  // The button opens without selecting.
  ClickAt(ButtonCentre(a));
  EXPECT_TRUE(Expanded(a));
  EXPECT_EQ(b, Selected());
  // Right of a label: nothing.
  RECT label = ItemRect(c);
  // 20 pixels right of C's label is empty row space, and clicking there leaves the selection on b.
  ClickAt(POINT{label.right + 20, label.top + 2});
  EXPECT_EQ(b, Selected());
  // A double click selects (first click) and toggles; a parent that takes
  // NM_DBLCLK keeps the toggle away.
  DoubleClickAt(LabelCentre(a2));
  EXPECT_EQ(a2, Selected());
  EXPECT_TRUE(Expanded(a2));
  answer = [](NMHDR* hdr, LRESULT* r) {
    *r = hdr->code == NM_DBLCLK;
    return true;
  };
  told.clear();
  // a2 is open from the first double click, so a toggle would close it. It stays open because the
  // parent took NM_DBLCLK.
  DoubleClickAt(LabelCentre(a2));
  EXPECT_TRUE(Expanded(a2));
  std::vector<UINT> clicks;
  for (const Told& n : told)
    if (n.code == NM_CLICK || n.code == NM_DBLCLK) clicks.push_back(n.code);
  // The first click of the pair sends NM_CLICK and the second NM_DBLCLK.
  EXPECT_EQ((std::vector<UINT>{NM_CLICK, NM_DBLCLK}), clicks);
}

TEST_F(TreeViewTest, HitTestNamesThePartUnderThePoint) {
  MakeSample();
  Expand(a, TVE_EXPAND);
  RECT label = ItemRect(a2);
  POINT button = ButtonCentre(a2);
  // Every point in the table but the last three uses the vertical middle of a2's row.
  int cy = (label.top + label.bottom) / 2;
  const struct {
    const char* name;
    POINT pt;
    UINT flags;
    HTREEITEM item;
  } cases[] = {
      {"label", {label.left + 3, cy}, TVHT_ONITEMLABEL, a2},
      {"button", button, TVHT_ONITEMBUTTON, a2},
      {"indent", {2, cy}, TVHT_ONITEMINDENT, a2},
      {"right of the label", {label.right + 5, cy}, TVHT_ONITEMRIGHT, a2},
      {"button column of an item without children", ButtonCentre(a1), TVHT_ONITEMINDENT, a1},
      {"below the last row", {label.left, 190}, TVHT_NOWHERE, nullptr},
      {"above the window", {label.left, -5}, TVHT_ABOVE, nullptr},
      {"left of the window", {-5, cy}, TVHT_TOLEFT, nullptr},
  };
  for (const auto& k : cases) {
    TVHITTESTINFO ht{};
    ht.pt = k.pt;
    HTREEITEM got = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
    EXPECT_EQ(k.item, got) << k.name;
    // The item is returned and also written into the structure.
    EXPECT_EQ(k.item, ht.hItem) << k.name;
    EXPECT_EQ(k.flags, ht.flags) << k.name;
  }
}

// --- visibility and scrolling ----------------------------------------------

TEST_F(TreeViewTest, EnsureVisibleOpensBranchesAndScrollsJustEnough) {
  MakeTree();
  // Five rows high.
  int h = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
  // The window is resized to exactly five rows; the assertion confirms the tree counts five.
  SetWindowPos(tree, nullptr, 0, 0, 200, 5 * h, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(5, SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
  std::vector<HTREEITEM> roots;
  for (int i = 0; i < 40; ++i) roots.push_back(Add(TVI_ROOT, ("root " + std::to_string(i)).c_str(), i));
  // deep lies under root 30, which stays closed, so deep starts out hidden.
  HTREEITEM deep = Add(roots[30], "deep");
  Settle();
  BOOL shown;
  ItemRect(deep, TRUE, &shown);
  EXPECT_FALSE(shown);  // inside a closed branch
  SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep));
  EXPECT_TRUE(Expanded(roots[30]));
  RECT rc = ItemRect(deep, FALSE, &shown);
  EXPECT_TRUE(shown);
  // Brought up from below (row 31): it stands in the last row.
  EXPECT_EQ(4 * h, rc.top);
  // deep is row 31, after roots 0 to 30. Scrolling only until it stands in the fifth row puts row
  // 31 - 4 = 27, roots[27], at the top.
  EXPECT_EQ(roots[27], Next(nullptr, TVGN_FIRSTVISIBLE));
  // Scrolling by the bar moves the first row.
  SendMessage(tree, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(roots[0], Next(nullptr, TVGN_FIRSTVISIBLE));
  SendMessage(tree, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(roots[1], Next(nullptr, TVGN_FIRSTVISIBLE));
  SendMessage(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
  // From row 1 a page down is expected to move the top row to 5.
  EXPECT_EQ(roots[5], Next(nullptr, TVGN_FIRSTVISIBLE));
  // The last page is full: 41 rows, the first of the last five is row 36.
  SendMessage(tree, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(roots[35], Next(nullptr, TVGN_FIRSTVISIBLE));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(tree, SB_VERT, &si);
  EXPECT_EQ(40, si.nMax);
  EXPECT_EQ(5u, si.nPage);
  // The range runs 0 to 40, one unit per row. The page is 5 rows and the position is the top row,
  // 36.
  EXPECT_EQ(36, si.nPos);
  // An item made first visible; then the branch of the first row closes,
  // and its item takes the first row.
  EXPECT_TRUE(Select(deep, TVGN_FIRSTVISIBLE));
  EXPECT_EQ(deep, Next(nullptr, TVGN_FIRSTVISIBLE));
  Expand(roots[30], TVE_COLLAPSE);
  EXPECT_EQ(roots[30], Next(nullptr, TVGN_FIRSTVISIBLE));
}

TEST_F(TreeViewTest, ThousandsOfItemsInsertAndWalkInOrder) {
  MakeTree();
  // Painting is suspended for the 20,100 inserts and resumed before the checks.
  SendMessage(tree, WM_SETREDRAW, FALSE, 0);
  const int kFolders = 200, kEach = 100;
  std::vector<HTREEITEM> folders;
  for (int f = 0; f < kFolders; ++f) {
    HTREEITEM h = Add(TVI_ROOT, ("folder " + std::to_string(f)).c_str(), f);
    folders.push_back(h);
    for (int i = 0; i < kEach; ++i) Add(h, "file", f * 1000 + i);
  }
  SendMessage(tree, WM_SETREDRAW, TRUE, 0);
  EXPECT_EQ(kFolders * (kEach + 1), SendMessage(tree, TVM_GETCOUNT, 0, 0));
  for (HTREEITEM h : folders) Expand(h, TVE_EXPAND);
  Settle();
  // The last row, reached by End, is the last file of the last folder.
  SetFocus(tree);
  Select(folders[0]);
  // With every folder open, End reaches the last row. Its param is 199 * 1000 + 99 = 199099.
  Press(VK_END);
  TVITEM get{};
  get.mask = TVIF_PARAM;
  get.hItem = Selected();
  SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ((kFolders - 1) * 1000 + kEach - 1, get.lParam);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(tree, SB_VERT, &si);
  // One scroll unit per row: 20,100 rows give a maximum of 20,099.
  EXPECT_EQ(kFolders * (kEach + 1) - 1, si.nMax);
  // Deleting TVI_ROOT empties the whole tree in one call.
  SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(0, SendMessage(tree, TVM_GETCOUNT, 0, 0));
}

TEST_F(TreeViewTest, LongLabelsScrollSideways) {
  MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 80, 100);
  HTREEITEM item = Add(TVI_ROOT, "a label much wider than the window");
  Settle();  // painting measures the label
  RECT client;
  GetClientRect(tree, &client);
  RECT before = ItemRect(item);
  ASSERT_GT(before.right, client.right);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &si));
  // The horizontal range is measured in pixels and ends at the label's right edge.
  EXPECT_EQ(before.right - 1, si.nMax);
  SendMessage(tree, WM_HSCROLL, SB_LINERIGHT, 0);
  // One line to the right moves the content 8 pixels.
  EXPECT_EQ(before.left - 8, ItemRect(item).left);
  SendMessage(tree, WM_HSCROLL, SB_RIGHT, 0);
  // Scrolling fully right brings the label's right edge to the client area's right edge.
  EXPECT_EQ(client.right, ItemRect(item).right);
  SendMessage(tree, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(before.left, ItemRect(item).left);
}

// --- the picture -----------------------------------------------------------

TEST_F(TreeViewTest, SelectionGreysWithoutTheFocusOnlyWhenShownAlways) {
  // Builds the sample once without and once with TVS_SHOWSELALWAYS. Each tree is destroyed before
  // the next MakeSample replaces it.
  for (DWORD always : {0ul, static_cast<unsigned long>(TVS_SHOWSELALWAYS)}) {
    SCOPED_TRACE(always ? "shown always" : "hidden");
    MakeSample(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | always);
    SetFocus(tree);
    Select(b);
    RECT label = ItemRect(b);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), PixelOf(tree, label.right - 2, (label.top + label.bottom) / 2));
    SetFocus(parent);
    // Without the focus, a tree with TVS_SHOWSELALWAYS draws the selected label in the button face
    // colour. Without that style the label is drawn in the window colour, like the background.
    EXPECT_EQ(GetSysColor(always ? COLOR_BTNFACE : COLOR_WINDOW),
              PixelOf(tree, label.right - 2, (label.top + label.bottom) / 2));
    DestroyWindow(tree);
  }
}

TEST_F(TreeViewTest, ItemsShowTheirImageAndTheSelectionItsSelectedImage) {
  MakeTree();
  HIMAGELIST images = SolidImages();
  // TVM_SETIMAGELIST returns the list it replaces, which is none for a new tree.
  EXPECT_EQ(nullptr, reinterpret_cast<HIMAGELIST>(
                         SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images))));
  EXPECT_GE(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0), 18);  // room for the images
  TVINSERTSTRUCT tvis{};
  tvis.hParent = TVI_ROOT;
  tvis.hInsertAfter = TVI_LAST;
  tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tvis.item.pszText = const_cast<char*>("ﾌｫﾙﾀﾞ");
  tvis.item.iImage = 0;
  tvis.item.iSelectedImage = 1;
  HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&tvis)));
  // The second item reuses the structure: normal image 2 and selected image 1.
  tvis.item.iImage = 2;
  HTREEITEM second = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&tvis)));
  Select(first);
  // The image stands just left of the label.
  auto imageColour = [&](HTREEITEM item) {
    RECT label = ItemRect(item);
    // Nine pixels left of the label lands inside the item's image.
    return PixelOf(tree, label.left - 9, (label.top + label.bottom) / 2);
  };
  // The selected item shows its selected image and the other its normal one. Moving the selection
  // swaps which image each shows.
  EXPECT_EQ(SolidRef(1), imageColour(first));
  EXPECT_EQ(SolidRef(2), imageColour(second));
  Select(second);
  EXPECT_EQ(SolidRef(0), imageColour(first));
  EXPECT_EQ(SolidRef(1), imageColour(second));
  // The tree is destroyed before the image list it draws with.
  DestroyWindow(tree);
  ImageList_Destroy(images);
}

TEST_F(TreeViewTest, LinesAreDottedAndButtonsBoxed) {
  MakeSample();
  Expand(a, TVE_EXPAND);
  POINT bc = ButtonCentre(a2);
  COLORREF line = GetSysColor(COLOR_GRAYTEXT), sign = GetSysColor(COLOR_WINDOWTEXT);
  // The box's frame and the minus/plus sign of the closed item.
  EXPECT_EQ(line, PixelOf(tree, bc.x - 4, bc.y));
  EXPECT_EQ(sign, PixelOf(tree, bc.x - 2, bc.y));
  // The vertical bar two pixels above the middle is drawn only for a closed item, which makes its
  // sign a plus.
  EXPECT_EQ(sign, PixelOf(tree, bc.x, bc.y - 2));  // closed: a plus
  POINT open = ButtonCentre(a);
  EXPECT_NE(sign, PixelOf(tree, open.x, open.y - 2));  // open: a minus
  // The vertical line joining A1 to A2 below A's button: every other pixel.
  RECT r1 = ItemRect(a1);
  int x = bc.x;
  int dots = 0;
  // a2's button column is the column of the line that joins A1 to A2. Across A1's row it is
  // sampled pixel by pixel, counting the line colour.
  for (int y = r1.top; y < r1.bottom; ++y) dots += PixelOf(tree, x, y) == line;
  EXPECT_EQ((r1.bottom - r1.top) / 2, dots);
  // Kept for a look after the run.
  SetFocus(tree);
  Select(a2a);
  const std::string dir = TEST_OUTPUT_DIR;
  // The result of mkdir is ignored, so a folder that already exists does not matter.
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(bfwin::WriteWindowPng(tree, (dir + "/treeview.png").c_str()));
  // Without TVS_HASLINES nothing is drawn there.
  DestroyWindow(tree);
  // A second tree is built with the same outline but without TVS_HASLINES, and the same column is
  // sampled.
  MakeSample(TVS_HASBUTTONS | TVS_LINESATROOT);
  Expand(a, TVE_EXPAND);
  r1 = ItemRect(a1);
  dots = 0;
  for (int y = r1.top; y < r1.bottom; ++y) dots += PixelOf(tree, ButtonCentre(a2).x, y) == line;
  EXPECT_EQ(0, dots);
}

}  // namespace
