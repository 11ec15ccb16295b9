// CListCtrl: the framework's calls on a report list view, as the archive view makes
// and reads its rows.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>
#include <commctrl.h>

namespace {

// Builds a two-column report list in a popup parent, fills three rows, then checks text read-back,
// selection order and clearing.
TEST(CListCtrlTest, ReportRowsTakeTheirColumnTextsAndGiveBackTheSelectedRowsInOrder) {
  CWnd parent;
  // The list needs a parent window, and a popup created without WS_VISIBLE stays off screen.
  ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 400, 300), NULL, 0));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &parent, 3010));
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
  EXPECT_EQ(list.InsertColumn(0, "ﾌｧｲﾙ", LVCFMT_LEFT, 220), 0);
  EXPECT_EQ(list.InsertColumn(1, "ｻｲｽﾞ", LVCFMT_RIGHT, 70), 1);
  EXPECT_EQ(list.GetColumnWidth(0), 220);

  list.SetItemCount(3);
  // Rows go in at indexes 0 to 2, each with image index i; row 1 gets "-" in the size column and
  // the others get "1 Byte".
  for (int i = 0; i < 3; ++i) {
    CString name;
    name.Format("entry%d.txt", i);
    EXPECT_EQ(list.InsertItem(i, name, i), i);
    EXPECT_TRUE(list.SetItemText(i, 1, i == 1 ? "-" : "1 Byte"));
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(2, 0), "entry2.txt");
  EXPECT_EQ(list.GetItemText(1, 1), "-");
  // A text longer than the first buffer comes back whole.
  const CString longName(std::string(700, 'n').c_str());
  list.SetItemText(0, 0, longName);
  EXPECT_EQ(list.GetItemText(0, 0), longName);

  EXPECT_EQ(list.GetSelectedCount(), 0u);
  EXPECT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_TRUE(list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  // GetNextItem walks selected rows by index, not by the order they were selected: from -1 it
  // finds 0, then 2, then -1 when none is left.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(list.GetNextItem(0, LVNI_SELECTED), 2);
  EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));

  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
  parent.DestroyWindow();
}

}  // namespace
