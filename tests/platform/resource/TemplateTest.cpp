/*
 * Parses dialog and menu templates from the test program's resources into bfwin::DialogTemplate
 * and bfwin::MenuTemplate, and checks each parsed field against the values the tests expect.
 * LoadDialogTemplate and LoadMenuTemplate find and parse in one call. ParseDialogTemplate and
 * ParseMenuTemplate take raw bytes from ResourceBytes, which the damage test uses to feed every
 * truncated prefix and altered headers. The size helpers read a template from its start and must
 * agree with the resource's stored size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceBytes.h"
#include "test_resource.h"
#include "win/restemplate.h"

namespace {

TEST(DialogTemplate, HeaderHoldsStylesCaptionAndFont) {
  bfwin::DialogTemplate t;
  ASSERT_TRUE(bfwin::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_PROGRESS), &t));
  // extended records that this resource uses the DIALOGEX layout; the plain dialog below does not.
  EXPECT_TRUE(t.extended);
  // DS_MODALFRAME | DS_SETFOREGROUND | WS_POPUP | WS_CAPTION, and DS_SETFONT for the FONT line.
  EXPECT_EQ(t.style, 0x80C002C0u);
  EXPECT_EQ(t.exStyle, 0x80u);
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
  EXPECT_EQ(t.cx, 187);
  EXPECT_EQ(t.cy, 68);
  // Caption and face name come back as UTF-8 strings, so they compare with the literals directly.
  EXPECT_EQ(t.caption, "ﾌｧｲﾙ名の変更");
  EXPECT_TRUE(t.hasFont);
  EXPECT_EQ(t.pointSize, 9);
  EXPECT_EQ(t.faceName, "ＭＳ Ｐゴシック");
  EXPECT_EQ(t.weight, 400);
  EXPECT_EQ(t.italic, 0);
  EXPECT_EQ(t.charset, 128);
  // No menu or window class was given, so both name-or-ordinal fields report Empty.
  EXPECT_TRUE(t.menu.Empty());
  EXPECT_TRUE(t.windowClass.Empty());
}

TEST(DialogTemplate, ControlsKeepOrderClassTextStyleAndPlace) {
  bfwin::DialogTemplate t;
  ASSERT_TRUE(bfwin::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_PROGRESS), &t));
  struct Row {
    DWORD id;
    const char* cls;
    const char* text;
    DWORD style, exStyle;
    short x, y, cx, cy;
  } rows[] = {
      {IDC_INDEX, "Static", "(/)", 0x50020000, 0, 7, 7, 42, 8},
      {IDC_PERCENT, "Static", "0%", 0x50020002, 0, 160, 7, 20, 8},
      {IDC_BAR, "Static", "", 0x40000007, 0, 7, 27, 173, 13},  // NOT WS_VISIBLE
      {IDC_STOP, "Button", "終了", 0x50010001, 0, 130, 47, 50, 14},
      {IDC_NAME, "Edit", "", 0x50010080, 0x200, 7, 46, 109, 12},  // NOT WS_BORDER
      {IDC_MASK, "Button", "ﾊﾟｽﾜｰﾄﾞにﾏｽｸをかける(&M)", 0x50010003, 0, 7, 49, 125, 8},
      {IDC_GROUP, "Button", "無圧縮ﾌｨﾙﾀ", 0x50000007, 0, 7, 60, 100, 40},
      {IDC_ENGLISH, "Button", "英語(&E)", 0x50030009, 0, 10, 70, 50, 10},
      {IDC_DEST, "ComboBox", "", 0x50210002, 0, 7, 7, 100, 80},  // CBS_DROPDOWN replaces CBS_SIMPLE
      {IDC_TREE, "SysTreeView32", "", 0x50000007, 0x200, 7, 7, 102, 310},
      {1020, "SysTabControl32", "Tab", 0x50000000, 0, -5, 0, 10, 10},
      {0xFFFFFFFF, "Static", "", 0x50000003, 0, 150, 20, 0, 0},
      {1030, "ListBox", "", 0x50A00003, 0, 0, 0, 30, 40},
      {1031, "ScrollBar", "", 0x50000000, 0, 0, 0, 30, 8},
  };
  // The item list must match the rows one for one and in resource order, so an added or dropped
  // control fails here before any field check.
  ASSERT_EQ(t.items.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const bfwin::DialogItemTemplate& it = t.items[i];
    // Adds the row index to every failure inside this iteration.
    SCOPED_TRACE(i);
    EXPECT_EQ(it.id, rows[i].id);
    EXPECT_EQ(it.className, rows[i].cls);
    EXPECT_EQ(it.text, rows[i].text);
    EXPECT_EQ(it.style, rows[i].style);
    EXPECT_EQ(it.exStyle, rows[i].exStyle);
    EXPECT_EQ(it.x, rows[i].x);
    EXPECT_EQ(it.y, rows[i].y);
    EXPECT_EQ(it.cx, rows[i].cx);
    EXPECT_EQ(it.cy, rows[i].cy);
  }
  // Item 4 carries the per-control help id of 77.
  EXPECT_EQ(t.items[4].helpId, 77u);
  // The ICON control names its icon instead of a text.
  EXPECT_TRUE(t.items[11].textResource.isOrdinal);
  // The ordinal is the icon resource id, while an ordinary text control leaves textResource empty.
  EXPECT_EQ(t.items[11].textResource.ordinal, IDI_APP);
  EXPECT_TRUE(t.items[0].textResource.Empty());
}

TEST(DialogTemplate, PlainDialogGetsDefaultStyleAndSixteenBitIds) {
  bfwin::DialogTemplate t;
  ASSERT_TRUE(bfwin::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_PLAIN), &t));
  // The old DIALOG layout: no extended fields, and item ids stored in 16 bits.
  EXPECT_FALSE(t.extended);
  EXPECT_EQ(t.style, 0x80880040u);  // WS_POPUP | WS_BORDER | WS_SYSMENU | DS_SETFONT
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, 20);
  EXPECT_EQ(t.faceName, "MS Sans Serif");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.weight, 0);
  EXPECT_EQ(t.charset, 1);
  ASSERT_EQ(t.items.size(), 2u);
  // An id of -1 comes back as 0xFFFF, not widened to 32 bits.
  EXPECT_EQ(t.items[0].id, 0xFFFFu);
  EXPECT_EQ(t.items[0].style, 0x50020001u);
  // 70000 doesn't fit in 16 bits, so only its low half, 4464, survives.
  EXPECT_EQ(t.items[1].id, 70000u & 0xFFFF);
  EXPECT_EQ(t.items[1].className, "Button");
}

TEST(DialogTemplate, MissingDialogFailsWithNameNotFound) {
  bfwin::DialogTemplate t;
  // The failure leaves the lookup's error code for the caller to read.
  EXPECT_FALSE(bfwin::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(999), &t));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// Adds the item's text to each message so a failure names the menu item.
void ExpectMenuItem(const bfwin::MenuItemTemplate& it, UINT id, const char* text, UINT type, UINT state,
                    size_t children) {
  EXPECT_EQ(it.id, id) << text;
  EXPECT_EQ(it.text, text);
  EXPECT_EQ(it.type, type) << text;
  EXPECT_EQ(it.state, state) << text;
  EXPECT_EQ(it.items.size(), children) << text;
}

TEST(MenuTemplate, OldStyleMenuKeepsItsTreeAndFlags) {
  bfwin::MenuTemplate m;
  ASSERT_TRUE(bfwin::LoadMenuTemplate(nullptr, MAKEINTRESOURCE(IDR_MAIN), &m));
  // extended is false for the plain MENU layout.
  EXPECT_FALSE(m.extended);
  ASSERT_EQ(m.items.size(), 2u);
  ExpectMenuItem(m.items[0], 32771, "", 0, 0, 0);
  EXPECT_FALSE(m.items[0].popup);
  const bfwin::MenuItemTemplate& file = m.items[1];
  // A popup has no id of its own and keeps its children in items.
  EXPECT_TRUE(file.popup);
  ExpectMenuItem(file, 0, "ﾌｧｲﾙ(&F)", 0, 0, 4);
  ExpectMenuItem(file.items[0], 32893, "新規ﾌｧｲﾙ作成(&F)...", 0, 0, 0);
  ExpectMenuItem(file.items[1], 0, "", 0x800, 0, 0);
  ExpectMenuItem(file.items[2], 32855, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)\tAlt+F4", 0, 0x1, 0);
  const bfwin::MenuItemTemplate& style = file.items[3];
  EXPECT_TRUE(style.popup);
  ExpectMenuItem(style, 0, "ﾒﾆｭｰｽﾀｲﾙ(&M)", 0x4000, 0, 2);
  ExpectMenuItem(style.items[0], 32922, "Luna(&L)", 0x40, 0x8, 0);
  ExpectMenuItem(style.items[1], 32923, "Classic(&C)", 0, 0x2, 0);
}

TEST(MenuTemplate, ExtendedMenuKeepsTypesStatesAndHelpIds) {
  bfwin::MenuTemplate m;
  ASSERT_TRUE(bfwin::LoadMenuTemplate(nullptr, MAKEINTRESOURCE(IDR_EXTENDED), &m));
  EXPECT_TRUE(m.extended);
  ASSERT_EQ(m.items.size(), 1u);
  const bfwin::MenuItemTemplate& view = m.items[0];
  ExpectMenuItem(view, 0, "表示(&V)", 0, 0, 3);
  // The extended form gives even a popup its own help id.
  EXPECT_EQ(view.helpId, 5u);
  ExpectMenuItem(view.items[0], 32922, "Luna(&L)", 0x200, 0x1008, 0);  // MFT_RADIOCHECK, MFS_CHECKED | MFS_DEFAULT
  ExpectMenuItem(view.items[1], 0, "", 0x800, 0, 0);
  ExpectMenuItem(view.items[2], 32920, "なし", 0, 0x3, 0);
}

// A block cut anywhere, or a count that claims more than the block holds,
// is refused without reading past it.
TEST(Templates, DamagedBlocksAreRefused) {
  struct Kind {
    int id;
    LPCSTR type;
    // Captureless lambdas give both parsers one signature that fits a plain function pointer.
    BOOL (*parse)(const std::vector<BYTE>&);
  } kinds[] = {
      {IDD_PROGRESS, RT_DIALOG,
       [](const std::vector<BYTE>& b) {
         bfwin::DialogTemplate t;
         return bfwin::ParseDialogTemplate(b.data(), b.size(), &t);
       }},
      {IDR_MAIN, RT_MENU,
       [](const std::vector<BYTE>& b) {
         bfwin::MenuTemplate t;
         return bfwin::ParseMenuTemplate(b.data(), b.size(), &t);
       }},
  };
  for (const Kind& k : kinds) {
    std::vector<BYTE> whole = ResourceBytes(MAKEINTRESOURCE(k.id), k.type);
    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(k.parse(whole));
    // Every proper prefix, down to zero bytes, must be refused with ERROR_INVALID_DATA, so no
    // header or item is read past the end of the block.
    for (size_t n = 0; n < whole.size(); ++n) {
      std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<long>(n));
      SetLastError(0);
      EXPECT_FALSE(k.parse(cut)) << "cut at " << n;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    std::vector<BYTE> wrongMagic = whole;
    // Flipping the low bit of the first byte spoils the leading header value, and the block must
    // then be refused.
    wrongMagic[0] ^= 1;
    EXPECT_FALSE(k.parse(wrongMagic));
  }
  // The menu's top-level item count set to the largest value.
  std::vector<BYTE> menu = ResourceBytes(MAKEINTRESOURCE(IDR_MAIN), RT_MENU);
  // Setting both bytes to 0xFF makes the count 65535, far more items than the block holds.
  menu[16] = menu[17] = 0xFF;
  bfwin::MenuTemplate m;
  EXPECT_FALSE(bfwin::ParseMenuTemplate(menu.data(), menu.size(), &m));
}

TEST(Templates, SizeComesFromTheHeaderOnlyForTemplates) {
  std::vector<BYTE> dialog = ResourceBytes(MAKEINTRESOURCE(IDD_PLAIN), RT_DIALOG);
  std::vector<BYTE> menu = ResourceBytes(MAKEINTRESOURCE(IDR_MAIN), RT_MENU);
  // Each size is worked out from the template bytes alone and must equal the stored resource size
  // exactly.
  EXPECT_EQ(bfwin::DialogTemplateSize(dialog.data()), dialog.size());
  EXPECT_EQ(bfwin::MenuTemplateSize(menu.data()), menu.size());
  // Each function returns 0 for the other kind of template and for null rather than a size.
  EXPECT_EQ(bfwin::DialogTemplateSize(menu.data()), 0u);
  EXPECT_EQ(bfwin::MenuTemplateSize(dialog.data()), 0u);
  EXPECT_EQ(bfwin::DialogTemplateSize(nullptr), 0u);
}

}  // namespace
