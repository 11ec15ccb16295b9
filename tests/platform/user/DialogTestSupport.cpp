/*
 * Provides the test controls and helpers for the dialog tests. RegisterTestControls registers
 * TButton, TEdit and TStatic once per process, MakeTemplate turns Item lists into bfwin dialog
 * templates, and RecordingProc stores what a dialog procedure is sent in the g_ globals. The
 * controls keep their state in window properties and GWLP_USERDATA, which tests read back through
 * FontOf, SelectAllCount and BM_GETCHECK. DialogTest::SetUp resets the globals and installs a
 * modal script that TearDown puts back; PumpDialog and Key drain the queue through
 * IsDialogMessage.
 */
#include "DialogTestSupport.h"

#include "win/user_input.h"

namespace dlgtest {

std::vector<int> g_commands;
WPARAM g_initFocus = 0;
LPARAM g_initParam = 0;
// TRUE by default, so the dialog sets the first focus itself.
INT_PTR g_initAnswer = TRUE;

namespace {

// Property names under which every control keeps its WM_SETFONT font and an edit keeps its
// select-all count.
const char kFontProp[] = "dlgtest.font";
const char kSelectAllProp[] = "dlgtest.selall";
const DWORD kMultiLine = 0x0004;

// Handles the font messages shared by all three classes. It returns true with *result set for
// either font message, and false to let the class procedure go on; a control never given a font
// answers WM_GETFONT with the null that GetProp gives for a missing property.
bool CommonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_SETFONT) {
    SetProp(hwnd, kFontProp, reinterpret_cast<HANDLE>(wParam));
    *result = 0;
    return true;
  }
  if (msg == WM_GETFONT) {
    *result = reinterpret_cast<LRESULT>(GetProp(hwnd, kFontProp));
    return true;
  }
  return false;
}

// The message is sent, so the parent's procedure has run before BM_CLICK returns.
void Notify(HWND hwnd, WORD code) {
  SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Unchecks the other auto radio buttons of the group, as an auto radio button does.
void UncheckGroup(HWND button) {
  // Walks back to the sibling with WS_GROUP, or to the first sibling if none has it, then forward
  // until the next WS_GROUP, clearing every other type 9 button on the way. With items 21 to 24 of
  // ItemsByIdAndButtonChecks, clicking 23 walks back to 21, clears 21 and 22, and stops at 24.
  HWND first = button;
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != first && (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
    if (c != button && (GetWindowLong(c, GWL_STYLE) & BS_TYPEMASK) == 9) SetWindowLongPtr(c, GWLP_USERDATA, 0);
  }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r;
  if (CommonMessage(hwnd, msg, wParam, lParam, &r)) return r;
  const DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
  switch (msg) {
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case 7: return DLGC_STATIC;
        case 9: return DLGC_BUTTON | DLGC_RADIOBUTTON;
      }
      return DLGC_BUTTON;
    // Replaces only the type bits and keeps all other style bits.
    case BM_SETSTYLE:
      SetWindowLong(hwnd, GWL_STYLE,
                    static_cast<LONG>((GetWindowLong(hwnd, GWL_STYLE) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      return 0;
    case BM_GETCHECK:
      // The check state lives in GWLP_USERDATA and stays 0 until BM_SETCHECK or a click sets it.
      return GetWindowLongPtr(hwnd, GWLP_USERDATA);
    case BM_SETCHECK:
      SetWindowLongPtr(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
      return 0;
    case BM_CLICK:
      // An auto check box toggles between 0 and 1, and an auto radio button clears its group
      // before checking itself. Every type then notifies the parent.
      if (type == 3) SetWindowLongPtr(hwnd, GWLP_USERDATA, !GetWindowLongPtr(hwnd, GWLP_USERDATA));
      if (type == 9) {
        UncheckGroup(hwnd);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, BST_CHECKED);
      }
      Notify(hwnd, BN_CLICKED);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r;
  if (CommonMessage(hwnd, msg, wParam, lParam, &r)) return r;
  switch (msg) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (GetWindowLong(hwnd, GWL_STYLE) & kMultiLine) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case EM_SETSEL:
      // Only the select-all form (0, -1) is counted, and the count is stored as the property's
      // value itself.
      if (wParam == 0 && lParam == -1)
        SetProp(hwnd, kSelectAllProp, reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(GetProp(hwnd, kSelectAllProp)) + 1));
      return 0;
    case WM_CHAR: {
      char text[256];
      // With a buffer size of 255, GetWindowText copies at most 254 characters. That leaves room
      // for the new character and the terminator, which lands at text[255] at most.
      int n = GetWindowText(hwnd, text, sizeof(text) - 1);
      text[n] = static_cast<char>(wParam);
      text[n + 1] = '\0';
      SetWindowText(hwnd, text);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r;
  if (CommonMessage(hwnd, msg, wParam, lParam, &r)) return r;
  if (msg == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Tells the modal script that every dialog shown is driven by the test.
bool DriveEveryDialog(HWND, void*) { return true; }

}  // namespace

void RegisterTestControls() {
  // The classes stay registered, so fixtures after the first skip registration.
  static bool done = false;
  if (done) return;
  done = true;
  // wc is reused: only the procedure and name change between the three registrations, and every
  // other field stays zero.
  WNDCLASS wc{};
  wc.lpfnWndProc = ButtonProc;
  wc.lpszClassName = "TButton";
  RegisterClass(&wc);
  wc.lpfnWndProc = EditProc;
  wc.lpszClassName = "TEdit";
  RegisterClass(&wc);
  wc.lpfnWndProc = StaticProc;
  wc.lpszClassName = "TStatic";
  RegisterClass(&wc);
}

HFONT FontOf(HWND ctl) { return reinterpret_cast<HFONT>(SendMessage(ctl, WM_GETFONT, 0, 0)); }

int SelectAllCount(HWND edit) {
  return static_cast<int>(reinterpret_cast<ULONG_PTR>(GetProp(edit, kSelectAllProp)));
}

bfwin::DialogTemplate MakeTemplate(const char* caption, const std::vector<Item>& items, DWORD style, short cx,
                                   short cy) {
  bfwin::DialogTemplate t;
  t.style = style;
  t.x = 10;
  t.y = 10;
  t.cx = cx;
  t.cy = cy;
  t.caption = caption;
  // Only DS_SETFONT templates carry a font, at 9 points. Without it the dialog falls back to the
  // system base units.
  if (style & DS_SETFONT) {
    t.hasFont = true;
    t.pointSize = 9;
    t.faceName = "ＭＳ Ｐゴシック";
  }
  for (const Item& i : items) {
    bfwin::DialogItemTemplate it;
    it.className = i.cls;
    it.text = i.text;
    it.id = static_cast<DWORD>(i.id);
    it.style = WS_CHILD | WS_VISIBLE | i.style;
    it.x = i.x;
    it.y = i.y;
    it.cx = i.cx;
    it.cy = i.cy;
    t.items.push_back(it);
  }
  return t;
}

INT_PTR CALLBACK RecordingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_initFocus = wParam;
      g_initParam = lParam;
      return g_initAnswer;
    case WM_COMMAND:
      g_commands.push_back(LOWORD(wParam));
      // The WM_COMMAND is recorded first in every case. Only IDOK and IDCANCEL also end the dialog
      // with their id.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

void DialogTest::SetUp() {
  UserTest::SetUp();
  RegisterTestControls();
  g_commands.clear();
  g_initFocus = 0;
  g_initParam = 0;
  g_initAnswer = TRUE;
  bfwin::ModalScript script;
  script.dialogShown = DriveEveryDialog;
  // The previous script is saved so TearDown can put it back.
  m_oldScript = bfwin::SetModalScript(script);
}

void DialogTest::TearDown() {
  // Restored before the base fixture's teardown, the reverse of SetUp's order.
  bfwin::SetModalScript(m_oldScript);
  UserTest::TearDown();
}

void DialogTest::PumpDialog(HWND hDlg) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // IsWindow comes first because a message handled earlier may have destroyed the dialog. Once
    // it is gone, the remaining messages are dispatched normally.
    if (IsWindow(hDlg) && IsDialogMessage(hDlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void DialogTest::Key(HWND hDlg, int vk, bool shift, bool alt) {
  // Modifiers go down before the key and come up after it in reverse order, so the key is seen
  // with them held.
  if (shift) bfwin::InjectKey(VK_SHIFT, true);
  if (alt) bfwin::InjectKey(VK_MENU, true);
  bfwin::InjectKey(vk, true);
  bfwin::InjectKey(vk, false);
  if (alt) bfwin::InjectKey(VK_MENU, false);
  if (shift) bfwin::InjectKey(VK_SHIFT, false);
  PumpDialog(hDlg);
}

}  // namespace dlgtest
