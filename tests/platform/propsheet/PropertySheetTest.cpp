// Property sheets through the Win32 calls, with pages of plain dialog
// procedures: what each page is told when it is shown, left, applied and
// reset, refusals that keep the page or the sheet, the Apply button
// following the pages' changes, keys that move between pages, the modal
// sheet under a test script and with nobody to answer, and the layout.

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bftest/testing.h"
#include "commctrl.h"
#include "SheetTest.h"
#include "propsheet_resource.h"
#include "win/ctl_propsheet.h"

namespace {

std::vector<std::string> g_log;
// What page n answers to a notification code; 0 when not given.
std::map<std::pair<int, UINT>, LRESULT> g_answers;

std::string NoteName(UINT code, LPARAM lParam) {
  switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return lParam ? "apply ok" : "apply now";
    case PSN_RESET: return "reset";
    case PSN_QUERYCANCEL: return "querycancel";
    case PSN_HELP: return "help";
  }
  return "?";
}

INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<PROPSHEETPAGE*>(lParam);
    SetWindowLongPtr(hwnd, DWLP_USER, psp->lParam);
    g_log.push_back("init " + std::to_string(psp->lParam));
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  auto* nm = reinterpret_cast<PSHNOTIFY*>(lParam);
  if (nm->hdr.code > PSN_FIRST || nm->hdr.code < PSN_LAST) return FALSE;
  auto page = static_cast<int>(GetWindowLongPtr(hwnd, DWLP_USER));
  g_log.push_back(NoteName(nm->hdr.code, nm->lParam) + " " + std::to_string(page));
  auto it = g_answers.find({page, nm->hdr.code});
  SetWindowLongPtr(hwnd, DWLP_MSGRESULT, it == g_answers.end() ? 0 : it->second);
  return TRUE;
}

std::vector<std::string> TakeLog() {
  std::vector<std::string> out;
  out.swap(g_log);
  return out;
}

class PropertySheetTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_log.clear();
    g_answers.clear();
  }
  void TearDown() override { sheettest::DestroyOwnWindows(); }

  // The sheet "圧縮 ｵﾌﾟｼｮﾝ" with the pages 243 "標準" (0) and 244 "拡張" (1).
  INT_PTR Run(DWORD flags, UINT start = 0, HWND owner = nullptr) {
    PROPSHEETPAGE psp[2] = {};
    const int ids[2] = {IDD_PAGE_STANDARD, IDD_PAGE_EXTENDED};
    for (int i = 0; i < 2; ++i) {
      psp[i].dwSize = sizeof(PROPSHEETPAGE);
      psp[i].pszTemplate = MAKEINTRESOURCE(ids[i]);
      psp[i].pfnDlgProc = PageProc;
      psp[i].lParam = i;
    }
    PROPSHEETHEADER h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | flags;
    h.hwndParent = owner;
    h.pszCaption = MAKEINTRESOURCE(IDS_TITLE);
    h.nPages = 2;
    h.nStartPage = start;
    h.ppsp = psp;
    return PropertySheet(&h);
  }
  HWND MakeSheet(DWORD flags = 0, UINT start = 0) {
    sheet = reinterpret_cast<HWND>(Run(PSH_MODELESS | flags, start));
    EXPECT_NE(nullptr, sheet);
    bftest::Pump();
    return sheet;
  }
  HWND Page() { return PropSheet_GetCurrentPageHwnd(sheet); }
  HWND Tab() { return PropSheet_GetTabControl(sheet); }
  bool Ended() { return Page() == nullptr; }
  void ClickTab(int i) {
    RECT r{};
    SendMessage(Tab(), TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    bftest::ClickAt(Tab(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpSheet();
  }
  void PumpSheet() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (IsWindow(sheet) && PropSheet_IsDialogMessage(sheet, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  bool ApplyEnabled() { return IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)); }

  HWND sheet = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(PropertySheetTest, FirstPageIsMadeAtOnceAndOthersWhenTheirTabIsChosen) {
  MakeSheet();
  EXPECT_EQ((Log{"init 0", "setactive 0"}), TakeLog());
  char caption[64] = "";
  GetWindowText(sheet, caption, sizeof caption);
  EXPECT_STREQ("圧縮 ｵﾌﾟｼｮﾝ", caption);
  ASSERT_EQ(2, SendMessage(Tab(), TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < 2; ++i) {
    char text[32] = "";
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessage(Tab(), TCM_GETITEM, i, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(i == 0 ? "標準" : "拡張", text);  // the templates' captions
  }
  HWND first = Page();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(sheet, GetParent(first));
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(0, GetWindowLong(first, GWL_STYLE) & WS_CAPTION);
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_EQ(nullptr, GetDlgItem(sheet, IDHELP));

  ClickTab(1);
  EXPECT_EQ((Log{"killactive 0", "init 1", "setactive 1"}), TakeLog());
  HWND second = Page();
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsWindowVisible(second));
  EXPECT_FALSE(IsWindowVisible(first));
  EXPECT_EQ(1, SendMessage(Tab(), TCM_GETCURSEL, 0, 0));
  // Made once, kept: back to the first page, no second WM_INITDIALOG.
  EXPECT_TRUE(SendMessage(sheet, PSM_SETCURSEL, 0, 0));
  EXPECT_EQ((Log{"killactive 1", "setactive 0"}), TakeLog());
  EXPECT_EQ(first, Page());
  EXPECT_EQ(0, SendMessage(Tab(), TCM_GETCURSEL, 0, 0));
}

TEST_F(PropertySheetTest, KillActiveRefusalKeepsThePageAndTheSheetOpen) {
  MakeSheet();
  HWND first = Page();
  TakeLog();
  g_answers[{0, PSN_KILLACTIVE}] = TRUE;
  ClickTab(1);
  EXPECT_EQ((Log{"killactive 0"}), TakeLog());
  EXPECT_EQ(first, Page());
  EXPECT_EQ(0, SendMessage(Tab(), TCM_GETCURSEL, 0, 0));
  EXPECT_FALSE(SendMessage(sheet, PSM_SETCURSEL, 1, 0));
  EXPECT_EQ((Log{"killactive 0"}), TakeLog());
  // OK is refused the same way: nothing applied, the sheet stays.
  bftest::Click(sheet, IDOK);
  EXPECT_EQ((Log{"killactive 0"}), TakeLog());
  EXPECT_FALSE(Ended());
  EXPECT_FALSE(SendMessage(sheet, PSM_APPLY, 0, 0));
  TakeLog();
  // Once the page lets go, OK applies the only page made and ends the sheet.
  g_answers.clear();
  bftest::Click(sheet, IDOK);
  EXPECT_EQ((Log{"killactive 0", "apply ok 0"}), TakeLog());
  EXPECT_TRUE(Ended());
}

TEST_F(PropertySheetTest, ApplyFollowsChangesAndAppliesEveryPageMadeSoFar) {
  MakeSheet();
  SendMessage(sheet, PSM_SETCURSEL, 1, 0);
  HWND second = Page();
  TakeLog();
  PropSheet_Changed(sheet, second);
  EXPECT_TRUE(ApplyEnabled());
  bftest::Click(sheet, ID_APPLY_NOW);
  EXPECT_EQ((Log{"killactive 1", "apply now 0", "apply now 1", "setactive 1"}), TakeLog());
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_FALSE(Ended());
  // A page refusing brings itself forward (PSNRET_INVALID); Apply stays enabled.
  PropSheet_Changed(sheet, second);
  g_answers[{0, PSN_APPLY}] = PSNRET_INVALID;
  bftest::Click(sheet, ID_APPLY_NOW);
  EXPECT_EQ((Log{"killactive 1", "apply now 0", "setactive 0"}), TakeLog());
  EXPECT_EQ(0, SendMessage(Tab(), TCM_GETCURSEL, 0, 0));
  EXPECT_TRUE(ApplyEnabled());
  // ...or keeps the current page (PSNRET_INVALID_NOCHANGEPAGE).
  SendMessage(sheet, PSM_SETCURSEL, 1, 0);
  TakeLog();
  g_answers[{0, PSN_APPLY}] = PSNRET_INVALID_NOCHANGEPAGE;
  EXPECT_FALSE(SendMessage(sheet, PSM_APPLY, 0, 0));
  EXPECT_EQ((Log{"killactive 1", "apply now 0", "setactive 1"}), TakeLog());
  EXPECT_EQ(second, Page());
  // Every page that had told a change takes it back: Apply goes grey.
  PropSheet_Changed(sheet, sheet);
  PropSheet_UnChanged(sheet, second);
  EXPECT_TRUE(ApplyEnabled());
  PropSheet_UnChanged(sheet, sheet);
  EXPECT_FALSE(ApplyEnabled());
}

TEST_F(PropertySheetTest, CancelAsksTheCurrentPageThenResetsEveryPageMade) {
  MakeSheet();
  SendMessage(sheet, PSM_SETCURSEL, 1, 0);
  TakeLog();
  g_answers[{1, PSN_QUERYCANCEL}] = TRUE;
  bftest::Click(sheet, IDCANCEL);
  EXPECT_EQ((Log{"querycancel 1"}), TakeLog());
  EXPECT_FALSE(Ended());
  g_answers.clear();
  SendMessage(sheet, WM_CLOSE, 0, 0);  // the close box is Cancel, posted
  PumpSheet();
  EXPECT_EQ((Log{"querycancel 1", "reset 0", "reset 1"}), TakeLog());
  EXPECT_TRUE(Ended());
}

TEST_F(PropertySheetTest, WithoutApplyNowThereIsNoApplyButton) {
  MakeSheet(PSH_NOAPPLYNOW | PSH_HASHELP, 1);
  EXPECT_EQ((Log{"init 1", "setactive 1"}), TakeLog());  // the start page given
  EXPECT_EQ(nullptr, GetDlgItem(sheet, ID_APPLY_NOW));
  HWND help = GetDlgItem(sheet, IDHELP);
  ASSERT_NE(nullptr, help);
  EXPECT_FALSE(IsWindowEnabled(help));  // the page has no PSP_HASHELP
}

TEST_F(PropertySheetTest, CtrlTabMovesBetweenPagesAndEnterPressesOk) {
  MakeSheet();
  bftest::BringToFront(sheet);
  PumpSheet();
  TakeLog();
  bftest::PressKeys({VK_CONTROL, VK_TAB});
  PumpSheet();
  EXPECT_EQ(1, SendMessage(Tab(), TCM_GETCURSEL, 0, 0));
  bftest::PressKeys({VK_CONTROL, VK_SHIFT, VK_TAB});
  PumpSheet();
  EXPECT_EQ(0, SendMessage(Tab(), TCM_GETCURSEL, 0, 0));
  bftest::PressKeys({VK_CONTROL, VK_NEXT});
  PumpSheet();
  EXPECT_EQ(1, SendMessage(Tab(), TCM_GETCURSEL, 0, 0));
  EXPECT_EQ((Log{"killactive 0", "init 1", "setactive 1", "killactive 1", "setactive 0", "killactive 0",
                 "setactive 1"}),
            TakeLog());
  // Typing goes to the page's edit; Enter there is the sheet's OK.
  SetFocus(GetDlgItem(Page(), IDC_NAME));
  bftest::TypeText("editor");
  bftest::PressKeys({VK_RETURN});
  PumpSheet();
  EXPECT_TRUE(Ended());
  EXPECT_EQ((Log{"killactive 1", "apply ok 0", "apply ok 1"}), TakeLog());
}

TEST_F(PropertySheetTest, ModalSheetRunsUnderTheScriptAndSaysWhetherChangesWereApplied) {
  HWND owner = CreateWindowEx(0, "Static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  {
    bftest::Script script;
    bool ownerDisabled = false;
    script.OnDialog("圧縮 ｵﾌﾟｼｮﾝ", [&](HWND dlg) {
      ownerDisabled = !IsWindowEnabled(owner);
      bftest::Click(dlg, IDOK);
    });
    EXPECT_EQ(1, Run(0, 0, owner));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ((Log{"init 0", "setactive 0", "killactive 0", "apply ok 0"}), TakeLog());
  }
  {
    // Cancelled after an Apply: the changes were applied.
    bftest::Script script;
    script.OnDialog("圧縮 ｵﾌﾟｼｮﾝ", [](HWND dlg) {
      PropSheet_Changed(dlg, PropSheet_GetCurrentPageHwnd(dlg));
      bftest::Click(dlg, ID_APPLY_NOW);
      bftest::Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(1, Run(0));
    EXPECT_EQ((Log{"init 0", "setactive 0", "killactive 0", "apply now 0", "setactive 0", "querycancel 0", "reset 0"}),
              TakeLog());
  }
  {
    // Nobody to answer: cancelled, as any modal dialog is.
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    EXPECT_EQ(0, Run(0));
    EXPECT_EQ((Log{"init 0", "setactive 0", "querycancel 0", "reset 0"}), TakeLog());
  }
  // A page that refuses the cancel can not keep an unattended sheet open.
  bftest::Script script;
  script.CancelUnscriptedDialogs();
  g_answers[{0, PSN_QUERYCANCEL}] = TRUE;
  EXPECT_EQ(0, Run(0));
  DestroyWindow(owner);
}

TEST_F(PropertySheetTest, SheetIsSizedToTheLargestPageWithTheButtonsBelow) {
  MakeSheet();
  HWND page = Page();
  RECT want{0, 0, 230, 140};  // the wider first page, the taller second
  MapDialogRect(page, &want);
  RECT pr;
  GetWindowRect(page, &pr);
  EXPECT_EQ(want.right, pr.right - pr.left);
  EXPECT_EQ(want.bottom, pr.bottom - pr.top);
  // The page stands in the tab control's display area.
  RECT tab;
  GetWindowRect(Tab(), &tab);
  RECT area = tab;
  SendMessage(Tab(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.left, pr.left);
  EXPECT_EQ(area.top, pr.top);
  // The buttons in a row below the tabs, OK, Cancel, Apply from left to right, Apply at the right edge.
  RECT ok, cancel, apply;
  GetWindowRect(GetDlgItem(sheet, IDOK), &ok);
  GetWindowRect(GetDlgItem(sheet, IDCANCEL), &cancel);
  GetWindowRect(GetDlgItem(sheet, ID_APPLY_NOW), &apply);
  EXPECT_GT(ok.top, tab.bottom);
  EXPECT_EQ(ok.top, apply.top);
  EXPECT_LT(ok.right, cancel.left);
  EXPECT_LT(cancel.right, apply.left);
  EXPECT_EQ(tab.right, apply.right);
  const std::string dir = TEST_OUTPUT_DIR;
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(bftest::WritePng(sheet, dir + "/propsheet.png"));
}

}  // namespace
