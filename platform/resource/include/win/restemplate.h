// Dialog and menu templates of the program's resources, parsed for the
// dialog manager and the menu code. res/README.md describes the script
// statements they come from.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win/resource.h"

namespace bfwin {

// A resource named in a template: by number or by name; empty when absent.
struct ResourceRef {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::string name;

  bool Empty() const { return !isOrdinal && name.empty(); }
  // The form FindResource and the Load* calls take.
  LPCSTR AsResource() const { return isOrdinal ? MAKEINTRESOURCE(ordinal) : name.c_str(); }
};

struct DialogItemTemplate {
  DWORD style = 0;    // WS_CHILD | WS_VISIBLE and the class styles, as the script gave them
  DWORD exStyle = 0;
  DWORD helpId = 0;
  DWORD id = 0;       // a DIALOG item's id is 16 bits (IDC_STATIC is 0xFFFF), a DIALOGEX item's 32
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  // "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox", or
  // another registered class such as "SysListView32".
  std::string className;
  std::string text;          // the window text (UTF-8)
  ResourceRef textResource;  // instead of text: an ICON control's icon
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;  // DIALOGEX
  DWORD style = 0;        // DS_SETFONT is set when the template has a font
  DWORD exStyle = 0;
  DWORD helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  ResourceRef menu;
  ResourceRef windowClass;
  std::string caption;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;  // 0: the face's normal weight
  BYTE italic = 0;
  BYTE charset = 1;  // DEFAULT_CHARSET unless given
  std::string faceName;
  std::vector<DialogItemTemplate> items;  // in tab order
};

// A template's bytes (from LoadResource or a caller's own block) parsed and
// checked; FALSE with ERROR_INVALID_DATA for anything malformed.
BOOL ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out);
// The size a template's header gives, for callers that hold only a pointer
// (CreateDialogIndirect); 0 when it is not a template.
size_t DialogTemplateSize(const void* data);
// Finds RT_DIALOG `name` and parses it; FALSE with the last error set.
BOOL LoadDialogTemplate(HINSTANCE hInstance, LPCSTR name, DialogTemplate* out);

// Menu items. MENU items carry the old flags: state 0x1 grayed (MF_GRAYED),
// 0x2 disabled (MF_DISABLED), 0x8 checked; type 0x20 MENUBARBREAK, 0x40
// MENUBREAK, 0x800 separator, 0x4000 HELP (right-justified). MENUEX items
// carry their MFT_ type and MFS_ state as written (MFS_GRAYED is 0x3, so
// bit 0 always means drawn grey and bits 0-1 not selectable).
struct MenuItemTemplate {
  UINT id = 0;
  UINT type = 0;
  UINT state = 0;
  DWORD helpId = 0;
  bool popup = false;
  std::string text;  // UTF-8 with '&' mnemonics and "\t" accelerator texts as written
  std::vector<MenuItemTemplate> items;  // a popup's items
};

struct MenuTemplate {
  bool extended = false;  // MENUEX
  DWORD helpId = 0;
  std::vector<MenuItemTemplate> items;  // the top level (a menu bar's popups)
};

BOOL ParseMenuTemplate(const void* data, size_t size, MenuTemplate* out);
size_t MenuTemplateSize(const void* data);
BOOL LoadMenuTemplate(HINSTANCE hInstance, LPCSTR name, MenuTemplate* out);

}  // namespace bfwin
