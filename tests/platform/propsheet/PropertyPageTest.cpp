// CPropertySheet and CPropertyPage: a sheet of two pages run modally under
// a test script. OK applies every page shown and ends with IDOK; Apply
// applies and keeps the sheet; Cancel resets and ends with IDCANCEL; a
// page whose OnKillActive refuses (its own check, or a value out of range)
// keeps itself shown whether a tab, OK or Apply was asked for. Pages never
// shown are never told anything.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "afxdlgs.h"
#include "bftest/testing.h"
#include "commctrl.h"
#include "SheetTest.h"
#include "propsheet_resource.h"

namespace {

using Calls = std::vector<std::string>;

// What the pages' virtual functions saw, in order ("OnApply 標準").
Calls g_calls;

Calls TakeCalls() {
  Calls out;
  out.swap(g_calls);
  return out;
}

template <class Base>
class CLoggedPage : public Base {
public:
  explicit CLoggedPage(UINT nIDTemplate, const char* name) : Base(nIDTemplate), m_name(name) {}

  BOOL OnInitDialog() override {
    Note("OnInitDialog");
    return Base::OnInitDialog();
  }
  BOOL OnSetActive() override {
    Note("OnSetActive");
    return Base::OnSetActive();
  }
  BOOL OnKillActive() override {
    Note("OnKillActive");
    return Base::OnKillActive();
  }
  BOOL OnApply() override {
    Note("OnApply");
    return Base::OnApply();
  }
  void OnOK() override {
    Note("OnOK");
    Base::OnOK();
  }
  void OnReset() override {
    Note("OnReset");
    Base::OnReset();
  }
  void OnCancel() override {
    Note("OnCancel");
    Base::OnCancel();
  }

protected:
  void Note(const char* what) { g_calls.push_back(std::string(what) + " " + m_name); }
  std::string m_name;
};

// The standard options: a level 0-9 checked by the framework's range check.
class CStandardPage : public CLoggedPage<CPropertyPage> {
public:
  CStandardPage() : CLoggedPage(IDD_PAGE_STANDARD, "標準") {}
  int m_nLevel = 9;
  BOOL m_bPassword = FALSE;

protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_LEVEL, m_nLevel);
    DDV_MinMaxInt(pDX, m_nLevel, 0, 9);
    DDX_Check(pDX, IDC_PASSWORD, m_bPassword);
  }
};

// A program path needs a name: leaving the page without one is refused
// with a message, as the open-with page does.
class CEditorPage : public CLoggedPage<CPropertyPage> {
public:
  CEditorPage() : CLoggedPage(IDD_PAGE_EXTENDED, "拡張") {}
  CString m_strPath;
  CString m_strName;

protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_PATH, m_strPath);
    DDX_Text(pDX, IDC_NAME, m_strName);
  }
  BOOL OnKillActive() override {
    Note("OnKillActive");
    UpdateData(TRUE);
    if (!m_strPath.IsEmpty() && m_strName.IsEmpty()) {
      MessageBox(" 開く1 の名前を入力してください。", nullptr, MB_OK);
      return FALSE;
    }
    return CPropertyPage::OnKillActive();
  }
};

const char kCaption[] = "圧縮 ｵﾌﾟｼｮﾝ";

class PropertyPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_calls.clear();
    sheet.AddPage(&standard);
    sheet.AddPage(&editor);
  }
  void TearDown() override { sheettest::DestroyOwnWindows(); }
  // Runs the sheet with `action` done once it shows.
  INT_PTR Run(std::function<void(HWND)> action) {
    bftest::Script script;
    script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    script.OnDialog(kCaption, std::move(action));
    INT_PTR r = sheet.DoModal();
    boxes = script.MessageBoxes();
    return r;
  }
  static HWND Page(HWND dlg) { return PropSheet_GetCurrentPageHwnd(dlg); }

  CPropertySheet sheet{kCaption};
  CStandardPage standard;
  CEditorPage editor;
  std::vector<bftest::Script::Asked> boxes;
};

TEST_F(PropertyPageTest, OkAppliesThePagesShownAndEndsWithIdok) {
  INT_PTR r = Run([](HWND dlg) {
    bftest::SetText(Page(dlg), IDC_LEVEL, "5");
    bftest::SetCheck(Page(dlg), IDC_PASSWORD, BST_CHECKED);
    bftest::Click(dlg, IDOK);
  });
  EXPECT_EQ(IDOK, r);
  EXPECT_EQ(5, standard.m_nLevel);
  EXPECT_TRUE(standard.m_bPassword);
  // The second page was never shown: never made, never told, its values kept.
  EXPECT_EQ((Calls{"OnInitDialog 標準", "OnSetActive 標準", "OnKillActive 標準", "OnApply 標準", "OnOK 標準"}),
            TakeCalls());
  EXPECT_EQ(nullptr, editor.m_hWnd);
  EXPECT_EQ(nullptr, sheet.m_hWnd);
}

TEST_F(PropertyPageTest, ApplyKeepsTheSheetOpenAndCancelThenEndsWithIdcancel) {
  bool applyEnabled = false, applyGreyAgain = false, stillUp = false;
  INT_PTR r = Run([&](HWND dlg) {
    sheet.SetActivePage(1);
    bftest::SetText(Page(dlg), IDC_PATH, "C:\\editor.exe");
    bftest::SetText(Page(dlg), IDC_NAME, "editor");
    editor.SetModified();
    applyEnabled = IsWindowEnabled(GetDlgItem(dlg, ID_APPLY_NOW));
    TakeCalls();
    bftest::Click(dlg, ID_APPLY_NOW);
    applyGreyAgain = !IsWindowEnabled(GetDlgItem(dlg, ID_APPLY_NOW));
    stillUp = Page(dlg) != nullptr;
    bftest::SetText(Page(dlg), IDC_NAME, "changed after Apply");
    bftest::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, r);
  EXPECT_TRUE(applyEnabled);
  EXPECT_TRUE(applyGreyAgain);
  EXPECT_TRUE(stillUp);
  // Apply: the page left its values, both pages made took them, the page
  // shown is active again; Cancel: every page made is reset.
  EXPECT_EQ((Calls{"OnKillActive 拡張", "OnApply 標準", "OnOK 標準", "OnApply 拡張", "OnOK 拡張", "OnSetActive 拡張",
                   "OnReset 標準", "OnCancel 標準", "OnReset 拡張", "OnCancel 拡張"}),
            TakeCalls());
  EXPECT_STREQ("editor", editor.m_strName);  // what Apply took stays; the later typing is dropped
  EXPECT_STREQ("C:\\editor.exe", editor.m_strPath);
}

TEST_F(PropertyPageTest, KillActiveRefusalKeepsThePageForTabOkAndApply) {
  HWND refusingPage = nullptr;
  bool keptOnTab = false, keptOnOk = false, keptOnApply = false;
  INT_PTR r = Run([&](HWND dlg) {
    sheet.SetActivePage(1);
    refusingPage = Page(dlg);
    bftest::SetText(refusingPage, IDC_PATH, "C:\\editor.exe");
    keptOnTab = !sheet.SetActivePage(0) && Page(dlg) == refusingPage && sheet.GetActivePage() == &editor;
    bftest::Click(dlg, IDOK);
    keptOnOk = Page(dlg) == refusingPage && IsWindowVisible(refusingPage);
    editor.SetModified();
    bftest::Click(dlg, ID_APPLY_NOW);
    keptOnApply = Page(dlg) == refusingPage && IsWindowEnabled(GetDlgItem(dlg, ID_APPLY_NOW));
    // Given a name, the page lets go: OK goes through.
    bftest::SetText(refusingPage, IDC_NAME, "editor");
    bftest::Click(dlg, IDOK);
  });
  EXPECT_EQ(IDOK, r);
  EXPECT_TRUE(keptOnTab);
  EXPECT_TRUE(keptOnOk);
  EXPECT_TRUE(keptOnApply);
  ASSERT_EQ(3u, boxes.size());
  for (const auto& box : boxes) EXPECT_EQ(" 開く1 の名前を入力してください。", box.text);
  // Nothing was applied until the last OK.
  Calls calls = TakeCalls();
  EXPECT_EQ(2, std::count(calls.begin(), calls.end(), std::string("OnApply 標準")) +
                   std::count(calls.begin(), calls.end(), std::string("OnApply 拡張")));
  EXPECT_STREQ("editor", editor.m_strName);
}

TEST_F(PropertyPageTest, ValueOutOfRangeKeepsThePageWithTheFrameworksMessage) {
  bool kept = false;
  INT_PTR r = Run([&](HWND dlg) {
    HWND page = Page(dlg);
    bftest::SetText(page, IDC_LEVEL, "10");
    bftest::Click(dlg, IDOK);
    kept = Page(dlg) == page;
    bftest::SetText(page, IDC_LEVEL, "0");
    bftest::Click(dlg, IDOK);
  });
  EXPECT_EQ(IDOK, r);
  EXPECT_TRUE(kept);
  EXPECT_EQ(1u, boxes.size());
  EXPECT_EQ(0, standard.m_nLevel);
}

TEST_F(PropertyPageTest, RevisitedPagesShowTheirMembersAgain) {
  standard.m_nLevel = 3;
  sheet.SetActivePage(1);  // before the sheet is up: the first page shown
  EXPECT_EQ(1, sheet.GetActiveIndex());
  EXPECT_EQ(&editor, sheet.GetActivePage());
  EXPECT_EQ(2, sheet.GetPageCount());
  EXPECT_EQ(&standard, sheet.GetPage(0));
  EXPECT_EQ(1, sheet.GetPageIndex(&editor));
  std::string shown, reshown;
  INT_PTR r = Run([&](HWND dlg) {
    EXPECT_EQ(nullptr, standard.m_hWnd);
    EXPECT_TRUE(sheet.SetActivePage(&standard));
    shown = bftest::GetText(Page(dlg), IDC_LEVEL);
    sheet.SetActivePage(1);
    standard.m_nLevel = 7;  // the program changes the member while the page is hidden
    sheet.SetActivePage(0);
    reshown = bftest::GetText(Page(dlg), IDC_LEVEL);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_EQ(sheet.m_hWnd, dlg);
    bftest::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, r);
  EXPECT_EQ("3", shown);
  EXPECT_EQ("7", reshown);
}

TEST_F(PropertyPageTest, EnterInAPageIsTheSheetsOkAndEscapeItsCancel) {
  for (int key : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Escape");
    INT_PTR r = Run([key](HWND dlg) {
      bftest::BringToFront(dlg);
      HWND edit = GetDlgItem(Page(dlg), IDC_LEVEL);
      SetFocus(edit);
      bftest::SetText(Page(dlg), IDC_LEVEL, "4");
      bftest::PressKeys({key});
    });
    EXPECT_EQ(key == VK_RETURN ? IDOK : IDCANCEL, r);
    EXPECT_EQ(key == VK_RETURN ? 4 : 9, standard.m_nLevel);
    standard.m_nLevel = 9;
  }
}

TEST_F(PropertyPageTest, WithNobodyToAnswerTheSheetIsCancelled) {
  bftest::Script script;
  script.CancelUnscriptedDialogs();
  EXPECT_EQ(IDCANCEL, sheet.DoModal());
  EXPECT_EQ((Calls{"OnInitDialog 標準", "OnSetActive 標準", "OnReset 標準", "OnCancel 標準"}), TakeCalls());
  CPropertySheet empty(kCaption);
  EXPECT_EQ(-1, empty.DoModal());
}

}  // namespace
