// The GCA password dialog: password mode on opening, the mode switch enabling one
// side, the mask choice stored on OK only, the key file's tip following its path.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>

#include "CoreAppTest.h"
#include "GcaPasswordDlg.h"
#include "bftest/testing.h"
#include "../../res/resource.h"

namespace {

using coreapp::PicturePath;
using coreapp::ScopedProfile;

// Binds the action to the dialog made from the IDD_GCA_PASSWORD template, then runs it modally.
// The script is a local, so it stays in scope for the whole DoModal call.
INT_PTR RunGca(CGcaPasswordDlg& dlg, std::function<void(HWND)> action) {
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), std::move(action));
  return dlg.DoModal();
}

bool Enabled(HWND d, int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE; }

TEST(GcaPasswordDlgTest, ModesEnableTheirSideAndKeepBothTexts) {
  ScopedProfile profile;
  // The mask starts off, so the password edit should open with no password character, which is
  // checked below as 0.
  theApp.m_settings.m_nPasswordMask = 0;
  CGcaPasswordDlg dlg;
  dlg.m_strPrompt = "ﾊﾟｽﾜｰﾄﾞを入力、または、ｷｰﾌｧｲﾙを指定してください\r\n->秘密.gca";
  struct State {
    bool password, mask, keyFile, browse;
  } opened{}, keyMode{}, back{};
  UINT radio = 0;
  // Starts at 1, not 0, so the check that it is 0 proves the dialog's character was really read.
  TCHAR maskChar = 1;
  std::string tip;
  RunGca(dlg, [&](HWND d) {
    auto state = [&] {
      return State{Enabled(d, IDC_GCA_PASSWORD), Enabled(d, IDC_GCA_MASK), Enabled(d, IDC_GCA_KEYFILE),
                   Enabled(d, IDC_GCA_BROWSE)};
    };
    opened = state();
    radio = bftest::GetCheck(d, IDC_GCA_PASSWORD_MODE);
    maskChar = static_cast<TCHAR>(::SendDlgItemMessage(d, IDC_GCA_PASSWORD, EM_GETPASSWORDCHAR, 0, 0));
    // Text typed in password mode must outlast the switch to key-file mode; after OK,
    // m_strPassword is still "typed".
    bftest::SetText(d, IDC_GCA_PASSWORD, "typed");
    bftest::Click(d, IDC_GCA_KEYFILE_MODE);
    keyMode = state();
    bftest::SetText(d, IDC_GCA_KEYFILE, "C:\\keys\\a very long key file path.key");
    char text[256] = "";
    TOOLINFO ti = {};
    ti.cbSize = sizeof ti;
    // With TTF_IDISHWND, uId is the control's window handle, so the tip of the key-file edit is
    // looked up by that handle and copied into the 256-byte buffer.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = d;
    ti.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(d, IDC_GCA_KEYFILE));
    ti.lpszText = text;
    ::SendMessage(dlg.m_tips.m_hTooltip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
    tip = text;
    bftest::WritePng(d, PicturePath("gca_password.png"));
    // Switching back and forth checks that the enabling follows each switch, and that OK stores
    // the last mode chosen (key file) in m_nKind.
    bftest::Click(d, IDC_GCA_PASSWORD_MODE);
    back = state();
    bftest::Click(d, IDC_GCA_KEYFILE_MODE);
    bftest::Click(d, IDOK);
  });
  EXPECT_EQ(radio, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(maskChar, 0);
  EXPECT_TRUE(opened.password && opened.mask && !opened.keyFile && !opened.browse);
  EXPECT_TRUE(!keyMode.password && !keyMode.mask && keyMode.keyFile && keyMode.browse);
  EXPECT_TRUE(back.password && back.mask && !back.keyFile && !back.browse);
  EXPECT_EQ(tip, "C:\\keys\\a very long key file path.key");
  EXPECT_EQ(dlg.m_nKind, CGcaPasswordDlg::kKeyFile);
  EXPECT_EQ(dlg.m_strPassword, "typed");
  EXPECT_EQ(dlg.m_strKeyFile, "C:\\keys\\a very long key file path.key");
}

TEST(GcaPasswordDlgTest, MaskIsStoredOnOkNotOnCancel) {
  const struct {
    int button;
    const char* ini;
  } cases[] = {{IDCANCEL, ""}, {IDOK, "1"}};
  for (const auto& c : cases) {
    // Each case gets its own temporary INI, so a key written by one case cannot be read by the
    // other.
    ScopedProfile profile;
    theApp.m_settings.m_nPasswordMask = 0;
    CGcaPasswordDlg dlg;
    TCHAR maskChar = 0;
    RunGca(dlg, [&](HWND d) {
      bftest::Click(d, IDC_GCA_MASK);
      maskChar = static_cast<TCHAR>(::SendDlgItemMessage(d, IDC_GCA_PASSWORD, EM_GETPASSWORDCHAR, 0, 0));
      bftest::Click(d, c.button);
    });
    EXPECT_EQ(maskChar, '*');
    char ini[16] = "";
    ::GetPrivateProfileString("Setting", "PasswordMask", "", ini, sizeof ini, profile.IniWin().c_str());
    EXPECT_STREQ(ini, c.ini) << c.button;
  }
}

}  // namespace
