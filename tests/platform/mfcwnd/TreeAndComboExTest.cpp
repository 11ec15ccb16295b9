// CTreeCtrl and CComboBoxEx as the program's dialogs use them: a tree
// whose labels come from the parent's message map (TVN_GETDISPINFO) and
// whose selection changes reach it (TVN_SELCHANGED), and a drive box whose
// items carry images and whose selection changes reach ON_CBN_SELCHANGE.
#include <cstring>
#include <string>
#include <vector>

#include "MfcTest.h"
#include "afxcmn.h"
#include "commctrl.h"

using namespace mfctest;

namespace {

// The control ids that the message map below routes on.
const UINT kTreeId = 1010, kDriveId = 1016;

// An image list class of the framework's kind, for SetImageList.
class CTestImageList {
public:
  // A 16 by 16 masked 32-bit list made at once; the constructor makes it the current list, so that
  // FromHandle can turn the control's HIMAGELIST back into it.
  CTestImageList() : m_h(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0)) { s_current = this; }
  ~CTestImageList() {
    s_current = nullptr;
    ImageList_Destroy(m_h);
  }
  HIMAGELIST GetSafeHandle() const { return m_h; }
  // Only the one live list is known, and any other handle gives nullptr; so SetImageList returns
  // nullptr the first time and &images the second.
  static CTestImageList* FromHandle(HIMAGELIST h) { return s_current && s_current->m_h == h ? s_current : nullptr; }

private:
  HIMAGELIST m_h;
  // One list at a time: a second instance replaces it, and destroying either clears it.
  static CTestImageList* s_current;
};
CTestImageList* CTestImageList::s_current = nullptr;

class CControlsParent : public CWnd {
public:
  CTreeCtrl m_tree;
  CComboBoxEx m_drives;
  // Indexed by each callback item's lParam in OnGetDispInfo, so every such lParam must be a valid
  // index.
  std::vector<std::string> m_captions;
  CallLog m_log;

protected:
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    if (info->item.mask & TVIF_TEXT) {
      const std::string& caption = m_captions[static_cast<size_t>(info->item.lParam)];
      // A caption shorter than cchTextMax, which leaves room for its terminator, is copied into
      // the control's buffer; a longer one is handed over as a pointer into m_captions, which
      // outlives the call, so the 600-character label still reads whole.
      if (caption.size() < static_cast<size_t>(info->item.cchTextMax)) strcpy(info->item.pszText, caption.c_str());
      else info->item.pszText = const_cast<char*>(caption.c_str());
    }
    *pResult = 0;
  }
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    m_log.Add("OnSelChanged %d -> %d", static_cast<int>(nm->itemOld.lParam), static_cast<int>(nm->itemNew.lParam));
    *pResult = 0;
  }
  afx_msg void OnDriveSelChange() { m_log.Add("OnDriveSelChange %d", m_drives.GetCurSel()); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlsParent, CWnd)
  ON_NOTIFY(TVN_GETDISPINFO, kTreeId, OnGetDispInfo)
  ON_NOTIFY(TVN_SELCHANGED, kTreeId, OnSelChanged)
  ON_CBN_SELCHANGE(kDriveId, OnDriveSelChange)
END_MESSAGE_MAP()

class TreeAndComboExTest : public MfcTest {
protected:
  void SetUp() override {
    // Subclassing the plain window routes its controls' notifications through CControlsParent's
    // map.
    ASSERT_TRUE(parent.SubclassWindow(CreatePlainWindow("controls", nullptr, WS_POPUP | WS_VISIBLE)));
    ::MoveWindow(parent.m_hWnd, 50, 50, 400, 300, TRUE);
  }
  CControlsParent parent;
};

TEST_F(TreeAndComboExTest, TreeLabelsComeFromTheParentsMapAndSelectionsAreTold) {
  CRect rc(10, 10, 200, 200);
  ASSERT_TRUE(parent.m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                       TVS_SHOWSELALWAYS,
                                   rc, &parent, kTreeId));
  CTreeCtrl& tree = parent.m_tree;
  parent.m_captions = {"Drag＆Drop", "ﾌｧｲﾙﾌｨﾙﾀ", std::string(600, 'x')};
  std::vector<HTREEITEM> items;
  for (LPARAM i = 0; i < 3; ++i)
    items.push_back(tree.InsertItem(TVIF_TEXT | TVIF_PARAM, LPSTR_TEXTCALLBACK, 0, 0, 0, 0, i, TVI_ROOT, TVI_LAST));
  HTREEITEM child = tree.InsertItem("子", items[1]);
  EXPECT_EQ(4u, tree.GetCount());
  std::vector<std::string> walked;
  // Sibling links walk only the three roots, so the child is left out and the result matches
  // m_captions.
  for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) walked.push_back(tree.GetItemText(h).operator LPCTSTR());
  EXPECT_EQ(parent.m_captions, walked);  // the long label read whole
  EXPECT_EQ(items[1], tree.GetParentItem(child));
  EXPECT_EQ(child, tree.GetChildItem(items[1]));
  EXPECT_TRUE(tree.ItemHasChildren(items[1]));
  EXPECT_FALSE(tree.ItemHasChildren(items[0]));
  // The item data is the lParam given at insertion, 2 for the third item.
  EXPECT_EQ(2u, tree.GetItemData(items[2]));
  EXPECT_TRUE(tree.SetItemData(items[2], 77));
  EXPECT_EQ(77u, tree.GetItemData(items[2]));

  EXPECT_TRUE(tree.SelectItem(items[1]));
  EXPECT_TRUE(tree.SelectItem(items[0]));
  EXPECT_EQ(items[0], tree.GetSelectedItem());
  // Each SelectItem call reaches OnSelChanged once, in order.
  EXPECT_EQ((std::vector<std::string>{"OnSelChanged 0 -> 1", "OnSelChanged 1 -> 0"}), parent.m_log.Take());

  EXPECT_TRUE(tree.Expand(items[1], TVE_EXPAND));
  EXPECT_TRUE(tree.GetItemState(items[1], TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(child, tree.GetNextVisibleItem(items[1]));
  CRect label;
  ASSERT_TRUE(tree.GetItemRect(child, &label, TRUE));
  UINT flags = 0;
  EXPECT_EQ(child, tree.HitTest(label.CenterPoint(), &flags));
  EXPECT_EQ(static_cast<UINT>(TVHT_ONITEMLABEL), flags);

  CTestImageList images;
  EXPECT_EQ(nullptr, tree.SetImageList(&images, TVSIL_NORMAL));
  EXPECT_EQ(&images, tree.SetImageList(&images, TVSIL_NORMAL));
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(0u, tree.GetCount());
}

TEST_F(TreeAndComboExTest, DriveBoxItemsCarryImagesAndSelectionChangesReachTheMap) {
  CRect rc(10, 10, 130, 150);
  ASSERT_TRUE(parent.m_drives.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, rc, &parent,
                                     kDriveId));
  CComboBoxEx& drives = parent.m_drives;
  CTestImageList images;
  EXPECT_EQ(nullptr, drives.SetImageList(&images));
  const char* roots[] = {"C:", "D:", "E:"};
  for (int i = 0; i < 3; ++i) {
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = i;
    item.pszText = const_cast<char*>(roots[i]);
    // Item i gets image i + 1, so "C:" at index 0 reads back with image 1.
    item.iImage = item.iSelectedImage = i + 1;
    EXPECT_EQ(i, drives.InsertItem(&item));
  }
  EXPECT_EQ(3, drives.GetCount());
  // With item 0 selected, asking for item -1 below gives "C:".
  drives.SetCurSel(0);
  CString text;
  drives.GetLBText(2, text);
  EXPECT_STREQ("E:", text);
  COMBOBOXEXITEM got{};
  char buf[8];
  got.mask = CBEIF_TEXT | CBEIF_IMAGE;
  got.iItem = -1;  // the item shown in the field
  got.pszText = buf;
  got.cchTextMax = sizeof buf;
  ASSERT_TRUE(drives.GetItem(&got));
  EXPECT_STREQ("C:", buf);
  EXPECT_EQ(1, got.iImage);
  CComboBox* inner = drives.GetComboBoxCtrl();
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(reinterpret_cast<HWND>(drives.SendMessage(CBEM_GETCOMBOCONTROL)), inner->m_hWnd);
  EXPECT_EQ(nullptr, drives.GetEditCtrl());  // a drop-down list has no edit

  drives.SetFocus();
  bftest::BringToFront(parent.m_hWnd);
  // Focus is given again after the window comes to the front, so the key press reaches the drive
  // box.
  drives.SetFocus();
  // Down in a drop-down list moves the selection from 0 to 1; only the last logged call is
  // checked, since earlier ones may come too.
  bftest::PressKeys({VK_DOWN});
  bftest::Pump();
  std::vector<std::string> calls = parent.m_log.Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("OnDriveSelChange 1", calls.back());
  // DeleteItem gives the count left, 2 of 3, and CB_ERR for index 5, which does not exist.
  EXPECT_EQ(2, drives.DeleteItem(0));
  EXPECT_EQ(CB_ERR, drives.DeleteItem(5));
}

}  // namespace
