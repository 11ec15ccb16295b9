// The window a modal dialog or property sheet belongs to when the program
// gives it no parent: the main window's last active popup, so that a sheet
// opened from a modeless dialog is owned by that dialog and comes back to it.

#include "MfcTest.h"
#include "afxdlgs.h"
#include "mfcwnd_resource.h"

using namespace mfctest;

namespace {

const char kSheetCaption[] = "設定";

class SafeOwnerTest : public MfcTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(mainWnd.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr));
    AfxGetApp()->m_pMainWnd = &mainWnd;
    ASSERT_TRUE(modeless.Create(IDD_EXCHANGE));
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    MfcTest::TearDown();
  }
  CWnd mainWnd;
  CDialog modeless;
};

struct OwnerCase {
  const char* name;
  bool sheet;           // a property sheet, else a dialog
  bool dialogActive;    // the modeless dialog was active last, else the main window
  bool mainAsParent;    // the program names the main window as the parent
  bool ownedByDialog;   // expected owner: the modeless dialog, else the main window
};

TEST_F(SafeOwnerTest, ModalWindowWithoutParentBelongsToTheMainWindowsLastActivePopup) {
  const OwnerCase cases[] = {
      {"dialog from the modeless dialog", false, true, false, true},
      {"sheet from the modeless dialog", true, true, false, true},
      {"dialog from the main window", false, false, false, false},
      {"sheet from the main window", true, false, false, false},
      {"sheet given the main window as parent", true, true, true, false},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    modeless.ShowWindow(SW_SHOW);
    (c.dialogActive ? modeless : mainWnd).SetActiveWindow();
    CWnd* pParent = c.mainAsParent ? &mainWnd : nullptr;
    HWND owner = nullptr;
    bool ownerDisabled = false;
    bftest::Script script;
    auto look = [&](HWND hDlg) {
      owner = ::GetWindow(hDlg, GW_OWNER);
      ownerDisabled = !::IsWindowEnabled(owner);
      bftest::Click(hDlg, IDCANCEL);
    };
    if (c.sheet) {
      script.OnDialog(kSheetCaption, look);
      CPropertySheet sheet(kSheetCaption, pParent);
      CPropertyPage page(IDD_CHILD_PAGE);
      sheet.AddPage(&page);
      EXPECT_EQ(IDCANCEL, sheet.DoModal());
    } else {
      script.OnDialog(bftest::Target::Dialog(IDD_TIMER), look);
      CDialog dlg(IDD_TIMER, pParent);
      EXPECT_EQ(IDCANCEL, dlg.DoModal());
    }
    EXPECT_EQ(c.ownedByDialog ? modeless.m_hWnd : mainWnd.m_hWnd, owner);
    EXPECT_TRUE(ownerDisabled) << "the owner is disabled while the modal window runs";
    EXPECT_TRUE(::IsWindowEnabled(owner));
  }
}

}  // namespace
