// The extraction page of the settings dialog as a child of a stand-in settings
// window: the one-item boxes and the character edit follow their switches and keep
// their values, the tips, and Enter and Esc going to the settings window.
#include "OptionDialogTest.h"
#include "UnCompressOptDlg.h"
#include "resource.h"

namespace {

using extracttest::Enabled;

// Makes the protected PreTranslateMessage public so the test can pass key messages straight to it.
class ShownPage : public CUnCompressOptDlg {
public:
  using CUnCompressOptDlg::PreTranslateMessage;
};

// The page is created as a child of a bare window whose messages are recorded; that window plays
// the part of the settings dialog.
class UnCompressOptDlgTest : public extracttest::OptionDialogTest {
protected:
  void SetUp() override {
    m_hSettings = m_rec.Create(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 420, 380, nullptr, 0, 0, "基本設定");
    // One-folder on and tail-char off, so at the start the one-item boxes are enabled and the
    // delete-char edit is disabled.
    m_page.m_bOneFolderCheck = 1;
    m_page.m_bOneFolder = 1;
    m_page.m_bOneFile = 0;
    m_page.m_bTailChar = 0;
    m_page.m_strDeleteChar = "_-";
    ASSERT_TRUE(m_page.Create(CUnCompressOptDlg::IDD, CWnd::FromHandle(m_hSettings)));
    m_page.ShowWindow(SW_SHOW);
    m_hPage = m_page.GetSafeHwnd();
  }
  // The page is destroyed before its parent window.
  void TearDown() override {
    m_page.DestroyWindow();
    ::DestroyWindow(m_hSettings);
  }

  bftest::MessageRecorder m_rec;
  HWND m_hSettings = nullptr;
  HWND m_hPage = nullptr;
  ShownPage m_page;
};

TEST_F(UnCompressOptDlgTest, OneItemBoxesFollowTheirSwitchAndKeepTheirValues) {
  EXPECT_TRUE(Enabled(m_hPage, IDC_ONE_FOLDER));
  EXPECT_TRUE(Enabled(m_hPage, IDC_ONE_FILE));
  EXPECT_FALSE(Enabled(m_hPage, IDC_DELETE_CHAR));
  EXPECT_TRUE(bftest::WritePng(m_hSettings, extracttest::PicturePath("uncompress-option-page.png")));

  // Turning the switch off disables both one-item boxes but leaves their check states as they
  // were.
  bftest::Click(m_hPage, IDC_ONE_FOLDER_CHECK);
  EXPECT_FALSE(Enabled(m_hPage, IDC_ONE_FOLDER));
  EXPECT_FALSE(Enabled(m_hPage, IDC_ONE_FILE));
  bftest::Click(m_hPage, IDC_TAIL_CHAR);
  EXPECT_TRUE(Enabled(m_hPage, IDC_DELETE_CHAR));
  bftest::SetText(m_hPage, IDC_DELETE_CHAR, "_-~");

  // UpdateData(TRUE) reads the controls into the members, the disabled boxes included.
  ASSERT_TRUE(m_page.UpdateData(TRUE));
  EXPECT_EQ(m_page.m_bOneFolderCheck, 0);
  EXPECT_EQ(m_page.m_bOneFolder, 1) << "a disabled box keeps its value";
  EXPECT_EQ(m_page.m_bOneFile, 0);
  EXPECT_EQ(m_page.m_bTailChar, 1);
  EXPECT_EQ(std::string(m_page.m_strDeleteChar), "_-~");
  EXPECT_EQ(std::string(m_page.m_tips.GetText(IDC_DELETE_CHAR)), "_-~") << "the edit's tip is its text";
}

TEST_F(UnCompressOptDlgTest, EnterAndEscapeCloseTheSettingsWindowAsOkAndCancel) {
  const struct {
    WPARAM key;
    WPARAM command;
  } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
  for (const auto& c : cases) {
    m_rec.Clear();
    // The key-down is aimed at the delete-char edit, as a real key press there would be.
    MSG msg = {::GetDlgItem(m_hPage, IDC_DELETE_CHAR), WM_KEYDOWN, c.key, 0, 0, {0, 0}};
    EXPECT_TRUE(m_page.PreTranslateMessage(&msg));
    // Pumping lets any posted command reach the recorder before it is read.
    bftest::Pump();
    bool commanded = false;
    // Only a WM_COMMAND to the settings window that carries the expected ID counts; any other
    // recorded message is ignored.
    for (const bftest::Recorded& r : m_rec.Take())
      if (r.hwnd == m_hSettings && r.msg == WM_COMMAND && LOWORD(r.wParam) == c.command) commanded = true;
    EXPECT_TRUE(commanded) << "key " << c.key;
  }
}

}  // namespace
