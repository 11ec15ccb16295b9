// Whether the texts of a dialog's labels fit their controls in the fonts
// they are drawn with.

#include <strings.h>

#include "bftest/testing.h"
#include "win/ctl_static.h"
#include "win/gdi.h"
#include "win/uidraw.h"
#include "win/resource.h"
#include "win/screen.h"

namespace bftest {
namespace {

std::string WindowTextOf(HWND h) {
  std::string text(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowText(h, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The static control's own DrawText flags for its text styles; 0 for a
// label that is not plain text or that cuts its text on purpose (ellipses).
UINT TextFormatOf(DWORD style) {
  if (style & (SS_ELLIPSISMASK | SS_CENTERIMAGE)) return 0;
  UINT dt;
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT: dt = DT_WORDBREAK | DT_EXPANDTABS; break;
    case SS_LEFTNOWORDWRAP: dt = DT_EXPANDTABS; break;
    case SS_SIMPLE: dt = DT_SINGLELINE; break;
    default: return 0;
  }
  return dt | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
}

INT_PTR CALLBACK Quiet(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

}  // namespace

std::vector<std::string> ClippedStaticTexts(HWND dlg) {
  // Fits are a question about the real fonts: they are loaded now.
  if (bfwin::NoScreen()) bfwin::SetNoScreen(false);
  std::vector<std::string> clipped;
  HDC dc = CreateCompatibleDC(nullptr);
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[16];
    if (!GetClassName(c, cls, sizeof cls) || strcasecmp(cls, "Static") != 0) continue;
    const UINT dt = TextFormatOf(static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)));
    const std::string text = WindowTextOf(c);
    if (!dt || text.empty()) continue;
    RECT room;
    GetClientRect(c, &room);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    // A wrapping label breaks its lines at the control's width; a word wider
    // than that widens the calculated rectangle.
    RECT need{0, 0, room.right, 0};
    DrawText(dc, text.c_str(), -1, &need, dt | DT_CALCRECT);
    SelectObject(dc, old);
    if (need.right > room.right || need.bottom > room.bottom) {
      clipped.push_back("id " + std::to_string(GetDlgCtrlID(c)) + " \"" + text + "\" needs " +
                        std::to_string(need.right) + "x" + std::to_string(need.bottom) + " but has " +
                        std::to_string(room.right) + "x" + std::to_string(room.bottom));
    }
  }
  DeleteDC(dc);
  return clipped;
}

std::vector<std::string> ClippedStaticTextsOfTemplates(HINSTANCE inst, int* templates) {
  std::vector<std::string> clipped;
  *templates = 0;
  for (int id = 1; id < 0x8000; ++id) {
    if (!FindResource(inst, MAKEINTRESOURCE(id), RT_DIALOG)) continue;
    ++*templates;
    const std::string name = "dialog " + std::to_string(id);
    HWND dlg = CreateDialogParam(inst, MAKEINTRESOURCE(id), nullptr, Quiet, 0);
    // A property page or other child dialog needs a parent to be made in.
    HWND host = nullptr;
    if (!dlg) {
      host = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 800, 800, nullptr, nullptr, nullptr, nullptr);
      dlg = CreateDialogParam(inst, MAKEINTRESOURCE(id), host, Quiet, 0);
    }
    if (!dlg) {
      if (host) DestroyWindow(host);
      clipped.push_back(name + " could not be made");
      continue;
    }
    for (const std::string& text : ClippedStaticTexts(dlg)) clipped.push_back(name + ": " + text);
    DestroyWindow(dlg);
    if (host) DestroyWindow(host);
  }
  return clipped;
}

}  // namespace bftest
