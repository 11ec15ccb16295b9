/*
 * Builds the test program's resource table at start-up: two dialog templates and a one-level menu
 * are turned into bytes with TemplateWriter, and three entries point at those bytes under their
 * type and id, so dialogs and menus can be loaded by number. The bytes live in one function-local
 * static, so the pointers in the table stay valid for the whole run, and a namespace-scope
 * initializer creates that static and its bfres::Registration while the program starts.
 * OptionsTemplate describes the options dialog whose control ids the tests use, and OptionsBytes
 * hands out its compiled form.
 */
#include "TemplateBytes.h"

namespace testingtest {
namespace {

// The control styles used here (the controls' headers define them under
// their Windows names).
const DWORD kStaticLeft = 0x0000, kEditAutoScroll = 0x0080, kAutoCheckBox = 0x0003, kListNotify = 0x0001;

bfwin::DialogTemplate MenuDialogTemplate() {
  bfwin::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 100;
  t.cy = 50;
  t.caption = "With menu";
  t.menu.isOrdinal = true;
  t.menu.ordinal = kMenuId;
  return t;
}

// The byte vectors are declared before entries, and members are built in declaration order, so
// data() and size() read filled vectors; table and registration come after entries for the same
// reason.
struct Resources {
  std::vector<BYTE> options = TemplateWriter().Dialog(OptionsTemplate());
  std::vector<BYTE> menuDialog = TemplateWriter().Dialog(MenuDialogTemplate());
  std::vector<BYTE> menu = TemplateWriter().Menu({{101, "&File"}, {102, "&Edit"}});
  bfres::Entry entries[3];
  bfres::Table table;
  bfres::Registration registration;
  Resources()
      : entries{{nullptr, 5 /* RT_DIALOG */, nullptr, kOptionsId, 0, options.data(),
                 static_cast<uint32_t>(options.size())},
                {nullptr, 5, nullptr, kMenuDialogId, 0, menuDialog.data(), static_cast<uint32_t>(menuDialog.size())},
                {nullptr, 4 /* RT_MENU */, nullptr, kMenuId, 0, menu.data(), static_cast<uint32_t>(menu.size())}},
        table{entries, 3, nullptr, 0},
        registration(&table) {}
};

Resources& TheResources() {
  static Resources resources;
  return resources;
}

// Registered while the program starts, before any test looks a resource up.
const bool g_registered = (TheResources(), true);

}  // namespace

bfwin::DialogTemplate OptionsTemplate() {
  bfwin::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.cx = 200;
  t.cy = 110;
  t.caption = "Options";
  t.hasFont = true;
  t.pointSize = 9;
  t.faceName = "ＭＳ Ｐゴシック";
  auto add = [&](const char* cls, const char* text, int id, DWORD style, short x, short y, short cx, short cy) {
    bfwin::DialogItemTemplate it;
    it.className = cls;
    it.text = text;
    it.id = static_cast<DWORD>(id);
    it.style = WS_CHILD | WS_VISIBLE | style;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    t.items.push_back(it);
  };
  // Ids 11, 12 and 13 are the kName, kCheck and kList the script tests read; id 10 is the label.
  add("Static", "&Name:", 10, kStaticLeft, 7, 9, 30, 8);
  add("Edit", "", 11, kEditAutoScroll | WS_BORDER | WS_TABSTOP, 40, 7, 150, 12);
  add("Button", "&Check", 12, kAutoCheckBox | WS_TABSTOP, 7, 24, 80, 10);
  add("ListBox", "", 13, kListNotify | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 38, 100, 40);
  add("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 89, 50, 14);
  add("Button", "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 143, 89, 50, 14);
  return t;
}

const std::vector<BYTE>& OptionsBytes() { return TheResources().options; }

}  // namespace testingtest
