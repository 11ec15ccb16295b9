// The extended combo box: items with images, indents and program values,
// the combo box messages it passes on, its child's notifications reaching
// the parent as its own, its height, and the images drawn beside the labels
// in the selection field and in the open list.

#include <cstring>
#include <string>
#include <vector>

#include "ControlTest.h"
#include "SolidImages.h"
#include "commctrl.h"

using namespace ctltest;

namespace {

class ComboBoxExTest : public ControlTest {
protected:
  void TearDown() override {
    ControlTest::TearDown();
    if (images) ImageList_Destroy(images);
  }

  HWND MakeCombo(DWORD style = CBS_DROPDOWNLIST) {
    cbx = Make(WC_COMBOBOXEX, "", style | WS_VSCROLL | WS_TABSTOP, 10, 10, 120, 150, 1016);
    SendMessage(cbx, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return cbx;
  }
  int Insert(INT_PTR at, const char* text, int image, int selImage, LPARAM param = 0, int indent = 0) {
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM | CBEIF_INDENT;
    item.iItem = at;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    item.iSelectedImage = selImage;
    item.lParam = param;
    item.iIndent = indent;
    return static_cast<int>(SendMessage(cbx, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  }
  // The drive list as the main window fills it: "C:" fixed, "D:" CD-ROM, "E:" remote.
  void FillDrives() {
    images = SolidImages();
    SendMessage(cbx, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    Insert(0, "C:", 1, 1, 'C');
    Insert(1, "D:", 2, 2, 'D');
    Insert(2, "E:", 4, 5, 'E', 1);
  }
  std::string TextOf(INT_PTR i) {
    char buf[32] = "";
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT;
    item.iItem = i;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    if (!SendMessage(cbx, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) return "<none>";
    return buf;
  }
  HWND Child() { return reinterpret_cast<HWND>(SendMessage(cbx, CBEM_GETCOMBOCONTROL, 0, 0)); }

  HWND cbx = nullptr;
  HIMAGELIST images = nullptr;
};

BOOL CALLBACK FindList(HWND hwnd, LPARAM lParam) {
  char cls[32] = "";
  GetClassName(hwnd, cls, sizeof cls);
  if (std::string(cls) == "ComboLBox" && IsWindowVisible(hwnd)) *reinterpret_cast<HWND*>(lParam) = hwnd;
  return TRUE;
}

TEST_F(ComboBoxExTest, ItemsKeepTheirImagesIndentsAndValuesInListOrder) {
  MakeCombo();
  EXPECT_EQ(0, Insert(-1, "C:", 1, 1, 'C'));
  EXPECT_EQ(1, Insert(-1, "E:", 4, 5, 'E', 2));
  EXPECT_EQ(1, Insert(1, "D:", 2, 3, 'D'));
  EXPECT_EQ(-1, Insert(7, "X:", 0, 0));  // past the end
  ASSERT_EQ(3, SendMessage(cbx, CB_GETCOUNT, 0, 0));
  const struct {
    const char* text;
    int image, selImage, indent;
    LPARAM param;
  } want[] = {{"C:", 1, 1, 0, 'C'}, {"D:", 2, 3, 0, 'D'}, {"E:", 4, 5, 2, 'E'}};
  for (int i = 0; i < 3; ++i) {
    char buf[16];
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    item.iItem = i;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    ASSERT_TRUE(SendMessage(cbx, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(want[i].text, buf);
    EXPECT_EQ(want[i].image, item.iImage);
    EXPECT_EQ(want[i].selImage, item.iSelectedImage);
    EXPECT_EQ(want[i].indent, item.iIndent);
    EXPECT_EQ(want[i].param, item.lParam);
    // The combo box messages see the same items.
    EXPECT_EQ(want[i].param, SendMessage(cbx, CB_GETITEMDATA, i, 0));
    SendMessage(cbx, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(want[i].text, buf);
  }
  // The selection field's item is item -1; none yet.
  EXPECT_EQ("<none>", TextOf(-1));
  EXPECT_EQ(CB_ERR, SendMessage(cbx, CB_SETCURSEL, 5, 0));
  EXPECT_EQ(2, SendMessage(cbx, CB_SETCURSEL, 2, 0));
  EXPECT_EQ("E:", TextOf(-1));
  // Strings alone are not items of an extended combo box.
  EXPECT_EQ(CB_ERR, SendMessage(cbx, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("F:")));
  // Deleting keeps values and texts together.
  EXPECT_EQ(2, SendMessage(cbx, CBEM_DELETEITEM, 0, 0));
  EXPECT_EQ('D', SendMessage(cbx, CB_GETITEMDATA, 0, 0));
  EXPECT_EQ("E:", TextOf(1));
  EXPECT_EQ(CB_ERR, SendMessage(cbx, CBEM_DELETEITEM, 2, 0));
  SendMessage(cbx, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(0, SendMessage(cbx, CB_GETCOUNT, 0, 0));
  EXPECT_EQ("<none>", TextOf(0));
}

TEST_F(ComboBoxExTest, ChangingAnItemKeepsItsPlaceAndTheSelection) {
  MakeCombo();
  FillDrives();
  SendMessage(cbx, CB_SETCURSEL, 1, 0);
  COMBOBOXEXITEM item{};
  item.mask = CBEIF_TEXT | CBEIF_IMAGE;
  item.iItem = 1;
  item.pszText = const_cast<char*>("Q:");
  item.iImage = 3;
  EXPECT_TRUE(SendMessage(cbx, CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(1, SendMessage(cbx, CB_GETCURSEL, 0, 0));
  EXPECT_EQ("Q:", TextOf(-1));
  EXPECT_EQ('D', SendMessage(cbx, CB_GETITEMDATA, 1, 0));
  item.iItem = 3;
  EXPECT_FALSE(SendMessage(cbx, CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(ComboBoxExTest, SelectionChangesReachTheParentAsTheControlsOwn) {
  MakeCombo();
  FillDrives();
  SendMessage(cbx, CB_SETCURSEL, 0, 0);  // the program's own choice is told nothing
  EXPECT_TRUE(Notifications().empty());
  SetFocus(cbx);
  EXPECT_EQ(Child(), GetFocus());
  Take();
  Key(VK_DOWN);
  Pump();
  std::vector<Logged> got = Take({WM_COMMAND});
  std::vector<int> codes;
  for (const Logged& l : got) {
    if (l.wnd != "parent") continue;
    codes.push_back(HIWORD(l.wParam));
    EXPECT_EQ(1016, LOWORD(l.wParam));
    EXPECT_EQ(cbx, reinterpret_cast<HWND>(l.lParam));
  }
  // What the child combo box says, ending with the change.
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(CBN_SELCHANGE, codes.back());
  EXPECT_EQ("D:", TextOf(-1));
}

TEST_F(ComboBoxExTest, ControlIsAsHighAsItsFieldAndTheRestOpensTheList) {
  MakeCombo();
  RECT wr, cr;
  GetWindowRect(cbx, &wr);
  GetWindowRect(Child(), &cr);
  EXPECT_EQ(cr.bottom - cr.top, wr.bottom - wr.top);
  EXPECT_LT(wr.bottom - wr.top, 40);
  // Taller images make taller rows, and the field grows with them.
  HIMAGELIST tall = ImageList_Create(24, 24, ILC_COLOR32, 1, 0);
  SendMessage(cbx, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(tall));
  EXPECT_EQ(26, SendMessage(cbx, CB_GETITEMHEIGHT, 0, 0));
  RECT grown;
  GetWindowRect(cbx, &grown);
  EXPECT_GT(grown.bottom - grown.top, wr.bottom - wr.top);
  GetWindowRect(Child(), &cr);
  EXPECT_EQ(cr.bottom - cr.top, grown.bottom - grown.top);
  EXPECT_EQ(tall, reinterpret_cast<HIMAGELIST>(SendMessage(cbx, CBEM_SETIMAGELIST, 0, 0)));
  ImageList_Destroy(tall);
}

TEST_F(ComboBoxExTest, ImagesAreDrawnBesideTheLabels) {
  MakeCombo();
  FillDrives();
  SendMessage(cbx, CB_SETCURSEL, 2, 0);
  // The field: item E's image (not its selected image), not indented.
  HWND child = Child();
  RECT field;
  GetClientRect(child, &field);
  int mid = (field.top + field.bottom) / 2;
  bool found = false;
  for (int x = 0; x < 30 && !found; ++x) found = PixelOf(child, x, mid) == SolidRef(4);
  EXPECT_TRUE(found);
  // The open list: each row shows its image, E's indented one step; the
  // highlighted row shows its selected image.
  SendMessage(cbx, CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  HWND list = nullptr;
  EnumWindows(FindList, reinterpret_cast<LPARAM>(&list));
  ASSERT_NE(nullptr, list);
  int rowHeight = static_cast<int>(SendMessage(cbx, CB_GETITEMHEIGHT, 0, 0));
  auto imageLeft = [&](int row, COLORREF colour) {
    int y = row * rowHeight + rowHeight / 2;
    for (int x = 0; x < 40; ++x)
      if (PixelOf(list, x, y) == colour) return x;
    return -1;
  };
  int c = imageLeft(0, SolidRef(1));
  int d = imageLeft(1, SolidRef(2));
  int e = imageLeft(2, SolidRef(5));
  EXPECT_GE(c, 0);
  EXPECT_EQ(c, d);
  EXPECT_EQ(c + 10, e);
  SendMessage(cbx, CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace
