// Dialogs from templates: placement in dialog units of the template's font,
// fonts handed to the controls, WM_INITDIALOG and the first focus, the
// dialog procedure's answers, default ids, the item helpers and the tab and
// group orders.

#include "DialogTestSupport.h"
#include "win/gdi.h"

using namespace dlgtest;

namespace {

// Tests creating dialogs with bfwin::CreateDialogFromTemplate from templates that MakeTemplate
// builds, then checks them through the calls a Windows program makes: MapDialogRect, GetDlgItem,
// SendMessage, the item helpers and the tab and group walks. Most tests share kForm and
// RecordingProc, and the fixture resets that procedure's globals before each test. In kForm the
// label 10 has no tab stop, the edit 11 is the first tab stop, the check box 12 starts a group,
// button 13 is disabled, and OK is the default push button that starts the last group.
const std::vector<Item> kForm = {
    {"TStatic", "&Name:", 10, 0, 7, 7, 40, 8},
    {"TEdit", "", 11, WS_TABSTOP | WS_GROUP, 50, 5, 100, 12},
    {"TButton", "&Check", 12, 3 | WS_TABSTOP | WS_GROUP, 7, 22, 60, 10},
    {"TButton", "Disabled", 13, WS_TABSTOP | WS_DISABLED, 7, 34, 60, 10},
    {"TButton", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 40, 90, 50, 14},
    {"TButton", "Cancel", IDCANCEL, WS_TABSTOP, 95, 90, 50, 14},
};

using Dialogs = DialogTest;

TEST_F(Dialogs, TemplateUnitsBecomePixelsOfTheFontBaseUnits) {
  bfwin::DialogTemplate t = MakeTemplate("Form", kForm);
  HWND hDlg = bfwin::CreateDialogFromTemplate(t, nullptr, nullptr, RecordingProc, 0);
  ASSERT_TRUE(hDlg);

  // Windows' base units: the average width of the 52 letters, rounded, and
  // the height of the dialog's font.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(hDlg, WM_GETFONT, 0, 0));
  ASSERT_TRUE(font);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  TEXTMETRIC tm;
  SIZE letters;
  GetTextMetrics(dc, &tm);
  GetTextExtentPoint32(dc, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &letters);
  DeleteDC(dc);
  // Dividing the 52-letter width by 26 and adding 1 before halving rounds the average letter width
  // to the nearest pixel. For example, 312 pixels gives 312 / 26 = 12 and (12 + 1) / 2 = 6.
  const int bx = (letters.cx / 26 + 1) / 2, by = tm.tmHeight;
  // Horizontal dialog units are quarters of bx and vertical ones eighths of by, each rounded to
  // the nearest pixel. With bx 6, px(200) = (1200 + 2) / 4 = 300.
  auto px = [&](int du) { return (du * bx + 2) / 4; };
  auto py = [&](int du) { return (du * by + 4) / 8; };

  RECT mapped{4, 8, 8, 16};
  ASSERT_TRUE(MapDialogRect(hDlg, &mapped));
  EXPECT_EQ(px(4), mapped.left);
  EXPECT_EQ(py(8), mapped.top);
  EXPECT_EQ(px(8), mapped.right);
  EXPECT_EQ(py(16), mapped.bottom);

  RECT client;
  // The client area is MakeTemplate's default size of 200 by 120 dialog units, converted with the
  // same rounding.
  GetClientRect(hDlg, &client);
  EXPECT_EQ(px(200), client.right);
  EXPECT_EQ(py(120), client.bottom);
  for (const Item& item : kForm) {
    HWND c = GetDlgItem(hDlg, item.id);
    ASSERT_TRUE(c) << item.text;
    RECT rc;
    GetWindowRect(c, &rc);
    // GetWindowRect gives screen coordinates. Treating the RECT as two POINTs maps both corners
    // into the dialog's client area in one call.
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(px(item.x), rc.left) << item.text;
    EXPECT_EQ(py(item.y), rc.top) << item.text;
    EXPECT_EQ(px(item.cx), rc.right - rc.left) << item.text;
    EXPECT_EQ(py(item.cy), rc.bottom - rc.top) << item.text;
    EXPECT_EQ(font, FontOf(c)) << "every control gets the dialog's font: " << item.text;
  }
}

TEST_F(Dialogs, DialogWithoutFontUsesSystemBaseUnits) {
  // There is no DS_SETFONT in this style, so the template carries no font and MapDialogRect uses
  // GetDialogBaseUnits: the low word is the horizontal unit and the high word the vertical one.
  bfwin::DialogTemplate t = MakeTemplate("Plain", {}, WS_POPUP | WS_CAPTION, 100, 40);
  HWND hDlg = bfwin::CreateDialogFromTemplate(t, nullptr, nullptr, RecordingProc, 0);
  ASSERT_TRUE(hDlg);
  LONG base = GetDialogBaseUnits();
  RECT r{0, 0, 100, 40};
  MapDialogRect(hDlg, &r);
  EXPECT_EQ((100 * LOWORD(base) + 2) / 4, r.right);
  EXPECT_EQ((40 * HIWORD(base) + 4) / 8, r.bottom);
  EXPECT_GT(LOWORD(base), 0);
  EXPECT_GT(HIWORD(base), 0);
  EXPECT_FALSE(SendMessage(hDlg, WM_GETFONT, 0, 0));
}

TEST_F(Dialogs, MapDialogRectRefusesOtherWindows) {
  // A window made by plain creation is no dialog, so MapDialogRect must fail on it.
  HWND plain = usertest::CreateLogged("plain", WS_POPUP, 0, 0, 10, 10);
  RECT r{1, 1, 2, 2};
  EXPECT_FALSE(MapDialogRect(plain, &r));
}

TEST_F(Dialogs, PlacedInTheOwnersClientAreaOrCentred) {
  HWND owner = usertest::CreateLogged("owner", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200);
  bfwin::DialogTemplate t = MakeTemplate("Placed", {});
  HWND placed = bfwin::CreateDialogFromTemplate(t, nullptr, owner, RecordingProc, 0);
  RECT owned;
  GetWindowRect(placed, &owned);
  // MakeTemplate places every dialog at (10, 10) dialog units. Without DS_CENTER these count from
  // the owner's client origin, which for this frameless popup is its window origin (100, 50).
  RECT offset{10, 10, 0, 0};
  MapDialogRect(placed, &offset);
  EXPECT_EQ(100 + offset.left, owned.left);
  EXPECT_EQ(50 + offset.top, owned.top);
  EXPECT_EQ(owner, GetWindow(placed, GW_OWNER));

  // With DS_CENTER the dialog's centre must be the screen's centre. One pixel is allowed for the
  // integer halving on both sides.
  t.style |= DS_CENTER;
  HWND centred = bfwin::CreateDialogFromTemplate(t, nullptr, owner, RecordingProc, 0);
  RECT rc;
  GetWindowRect(centred, &rc);
  EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2, (rc.left + rc.right) / 2, 1);
  EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2, (rc.top + rc.bottom) / 2, 1);
}

// Answers FALSE to WM_INITDIALOG after putting the focus on Cancel itself.
INT_PTR CALLBACK FocusesCancelProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetFocus(GetDlgItem(hDlg, IDCANCEL));
    // Answering FALSE says the procedure chose the focus itself, so the dialog must not move it to
    // the first tab stop.
    return FALSE;
  }
  return RecordingProc(hDlg, msg, wParam, lParam);
}

TEST_F(Dialogs, InitDialogFocusesTheFirstTabStopUnlessItAnswersFalse) {
  // The same form runs under each procedure. Each dialog is destroyed at the end of its pass, so
  // the second pass starts without it.
  for (DLGPROC proc : {RecordingProc, FocusesCancelProc}) {
    bfwin::DialogTemplate t = MakeTemplate("Focus", kForm, kDialogStyle | WS_VISIBLE);
    // 1234 is the creation parameter, and it must reach WM_INITDIALOG as lParam.
    HWND hDlg = bfwin::CreateDialogFromTemplate(t, nullptr, nullptr, proc, 1234);
    ASSERT_TRUE(hDlg);
    HWND edit = GetDlgItem(hDlg, 11);
    EXPECT_TRUE(IsWindowVisible(hDlg));
    if (proc == RecordingProc) {
      // The label has no WS_TABSTOP, so the edit 11 is the first tab stop, and WM_INITDIALOG's
      // wParam carries its handle.
      EXPECT_EQ(reinterpret_cast<WPARAM>(edit), g_initFocus) << "the first control with WS_TABSTOP";
      EXPECT_EQ(1234, g_initParam);
      EXPECT_EQ(edit, GetFocus());
      EXPECT_EQ(1, SelectAllCount(edit)) << "an edit gets the focus with its text selected";
    } else {
      EXPECT_EQ(GetDlgItem(hDlg, IDCANCEL), GetFocus()) << "showing the dialog keeps the procedure's choice";
      EXPECT_EQ(0, SelectAllCount(edit));
    }
    DestroyWindow(hDlg);
  }
}

INT_PTR CALLBACK AnsweringProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // A dialog procedure answers TRUE and puts its result in DWLP_MSGRESULT, so SendMessage must
    // return 77 rather than TRUE.
    case WM_APP:
      SetWindowLongPtr(hDlg, DWLP_MSGRESULT, 77);
      return TRUE;
    case WM_APP + 1:
      return 0;  // left to DefDlgProc
    // WM_CTLCOLORDLG is answered by the return value itself, here a brush handle, not by a handled
    // flag.
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
  }
  return FALSE;
}

TEST_F(Dialogs, DialogProcedureAnswersThroughMsgResultOrDirectly) {
  HWND hDlg = bfwin::CreateDialogFromTemplate(MakeTemplate("Answers", {}), nullptr, nullptr, AnsweringProc, 0);
  ASSERT_TRUE(hDlg);
  EXPECT_EQ(77, SendMessage(hDlg, WM_APP, 0, 0));
  EXPECT_EQ(0, SendMessage(hDlg, WM_APP + 1, 0, 0));
  EXPECT_EQ(reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH)), SendMessage(hDlg, WM_CTLCOLORDLG, 0, 0));
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(AnsweringProc), GetWindowLongPtr(hDlg, DWLP_DLGPROC));
  SetWindowLongPtr(hDlg, DWLP_USER, 5);
  EXPECT_EQ(5, GetWindowLongPtr(hDlg, DWLP_USER));
  char cls[16];
  GetClassName(hDlg, cls, sizeof(cls));
  // "#32770" is the standard dialog class name, which programs compare against.
  EXPECT_STREQ("#32770", cls);
}

TEST_F(Dialogs, CloseBecomesACancelCommandUnlessCancelIsDisabled) {
  HWND hDlg = bfwin::CreateDialogFromTemplate(MakeTemplate("Close", kForm), nullptr, nullptr, RecordingProc, 0);
  // DefDlgProc turns WM_CLOSE into WM_COMMAND IDCANCEL. Pumping delivers that command in case it
  // was posted rather than sent.
  SendMessage(hDlg, WM_CLOSE, 0, 0);
  PumpDialog(hDlg);
  EXPECT_EQ(std::vector<int>{IDCANCEL}, g_commands);
  EXPECT_TRUE(IsWindow(hDlg)) << "the dialog decides; DestroyWindow is not DefDlgProc's answer";

  g_commands.clear();
  // With Cancel disabled, closing produces no command at all.
  EnableWindow(GetDlgItem(hDlg, IDCANCEL), FALSE);
  SendMessage(hDlg, WM_CLOSE, 0, 0);
  PumpDialog(hDlg);
  EXPECT_TRUE(g_commands.empty());
}

TEST_F(Dialogs, DefaultIdComesFromTheDefPushButtonAndMovesWithSetDefId) {
  HWND hDlg = bfwin::CreateDialogFromTemplate(MakeTemplate("Def", kForm), nullptr, nullptr, RecordingProc, 0);
  // DM_GETDEFID answers with the id in the low word and DC_HASDEFID in the high word. OK is the
  // default because its template style has BS_DEFPUSHBUTTON.
  EXPECT_EQ(MAKELONG(IDOK, DC_HASDEFID), SendMessage(hDlg, DM_GETDEFID, 0, 0));
  SetFocus(GetDlgItem(hDlg, 11));
  SendMessage(hDlg, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(MAKELONG(IDCANCEL, DC_HASDEFID), SendMessage(hDlg, DM_GETDEFID, 0, 0));
  // type keeps only the BS_TYPEMASK bits, so WS_TABSTOP and WS_GROUP do not disturb the
  // comparisons. Moving the default must turn OK into a plain push button and Cancel into the
  // default one.
  auto type = [&](int id) { return GetWindowLong(GetDlgItem(hDlg, id), GWL_STYLE) & BS_TYPEMASK; };
  EXPECT_EQ(BS_PUSHBUTTON, type(IDOK));
  EXPECT_EQ(BS_DEFPUSHBUTTON, type(IDCANCEL));
}

TEST_F(Dialogs, ControlThatCannotBeMadeFailsTheDialog) {
  // No class is registered under this name, so creating the control fails, and by default that
  // fails the whole dialog.
  bfwin::DialogTemplate t = MakeTemplate("Broken", {{"NoSuchClass", "", 1, 0, 0, 0, 10, 10}});
  EXPECT_FALSE(bfwin::CreateDialogFromTemplate(t, nullptr, nullptr, RecordingProc, 0));
  // DS_NOFAILCREATE keeps the dialog despite the failed control, which is then simply absent.
  t.style |= DS_NOFAILCREATE;
  HWND hDlg = bfwin::CreateDialogFromTemplate(t, nullptr, nullptr, RecordingProc, 0);
  EXPECT_TRUE(hDlg);
  EXPECT_FALSE(GetDlgItem(hDlg, 1));
}

// One GetDlgItemInt case: the edit's text, whether it is read as signed, and the expected success
// flag and value.
struct IntCase {
  const char* text;
  BOOL isSigned;
  bool translated;
  UINT value;
};

TEST_F(Dialogs, DlgItemIntReadsWhatWindowsAccepts) {
  HWND hDlg = bfwin::CreateDialogFromTemplate(MakeTemplate("Int", kForm), nullptr, nullptr, RecordingProc, 0);
  const IntCase cases[] = {
      {"42", TRUE, true, 42},
      {"  42  ", TRUE, true, 42},
      {"-5", TRUE, true, static_cast<UINT>(-5)},
      {"-5", FALSE, false, 0},
      {"4x", TRUE, false, 0},
      {"", TRUE, false, 0},
      {"-", TRUE, false, 0},
      {"4294967295", FALSE, true, 4294967295u},
      {"4294967296", FALSE, false, 0},
      {"2147483647", TRUE, true, 2147483647u},
      {"2147483648", TRUE, false, 0},
      {"-2147483648", TRUE, true, 0x80000000u},
  };
  for (const IntCase& c : cases) {
    SetDlgItemText(hDlg, 11, c.text);
    // 7 is not FALSE. A call that left the flag untouched would therefore fail every case that
    // expects failure.
    BOOL translated = 7;
    UINT value = GetDlgItemInt(hDlg, 11, &translated, c.isSigned);
    EXPECT_EQ(c.translated, translated != FALSE) << "'" << c.text << "' signed " << c.isSigned;
    EXPECT_EQ(c.value, value) << "'" << c.text << "'";
  }
  SetDlgItemInt(hDlg, 11, static_cast<UINT>(-12), TRUE);
  char text[32];
  EXPECT_EQ(3u, GetDlgItemText(hDlg, 11, text, sizeof(text)));
  EXPECT_STREQ("-12", text);
  // Written unsigned, the same bits print as 2^32 - 12 = 4294967284.
  SetDlgItemInt(hDlg, 11, static_cast<UINT>(-12), FALSE);
  GetDlgItemText(hDlg, 11, text, sizeof(text));
  EXPECT_STREQ("4294967284", text);
  // An absent control reads as zero characters, and the buffer is left empty.
  EXPECT_EQ(0u, GetDlgItemText(hDlg, 999, text, sizeof(text)));
  EXPECT_STREQ("", text);
}

TEST_F(Dialogs, ItemsByIdAndButtonChecks) {
  // Items 21 to 23 are auto radio buttons (9) in the group that 21's WS_GROUP starts. Item 24 is
  // an auto check box (3) that starts its own group.
  const std::vector<Item> radios = {
      {"TButton", "A", 21, 9 | WS_GROUP | WS_TABSTOP, 0, 0, 20, 10},
      {"TButton", "B", 22, 9, 0, 10, 20, 10},
      {"TButton", "C", 23, 9, 0, 20, 20, 10},
      {"TButton", "Box", 24, 3 | WS_GROUP, 0, 30, 20, 10},
  };
  HWND hDlg = bfwin::CreateDialogFromTemplate(MakeTemplate("Checks", radios), nullptr, nullptr, RecordingProc, 0);
  EXPECT_EQ(22, GetDlgCtrlID(GetDlgItem(hDlg, 22)));
  EXPECT_FALSE(GetDlgItem(hDlg, 99));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND), GetLastError());
  EXPECT_TRUE(CheckDlgButton(hDlg, 24, BST_CHECKED));
  EXPECT_EQ(static_cast<UINT>(BST_CHECKED), IsDlgButtonChecked(hDlg, 24));
  CheckDlgButton(hDlg, 21, BST_CHECKED);
  // CheckRadioButton checks 23 and clears every other button from 21 to 23, including 21, which
  // was checked just before. Button 24 lies outside the range and keeps its check.
  EXPECT_TRUE(CheckRadioButton(hDlg, 21, 23, 23));
  EXPECT_EQ(0u, IsDlgButtonChecked(hDlg, 21));
  EXPECT_EQ(0u, IsDlgButtonChecked(hDlg, 22));
  EXPECT_EQ(1u, IsDlgButtonChecked(hDlg, 23));
  EXPECT_EQ(1u, IsDlgButtonChecked(hDlg, 24)) << "outside the range";
  SendDlgItemMessage(hDlg, 24, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(0u, IsDlgButtonChecked(hDlg, 24));
}

TEST_F(Dialogs, TabOrderSkipsHiddenDisabledAndNonTabStopsAndWraps) {
  HWND hDlg = bfwin::CreateDialogFromTemplate(MakeTemplate("Tabs", kForm), nullptr, nullptr, RecordingProc, 0);
  auto next = [&](int id, BOOL prev) { return GetDlgCtrlID(GetNextDlgTabItem(hDlg, GetDlgItem(hDlg, id), prev)); };
  // Starting from no control, the forward walk gives the first tab stop and the backward walk the
  // last.
  EXPECT_EQ(11, GetDlgCtrlID(GetNextDlgTabItem(hDlg, nullptr, FALSE)));
  EXPECT_EQ(IDCANCEL, GetDlgCtrlID(GetNextDlgTabItem(hDlg, nullptr, TRUE)));
  EXPECT_EQ(12, next(11, FALSE));
  EXPECT_EQ(IDOK, next(12, FALSE)) << "13 is disabled";
  EXPECT_EQ(11, next(IDCANCEL, FALSE));
  EXPECT_EQ(IDCANCEL, next(11, TRUE));
  // A control without WS_TABSTOP still works as a starting point.
  EXPECT_EQ(11, next(10, FALSE)) << "from a label, the next tab stop";
  // Hiding a tab stop takes it out of the order, just as disabling does.
  ShowWindow(GetDlgItem(hDlg, 12), SW_HIDE);
  EXPECT_EQ(IDOK, next(11, FALSE));
}

TEST_F(Dialogs, GroupOrderStaysWithinTheGroup) {
  // The group runs from 21 through 24 and ends where IDOK's WS_GROUP starts the next one. Item 23
  // is disabled.
  const std::vector<Item> items = {
      {"TButton", "A", 21, 9 | WS_GROUP | WS_TABSTOP, 0, 0, 20, 10},
      {"TButton", "B", 22, 9, 0, 10, 20, 10},
      {"TButton", "C", 23, 9 | WS_DISABLED, 0, 20, 20, 10},
      {"TButton", "D", 24, 9, 0, 30, 20, 10},
      {"TButton", "OK", IDOK, WS_GROUP | WS_TABSTOP, 0, 40, 20, 10},
  };
  HWND hDlg = bfwin::CreateDialogFromTemplate(MakeTemplate("Group", items), nullptr, nullptr, RecordingProc, 0);
  auto next = [&](int id, BOOL prev) { return GetDlgCtrlID(GetNextDlgGroupItem(hDlg, GetDlgItem(hDlg, id), prev)); };
  EXPECT_EQ(22, next(21, FALSE));
  EXPECT_EQ(24, next(22, FALSE)) << "the disabled one is passed over";
  EXPECT_EQ(21, next(24, FALSE)) << "wraps to the group's start";
  EXPECT_EQ(24, next(21, TRUE));
  // IDOK is alone in its group, so its next group item is itself.
  EXPECT_EQ(IDOK, next(IDOK, FALSE)) << "a group of one";
}

}  // namespace
