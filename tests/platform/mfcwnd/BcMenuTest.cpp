// The owner-drawn menu kit: every item of a loaded menu drawn by the kit with
// its text kept, plain items added later taken over when their popup is
// about to show, pictures by command id, and the two looks as they draw.

#include <set>
#include <string>
#include <vector>

#include "MfcTest.h"
#include "afxcmn.h"
#include "bcmenu.h"
#include "mfcwnd_resource.h"
#include "win/sysmetrics.h"

using namespace mfctest;

namespace {

const COLORREF kRed = RGB(255, 0, 0);

MENUITEMINFO ItemInfo(HMENU menu, UINT pos) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_FTYPE | MIIM_DATA;
  EXPECT_TRUE(::GetMenuItemInfo(menu, pos, TRUE, &mii));
  return mii;
}

class BcMenuTest : public MfcTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0));
    CBitmap red;
    ASSERT_TRUE(red.CreateBitmap(16, 16, 1, 32, nullptr));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&red);
    dc.FillSolidRect(0, 0, 16, 16, kRed);
    dc.SelectObject(old);
    ASSERT_EQ(0, images.Add(&red, RGB(1, 2, 3)));
  }
  void TearDown() override {
    BCMenu::SetMenuDrawMode(BCMenu::kDrawClassic);
    MfcTest::TearDown();
  }

  // Measures and draws item pos of hMenu into a bitmap of its size; the
  // colours it holds.
  std::set<COLORREF> Draw(BCMenu& root, HMENU hMenu, UINT pos, UINT state, SIZE* pSize = nullptr,
                          std::vector<COLORREF>* pPixels = nullptr) {
    const MENUITEMINFO mii = ItemInfo(hMenu, pos);
    MENUITEMINFO idInfo{};
    idInfo.cbSize = sizeof(idInfo);
    idInfo.fMask = MIIM_ID;
    ::GetMenuItemInfo(hMenu, pos, TRUE, &idInfo);
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = idInfo.wID;
    mis.itemData = mii.dwItemData;
    root.MeasureItem(&mis);
    const int cx = static_cast<int>(mis.itemWidth) + ::GetSystemMetrics(SM_CXMENUCHECK) - 1;
    const int cy = static_cast<int>(mis.itemHeight);
    if (pSize) *pSize = SIZE{cx, cy};
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap target;
    target.CreateBitmap(cx, cy, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&target);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = idInfo.wID;
    dis.itemState = state;
    dis.hwndItem = reinterpret_cast<HWND>(hMenu);
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = RECT{0, 0, cx, cy};
    dis.itemData = mii.dwItemData;
    root.DrawItem(&dis);
    std::set<COLORREF> colours;
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x) {
        colours.insert(dc.GetPixel(x, y));
        if (pPixels) pPixels->push_back(dc.GetPixel(x, y));
      }
    dc.SelectObject(old);
    return colours;
  }

  CImageList images;
};

TEST_F(BcMenuTest, ALoadedMenuIsOwnerDrawnThroughoutAndKeepsItsTexts) {
  BCMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_BCMENU));
  HMENU file = ::GetSubMenu(menu, 0), recent = ::GetSubMenu(file, 3);
  for (HMENU m : {menu.GetSafeHmenu(), file, recent})
    for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
      const MENUITEMINFO mii = ItemInfo(m, static_cast<UINT>(i));
      EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << i;
      EXPECT_TRUE(BCMenu::IsMenuItem(mii.dwItemData)) << i;
    }
  CString text;
  EXPECT_TRUE(menu.GetMenuText(ID_BC_OPEN, text));
  EXPECT_STREQ("&Open\tCtrl+O", text);
  EXPECT_EQ(MF_GRAYED, menu.GetMenuState(ID_BC_SAVE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(ItemInfo(file, 2).fType & MFT_SEPARATOR);
  // The submenus are found as menus of the kit.
  EXPECT_TRUE(menu.HoldsMenu(recent));
  EXPECT_NE(nullptr, dynamic_cast<BCMenu*>(CMenu::FromHandlePermanent(recent)));

  const ULONG_PTR data = ItemInfo(file, 0).dwItemData;
  menu.DestroyMenu();
  EXPECT_FALSE(BCMenu::IsMenuItem(data));
}

TEST_F(BcMenuTest, PlainItemsAddedLaterAreTakenOverWhenTheirPopupIsAboutToShow) {
  BCMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_BCMENU));
  CMenu* pFile = menu.GetSubMenu(0);
  pFile->AppendMenu(MF_STRING, 555, "&Added");
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, 556, "Inner");
  pFile->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "&Nested");
  EXPECT_FALSE(ItemInfo(*pFile, 4).fType & MFT_OWNERDRAW);
  EXPECT_TRUE(BCMenu::OwnerDrawPopup(pFile->GetSafeHmenu()));
  EXPECT_TRUE(ItemInfo(*pFile, 4).fType & MFT_OWNERDRAW);
  EXPECT_TRUE(ItemInfo(*pFile, 5).fType & MFT_OWNERDRAW);
  EXPECT_TRUE(ItemInfo(::GetSubMenu(*pFile, 5), 0).fType & MFT_OWNERDRAW);
  // Taken over once: the item keeps its data.
  const ULONG_PTR data = ItemInfo(*pFile, 4).dwItemData;
  BCMenu::OwnerDrawPopup(pFile->GetSafeHmenu());
  EXPECT_EQ(data, ItemInfo(*pFile, 4).dwItemData);
  // A menu no kit holds is left alone.
  CMenu other;
  other.CreatePopupMenu();
  other.AppendMenu(MF_STRING, 1, "x");
  EXPECT_FALSE(BCMenu::OwnerDrawPopup(other));
  EXPECT_FALSE(ItemInfo(other, 0).fType & MFT_OWNERDRAW);
}

TEST_F(BcMenuTest, AppendedItemsArePlacedAndCarryTheirPictures) {
  BCMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendODMenu("&First", MF_STRING, 700, &images, 0));
  ASSERT_TRUE(menu.InsertODMenu(0, "&Zero", MF_STRING | MF_BYPOSITION, 699));
  BCMenu* pSub = menu.AppendODPopupMenu("&Sub");
  ASSERT_NE(nullptr, pSub);
  ASSERT_TRUE(pSub->AppendODMenu("Deep", MF_STRING, 701));
  EXPECT_EQ(3u, menu.GetMenuItemCount());
  EXPECT_EQ(699u, menu.GetMenuItemID(0));
  EXPECT_EQ(700u, menu.GetMenuItemID(1));
  EXPECT_TRUE(ItemInfo(*pSub, 0).fType & MFT_OWNERDRAW);
  ASSERT_TRUE(menu.SetMenuText(1, "&Renamed"));
  CString text;
  menu.GetMenuText(700, text);
  EXPECT_STREQ("&Renamed", text);

  EXPECT_TRUE(Draw(menu, menu, 1, 0).count(kRed)) << "the picture of 700";
  EXPECT_FALSE(Draw(menu, menu, 0, 0).count(kRed));
  // The picture belongs to the id and goes when taken away.
  menu.ModifyODMenu(700, nullptr, 0);
  EXPECT_FALSE(Draw(menu, menu, 1, 0).count(kRed));
  menu.ModifyODMenu(699, &images, 0);
  EXPECT_TRUE(Draw(menu, menu, 0, 0).count(kRed));
}

// A caption changed after the kit took the item over, by any of the menu
// calls (the dialogs that rename the tool menu's entries use the first), is
// measured and drawn exactly as an item made with that caption.
TEST_F(BcMenuTest, AnItemRenamedAfterwardsIsDrawnWithItsNewCaption) {
  const char* const kCaption = "&Open [700 KB]\tCtrl+O";
  struct Way {
    const char* name;
    void (*rename)(BCMenu& menu, HMENU file, const char* text);
  } ways[] = {
      {"SetMenuItemInfo",
       [](BCMenu&, HMENU file, const char* text) {
         MENUITEMINFO mii{};
         mii.cbSize = sizeof(mii);
         mii.fMask = MIIM_STRING;
         mii.dwTypeData = const_cast<LPSTR>(text);
         ::SetMenuItemInfo(file, 0, TRUE, &mii);
       }},
      {"SetMenuText", [](BCMenu&, HMENU file, const char* text) {
         static_cast<BCMenu*>(CMenu::FromHandlePermanent(file))->SetMenuText(0, text, MF_BYPOSITION);
       }},
  };
  // The same menu with the caption before the kit takes it over.
  BCMenu made;
  ASSERT_TRUE(made.CreatePopupMenu());
  ASSERT_TRUE(made.AppendODMenu(kCaption, MF_STRING, ID_BC_OPEN));
  for (const BCMenu::DrawMode mode : {BCMenu::kDrawClassic, BCMenu::kDrawLuna}) {
    BCMenu::SetMenuDrawMode(mode);
    SIZE madeSize{};
    std::vector<COLORREF> madePixels;
    Draw(made, made, 0, ODS_SELECTED, &madeSize, &madePixels);
    for (const Way& way : ways) {
      BCMenu menu;
      ASSERT_TRUE(menu.LoadMenu(IDR_BCMENU));
      HMENU file = ::GetSubMenu(menu, 0);
      SIZE before{};
      Draw(menu, file, 0, ODS_SELECTED, &before);
      way.rename(menu, file, kCaption);
      SIZE after{};
      std::vector<COLORREF> pixels;
      Draw(menu, file, 0, ODS_SELECTED, &after, &pixels);
      EXPECT_GT(after.cx, before.cx) << way.name;
      EXPECT_EQ(after.cx, madeSize.cx) << way.name;
      EXPECT_EQ(after.cy, madeSize.cy) << way.name;
      EXPECT_TRUE(pixels == madePixels) << way.name << " in mode " << mode;
    }
  }
}

TEST_F(BcMenuTest, TheTwoLooksDrawTheirOwnHighlightAndGreyText) {
  BCMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_BCMENU));
  menu.ModifyODMenu(ID_BC_OPEN, &images, 0);
  HMENU file = ::GetSubMenu(menu, 0);
  const COLORREF lunaHighlight = RGB(193, 210, 238), lunaFrame = RGB(49, 106, 197);
  const COLORREF classicHighlight = ::GetSysColor(COLOR_HIGHLIGHT), text = ::GetSysColor(COLOR_MENUTEXT);

  BCMenu::SetMenuDrawMode(BCMenu::kDrawLuna);
  SIZE luna{};
  auto colours = Draw(menu, file, 0, ODS_SELECTED, &luna);
  EXPECT_TRUE(colours.count(lunaHighlight) && colours.count(lunaFrame) && colours.count(kRed));
  EXPECT_FALSE(colours.count(classicHighlight));
  // A grey item is grey text on the menu, never black.
  colours = Draw(menu, file, 1, ODS_GRAYED);
  EXPECT_FALSE(colours.count(text));
  EXPECT_FALSE(colours.count(lunaHighlight));
  // The bar: framed under the keyboard's highlight, plain otherwise.
  EXPECT_TRUE(Draw(menu, menu, 0, ODS_HOTLIGHT).count(lunaFrame));
  EXPECT_FALSE(Draw(menu, menu, 0, 0).count(lunaFrame));

  BCMenu::SetMenuDrawMode(BCMenu::kDrawClassic);
  SIZE classic{};
  colours = Draw(menu, file, 0, ODS_SELECTED, &classic);
  EXPECT_TRUE(colours.count(classicHighlight) && colours.count(kRed));
  EXPECT_FALSE(colours.count(lunaHighlight));
  // Grey text is embossed: white under the shadow colour.
  colours = Draw(menu, file, 1, ODS_GRAYED);
  EXPECT_TRUE(colours.count(::GetSysColor(COLOR_3DHILIGHT)) && colours.count(::GetSysColor(COLOR_3DSHADOW)));
  EXPECT_FALSE(colours.count(text));
  // A checked item without a picture gets a mark in the text colour.
  HMENU view = ::GetSubMenu(menu, 1);
  EXPECT_TRUE(Draw(menu, view, 0, ODS_CHECKED).count(text));
  // Luna's picture column makes its items a little wider and taller.
  EXPECT_GT(luna.cx, classic.cx);
  EXPECT_GE(luna.cy, classic.cy);
}

}  // namespace
