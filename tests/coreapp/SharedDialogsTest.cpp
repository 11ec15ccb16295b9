// The shared question dialogs run modally under the test script: the same-name
// answers, the rename box's refusal and modes, the password prompt's mask choice
// and tooltips, the error log, and a picture of each.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <commctrl.h>

#include "CoreAppTest.h"
#include "ErrorLogDlg.h"
#include "OverwriteQuestion.h"
#include "PasswordDlg.h"
#include "RenameDlg.h"
#include "SameNameDlg.h"
#include "bftest/testing.h"
#include "resource.h"

namespace {

using coreapp::PicturePath;
using coreapp::ScopedProfile;

// Runs the dialog with `action` on its thread once it shows.
INT_PTR RunWith(CDialog& dlg, int nTemplate, std::function<void(HWND)> action) {
  // The script is bound to the template ID, not a caption, and is a local that stays in scope for
  // the whole DoModal call.
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(nTemplate), std::move(action));
  return dlg.DoModal();
}

// The dialog is brought to the front first, because keyboard input goes to the foreground window
// and Enter or Esc would otherwise land elsewhere.
void PressKey(HWND dlg, int vk) {
  bftest::BringToFront(dlg);
  bftest::PressKeys({vk});
}

// Posting SC_CLOSE does what the caption's close button does. It is posted, not sent, so the
// dialog handles it from its own message queue after the action returns.
void CloseWithCaptionButton(HWND dlg) { ::PostMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); }

// Reads at most 255 characters plus the terminator; a longer caption comes back cut.
std::string Caption(HWND hwnd) {
  char text[256] = "";
  ::GetWindowText(hwnd, text, sizeof text);
  return text;
}

// ---------------------------------------------------------------------------
// Same-name question

TEST(SameNameDlgTest, EachButtonAndKeyGivesItsAnswerAndCancelNeverOverwrites) {
  // Each case holds a name for the trace, how to answer, and the DoModal result: 1 overwrite, 2
  // overwrite all, 3 rename, 4 skip, 5 skip all, 6 cancel the batch. Enter gives 1 like the
  // overwrite button; Esc and the close button give 6 like the cancel button.
  const struct {
    const char* what;
    std::function<void(HWND)> answer;
    int expected;
  } cases[] = {
      {"はい", [](HWND d) { bftest::Click(d, IDC_OVERWRITE); }, 1},
      {"すべてはい", [](HWND d) { bftest::Click(d, IDC_OVERWRITE_ALL); }, 2},
      {"ﾌｧｲﾙ名変更", [](HWND d) { bftest::Click(d, IDC_RENAME_AS); }, 3},
      {"いいえ", [](HWND d) { bftest::Click(d, IDC_SKIP); }, 4},
      {"すべていいえ", [](HWND d) { bftest::Click(d, IDC_SKIP_ALL); }, 5},
      {"ｷｬﾝｾﾙ", [](HWND d) { bftest::Click(d, IDC_CANCEL_BATCH); }, 6},
      {"Enter", [](HWND d) { PressKey(d, VK_RETURN); }, 1},
      {"Esc", [](HWND d) { PressKey(d, VK_ESCAPE); }, 6},
      {"close button", CloseWithCaptionButton, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSameNameDlg dlg;
    // The name holds '&' and half-width kana; the static must show the text exactly as set.
    dlg.m_strText = "->報告書&ﾃﾞｰﾀ.txt";
    std::string shown, caption;
    EXPECT_EQ(RunWith(dlg, CSameNameDlg::IDD,
                      [&](HWND d) {
                        shown = bftest::GetText(d, IDC_SAME_NAME);
                        caption = Caption(d);
                        c.answer(d);
                      }),
              c.expected);
    EXPECT_EQ(shown, "->報告書&ﾃﾞｰﾀ.txt");
    EXPECT_EQ(caption, "同一ﾌｧｲﾙ名");
  }
}

// No script is registered, so nobody answers. DoModal returns 6, the cancel answer, and the
// dialog's caption is written to stderr, which is captured here to check it.
TEST(SameNameDlgTest, WithNobodyToAnswerTheQuestionIsCancelled) {
  CSameNameDlg dlg;
  dlg.m_strText = "->a.txt";
  testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), 6);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("同一ﾌｧｲﾙ名"), std::string::npos);
}

// clash.txt already exists in the folder, so ConfirmOverwrite asks through the same-name dialog.
// The folder is passed with its trailing backslash, and the dialog shows the bare name after "->".
TEST(SameNameDlgTest, ConfirmOverwriteAsksWithTheClashingName) {
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("clash.txt"), "old");
  const CString strFolder = CString(bftest::WinPathOf(dir.Posix()).c_str()) + "\\";
  std::string shown;
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(CSameNameDlg::IDD), [&](HWND d) {
    shown = bftest::GetText(d, IDC_SAME_NAME);
    bftest::Click(d, IDC_SKIP_ALL);
  });
  // 5 is the skip-all answer, which ConfirmOverwrite returns as the dialog gave it.
  EXPECT_EQ(ConfirmOverwrite(strFolder, "clash.txt", 0, 0, nullptr), 5);
  EXPECT_EQ(shown, "->clash.txt");
}

// ---------------------------------------------------------------------------
// Rename box

TEST(RenameDlgTest, EmptyNameIsRefusedAndTheBoxStaysOpenWhileSpacesAreAccepted) {
  CRenameDlg dlg;
  dlg.m_strCurrentName = "古い名前.txt";
  dlg.m_strNewName = "古い名前.txt";
  bftest::Script script;
  bool openAfterRefusal = false;
  std::string current;
  script.OnDialog(bftest::Target::Dialog(CRenameDlg::IDD), [&](HWND d) {
    current = bftest::GetText(d, IDC_CURRENT_NAME);
    // An empty name is refused with a message box and the dialog stays open. Three spaces are then
    // accepted as typed, not trimmed, and close the dialog with IDOK.
    bftest::SetText(d, IDC_NEW_NAME, "");
    bftest::Click(d, IDOK);
    // Read right after the refused click: a closed dialog would no longer be a window, or no
    // longer be visible.
    openAfterRefusal = ::IsWindow(d) && ::IsWindowVisible(d);
    bftest::SetText(d, IDC_NEW_NAME, "   ");
    bftest::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(current, "古い名前.txt");
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(dlg.m_strNewName, "   ");
  // Exactly one message box is expected, raised by the empty name; the three spaces raise none.
  const std::vector<bftest::Script::Asked> boxes = script.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "名前を入力してください。");
  EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
}

// Cancel leaves m_strNewName as the caller set it, even though the edit was changed to other.txt.
TEST(RenameDlgTest, CancelKeepsTheCallersName) {
  CRenameDlg dlg;
  dlg.m_strNewName = "keep.txt";
  EXPECT_EQ(RunWith(dlg, CRenameDlg::IDD,
                    [](HWND d) {
                      bftest::SetText(d, IDC_NEW_NAME, "other.txt");
                      bftest::Click(d, IDCANCEL);
                    }),
            IDCANCEL);
  EXPECT_EQ(dlg.m_strNewName, "keep.txt");
}

TEST(RenameDlgTest, EachModeNamesWhatIsRenamed) {
  const struct {
    // Member function that sets the mode before the dialog runs; nullptr keeps the default file
    // mode.
    void (CRenameDlg::*setMode)();
    const char* caption;
    const char* currentLabel;
    const char* newLabel;
  } cases[] = {
      {nullptr, "ﾌｧｲﾙ名の変更", "現在のﾌｧｲﾙ名", "新しいﾌｧｲﾙ名"},
      {&CRenameDlg::SetFolderMode, "ﾌｫﾙﾀﾞ名の変更", "現在のﾌｫﾙﾀﾞ名", "新しいﾌｫﾙﾀﾞ名"},
      {&CRenameDlg::SetItemMode, "ﾌｧｲﾙ/ﾌｫﾙﾀﾞの名変更", "現在のﾌｧｲﾙ/ﾌｫﾙﾀﾞ名", "新しいﾌｧｲﾙ/ﾌｫﾙﾀﾞ名"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    CRenameDlg dlg;
    // The mode is set before DoModal, so the caption and both labels are already in place when the
    // dialog shows.
    if (c.setMode) (dlg.*c.setMode)();
    std::string caption, currentLabel, newLabel;
    RunWith(dlg, CRenameDlg::IDD, [&](HWND d) {
      caption = Caption(d);
      currentLabel = bftest::GetText(d, IDC_CURRENT_LABEL);
      newLabel = bftest::GetText(d, IDC_NEW_LABEL);
      bftest::Click(d, IDCANCEL);
    });
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(currentLabel, c.currentLabel);
    EXPECT_EQ(newLabel, c.newLabel);
  }
}

// ---------------------------------------------------------------------------
// Password prompt

TCHAR MaskOf(HWND dlg) { return static_cast<TCHAR>(::SendDlgItemMessage(dlg, IDC_PASSWORD, EM_GETPASSWORDCHAR, 0, 0)); }

// initial is the stored mask setting, toggle says whether the check box is clicked, and button
// says how the dialog ends. expectedMask is the setting afterwards. Cancel restores the setting
// and writes no key; OK stores the check box's state both in the setting and in the INI.
TEST(PasswordDlgTest, MaskChoiceIsStoredAndWrittenOnOkOnly) {
  const struct {
    int initial;
    bool toggle;
    int button;
    int expectedMask;
    const char* expectedIni;  // "" when nothing was written
  } cases[] = {
      {0, true, IDCANCEL, 0, ""},
      {1, true, IDCANCEL, 1, ""},
      {0, true, IDOK, 1, "1"},
      {1, true, IDOK, 0, "0"},
      {1, false, IDOK, 1, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << c.toggle << c.button);
    // Each case gets a fresh temporary INI, so a key written by one case is never read by the
    // next.
    ScopedProfile profile;
    theApp.m_settings.m_nPasswordMask = c.initial;
    CPasswordDlg dlg;
    // Start values that no real read gives (2 is neither checked nor unchecked, 1 is no mask
    // character), so a read that never happened shows up as a failure.
    UINT checkedAtStart = 2;
    TCHAR maskAtStart = 1, maskAfterToggle = 1;
    bool focusOnEdit = false;
    RunWith(dlg, CPasswordDlg::IDD, [&](HWND d) {
      checkedAtStart = bftest::GetCheck(d, IDC_PASSWORD_MASK);
      maskAtStart = MaskOf(d);
      if (c.toggle) {
        bftest::Click(d, IDC_PASSWORD_MASK);
        maskAfterToggle = MaskOf(d);
        // After the click on the check box, the focus must be back on the password edit so typing
        // can go on.
        focusOnEdit = ::GetFocus() == ::GetDlgItem(d, IDC_PASSWORD);
      }
      bftest::Click(d, c.button);
    });
    // Initial 1 means the box opens checked and the mask is '*'; initial 0 means unchecked and no
    // mask character (0).
    EXPECT_EQ(checkedAtStart, c.initial ? static_cast<UINT>(BST_CHECKED) : static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(maskAtStart, c.initial ? '*' : 0);
    if (c.toggle) {
      EXPECT_EQ(maskAfterToggle, c.initial ? 0 : '*');
      EXPECT_TRUE(focusOnEdit);
    }
    EXPECT_EQ(theApp.m_settings.m_nPasswordMask, c.expectedMask);
    char ini[16] = "";
    ::GetPrivateProfileString("Setting", "PasswordMask", "", ini, sizeof ini, profile.IniWin().c_str());
    EXPECT_STREQ(ini, c.expectedIni);
  }
}

// The password goes in as real keystrokes, so the edit is focused and the dialog brought to the
// front first. The tips are read before OK, while the tooltip window still exists.
TEST(PasswordDlgTest, PasswordIsReadBackOnOkAndNeverShownInATooltip) {
  ScopedProfile profile;
  theApp.m_settings.m_nPasswordMask = 0;
  CPasswordDlg dlg;
  dlg.m_strPrompt = "ﾊﾟｽﾜｰﾄﾞを入力してください\r\n->秘密.zip";
  std::string prompt;
  std::vector<std::string> tips;
  RunWith(dlg, CPasswordDlg::IDD, [&](HWND d) {
    prompt = bftest::GetText(d, IDC_PASSWORD_PROMPT);
    ::SetFocus(::GetDlgItem(d, IDC_PASSWORD));
    bftest::BringToFront(d);
    bftest::TypeText("himitsu");
    bftest::Pump();
    for (int id : {IDC_PASSWORD, IDC_PASSWORD_MASK, IDOK, IDCANCEL}) {
      char text[256] = "";
      TOOLINFO ti = {};
      ti.cbSize = sizeof ti;
      // uId is each control's window handle; TTM_GETTEXT copies that control's tip into the
      // 256-byte buffer.
      ti.uFlags = TTF_IDISHWND;
      ti.hwnd = d;
      ti.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(d, id));
      ti.lpszText = text;
      ::SendMessage(dlg.m_hTooltip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
      tips.push_back(text);
    }
    bftest::Click(d, IDOK);
  });
  EXPECT_EQ(prompt, "ﾊﾟｽﾜｰﾄﾞを入力してください\r\n->秘密.zip");
  EXPECT_EQ(dlg.m_strPassword, "himitsu");
  // After DoModal returns, the tooltip handle no longer names a window.
  EXPECT_FALSE(::IsWindow(dlg.m_hTooltip)) << "the tips went with the dialog";
  // The tips are in the order of the IDs above: password edit, mask check box, OK, Cancel. None of
  // them holds the typed password.
  EXPECT_EQ(tips, (std::vector<std::string>{"ﾊﾟｽﾜｰﾄﾞを入力してください", "ﾊﾟｽﾜｰﾄﾞを * で隠します",
                                            "ﾊﾟｽﾜｰﾄﾞを適用します", "処理を中止します"}));
}

// Each line of the prompt fits the dialog: one too wide loses its middle, keeping
// its start and end, and a third line makes the dialog taller by it, the controls
// below moving down with it.
TEST(PasswordDlgTest, EveryPromptLineFitsTheDialog) {
  ScopedProfile profile;
  // "->" followed by 60 'x' and the name's end is too wide for one line, so it comes back cut in
  // the middle with "...".
  const std::string strLong = "->" + std::string(60, 'x') + "の書庫.rar";
  const struct {
    std::string prompt;
    std::vector<std::string> shown;  // "" where the line is cut: its start and end are checked
    bool bGrown;
  } cases[] = {
      {"ﾊﾟｽﾜｰﾄﾞを入力してください\r\n->秘密.zip", {"ﾊﾟｽﾜｰﾄﾞを入力してください", "->秘密.zip"}, false},
      {"ﾊﾟｽﾜｰﾄﾞを入力してください\r\n" + strLong, {"ﾊﾟｽﾜｰﾄﾞを入力してください", ""}, false},
      {"ﾊﾟｽﾜｰﾄﾞを入力してください\r\n->秘密.rar\r\n    中身.txt",
       {"ﾊﾟｽﾜｰﾄﾞを入力してください", "->秘密.rar", "    中身.txt"}, true},
  };
  // Height of the first case, a two-line prompt. The cut line must keep that height, and the
  // three-line prompt must make the window taller.
  int nPlainHeight = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    CPasswordDlg dlg;
    dlg.m_strPrompt = c.prompt.c_str();
    std::string shown;
    std::vector<std::string> clipped;
    RECT rcWindow = {}, rcPrompt = {}, rcEdit = {};
    RunWith(dlg, CPasswordDlg::IDD, [&](HWND d) {
      shown = bftest::GetText(d, IDC_PASSWORD_PROMPT);
      clipped = bftest::ClippedStaticTexts(d);
      ::GetWindowRect(d, &rcWindow);
      ::GetWindowRect(::GetDlgItem(d, IDC_PASSWORD_PROMPT), &rcPrompt);
      ::GetWindowRect(::GetDlgItem(d, IDC_PASSWORD), &rcEdit);
      bftest::Click(d, IDCANCEL);
    });
    std::vector<std::string> lines;
    // Splits on CRLF. For "a\r\nb": nEnd is 1, giving "a"; nStart becomes 3, no CRLF follows, so
    // "b" is taken and the loop stops.
    for (size_t nStart = 0;;) {
      const size_t nEnd = shown.find("\r\n", nStart);
      lines.push_back(shown.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
      if (nEnd == std::string::npos) break;
      nStart = nEnd + 2;
    }
    ASSERT_EQ(lines.size(), c.shown.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // An empty expected line marks the cut one: it must start with "->xxx", hold "...", and end
      // with the name's last part.
      if (!c.shown[i].empty()) {
        EXPECT_EQ(lines[i], c.shown[i]);
        continue;
      }
      EXPECT_EQ(lines[i].rfind("->xxx", 0), 0u) << lines[i];
      EXPECT_NE(lines[i].find("..."), std::string::npos) << lines[i];
      const std::string strEnd = "の書庫.rar";
      EXPECT_EQ(lines[i].substr(lines[i].size() - strEnd.size()), strEnd) << lines[i];
    }
    // No static of the dialog may be clipped once the prompt is laid out.
    EXPECT_TRUE(clipped.empty()) << clipped[0];
    // The edit must sit below the prompt's bottom, so a taller prompt pushes the edit down.
    EXPECT_GE(rcEdit.top, rcPrompt.bottom);
    const int nHeight = rcWindow.bottom - rcWindow.top;
    if (!nPlainHeight) nPlainHeight = nHeight;
    if (c.bGrown) {
      EXPECT_GT(nHeight, nPlainHeight);
    } else {
      EXPECT_EQ(nHeight, nPlainHeight);
    }
  }
}

// Text typed before Cancel is not copied back, so m_strPassword stays empty.
TEST(PasswordDlgTest, CancelLeavesThePasswordEmpty) {
  ScopedProfile profile;
  CPasswordDlg dlg;
  EXPECT_EQ(RunWith(dlg, CPasswordDlg::IDD,
                    [](HWND d) {
                      bftest::SetText(d, IDC_PASSWORD, "typed");
                      bftest::Click(d, IDCANCEL);
                    }),
            IDCANCEL);
  EXPECT_EQ(dlg.m_strPassword, "");
}

// ---------------------------------------------------------------------------
// Error log

TEST(ErrorLogDlgTest, ShowsTheLogReadOnlyUntilOk) {
  // The log is shown exactly as given, CRLFs kept, in a read-only multi-line edit; OK closes the
  // dialog with IDOK.
  CErrorLogDlg dlg;
  dlg.m_strText = "CRCｴﾗｰ: a.txt\r\n展開できません: ../b.txt\r\n";
  std::string shown;
  LONG style = 0;
  EXPECT_EQ(RunWith(dlg, CErrorLogDlg::IDD,
                    [&](HWND d) {
                      shown = bftest::GetText(d, IDC_ERROR_LOG);
                      style = ::GetWindowLong(::GetDlgItem(d, IDC_ERROR_LOG), GWL_STYLE);
                      bftest::Click(d, IDOK);
                    }),
            IDOK);
  EXPECT_EQ(shown, "CRCｴﾗｰ: a.txt\r\n展開できません: ../b.txt\r\n");
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & ES_MULTILINE);
}

// ---------------------------------------------------------------------------
// Pictures, for a look after the run

TEST(SharedDialogPictures, EachDialogIsDrawnToAPng) {
  // The mask is on for the password dialog's picture, and each dialog is given sample text before
  // it is drawn.
  ScopedProfile profile;
  theApp.m_settings.m_nPasswordMask = 1;
  CSameNameDlg sameName;
  sameName.m_strText = "->ｻﾝﾌﾟﾙ書庫.lzh";
  CRenameDlg rename;
  rename.m_strCurrentName = "ｻﾝﾌﾟﾙ書庫.lzh";
  rename.m_strNewName = "ｻﾝﾌﾟﾙ書庫(2).lzh";
  CPasswordDlg password;
  password.m_strPrompt = "ﾊﾟｽﾜｰﾄﾞを入力してください\r\n->ｻﾝﾌﾟﾙ書庫.zip";
  password.m_strPassword = "himitsu";
  CErrorLogDlg errorLog;
  errorLog.m_strText = "CRCｴﾗｰ: readme.txt\r\nCRCｴﾗｰ: 画像ﾌｧｲﾙ.bmp\r\n";
  const struct {
    CDialog* dlg;
    int id;
    const char* file;
  } cases[] = {
      {&sameName, CSameNameDlg::IDD, "dialog-146-same-name.png"},
      {&rename, CRenameDlg::IDD, "dialog-147-rename.png"},
      {&password, CPasswordDlg::IDD, "dialog-144-password.png"},
      {&errorLog, CErrorLogDlg::IDD, "dialog-294-error-log.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A picture left by an earlier run is removed first, so the exists check below proves this run
    // wrote it.
    const std::string path = PicturePath(c.file);
    std::filesystem::remove(path);
    bool written = false;
    // Each dialog is closed through SC_CLOSE once its picture is taken, whatever buttons it has.
    RunWith(*c.dlg, c.id, [&](HWND d) {
      bftest::Pump();
      written = bftest::WritePng(d, path);
      ::PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_TRUE(written);
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

}  // namespace
