// The RAR detail dialog and the command-template dialogs, alone and opened from
// the archiver options page, with their pictures in the test output.
#include <commctrl.h>

#include "CommandTemplateDlg.h"
#include "CompressDialogTest.h"
#include "CompressOptionSheet.h"
#include "RarOptionDlg.h"
#include "../../res/resource.h"

namespace {

using namespace compresstest;

// Fixture that pins the RAR recovery mode, dictionary mode and recovery percent, and empties both
// command lists, so each test starts from the same settings. The zip test expects its count to
// stay 0, and the 7z test expects exactly the two rows it adds.
class ArchiverDialogsTest : public CompressDialogTest {
protected:
  ArchiverDialogsTest() {
    CAppSettings& s = theApp.m_settings;
    s.m_nRarRecMode = 1;
    s.m_nRarDicMode = 7;
    s.m_nRarRecPer = 1;
    // The arrays are released and nulled together with their counts, so a list never has a count
    // without storage.
    delete[] s.m_p7zCommands;
    s.m_p7zCommands = NULL;
    s.m_n7zCommandCount = 0;
    delete[] s.m_pZipCommands;
    s.m_pZipCommands = NULL;
    s.m_nZipCommandCount = 0;
  }
};

// Reads the name and command columns of every row in the template list view. The buffers are
// zeroed, so a cell with no text reads as an empty string.
std::vector<std::pair<std::string, std::string>> Rows(HWND dlg) {
  HWND list = ::GetDlgItem(dlg, IDC_CMDTPL_LIST);
  std::vector<std::pair<std::string, std::string>> rows;
  const int count = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[2][1024] = {};
    for (int c = 0; c < 2; ++c) {
      LVITEM item = {};
      item.iSubItem = c;
      item.pszText = text[c];
      // The size limit keeps the list view from writing past the 1024-byte buffer.
      item.cchTextMax = sizeof text[c];
      ::SendMessage(list, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
    }
    rows.emplace_back(text[0], text[1]);
  }
  return rows;
}

TEST_F(ArchiverDialogsTest, RarDetailEnablesThePercentForManualAndGivesItsValues) {
  CRarOptionDlg dlg;
  bool bAutoDisables = false, bManualEnables = false, bPictured = false;
  std::vector<std::string> dictionaries;
  // Everything is read inside the callback while the dialog is still open, because the controls
  // are gone once it returns.
  const INT_PTR nResult = RunWith(dlg, IDD_RAR_OPTION, [&](HWND h) {
    bPictured = bftest::WritePng(h, PicturePath("rar-detail.png"));
    dictionaries = ComboItems(h, IDC_RAROPT_DICTIONARY);
    // Both the percent field and its label must be disabled before Manual is chosen.
    bAutoDisables = !Enabled(h, IDC_RAROPT_RECOVERY_PERCENT) && !Enabled(h, IDC_RAROPT_PERCENT_LABEL);
    bftest::Click(h, IDC_RAROPT_RECOVERY_MANUAL);
    bManualEnables = Enabled(h, IDC_RAROPT_RECOVERY_PERCENT);
    bftest::SetText(h, IDC_RAROPT_RECOVERY_PERCENT, "3");
    ::SendDlgItemMessage(h, IDC_RAROPT_DICTIONARY, CB_SETCURSEL, 2, 0);
    bftest::Click(h, IDOK);
  });
  EXPECT_EQ(nResult, IDOK);
  EXPECT_TRUE(bPictured);
  EXPECT_EQ(dictionaries, (std::vector<std::string>{"  64 Kb", " 128 Kb", " 256 Kb", " 512 Kb", "1024 Kb",
                                                    "2048 Kb", "4096 Kb"}));
  EXPECT_TRUE(bAutoDisables);
  EXPECT_TRUE(bManualEnables);
  EXPECT_EQ(dlg.m_nRecMode, 2);
  EXPECT_EQ(dlg.m_nRecPer, 3);
  EXPECT_EQ(dlg.m_nDicMode, 3);
}

// The detail dialog's OK comes before Cancel on the options sheet. The settings and ini checks
// therefore show that the detail values are stored as soon as that dialog closes, not through the
// sheet's OK.
TEST_F(ArchiverDialogsTest, RarDetailFromThePageIsStoredAtOnce) {
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(IDD_RAR_OPTION), [](HWND h) {
    bftest::Click(h, IDC_RAROPT_RECOVERY_MANUAL);
    bftest::SetText(h, IDC_RAROPT_RECOVERY_PERCENT, "5");
    bftest::Click(h, IDOK);
  });
  script.OnDialog("圧縮 ｵﾌﾟｼｮﾝ", [](HWND sheet) {
    // Pumping messages before and after the page change lets the page exist before its window
    // handle is fetched.
    bftest::Pump();
    PropSheet_SetCurSel(sheet, NULL, 1);
    bftest::Pump();
    bftest::Click(PropSheet_GetCurrentPageHwnd(sheet), 1153);
    bftest::Click(sheet, IDCANCEL);
  });
  ShowCompressOptionSheet(NULL);
  EXPECT_EQ(theApp.m_settings.m_nRarRecMode, 2);
  EXPECT_EQ(theApp.m_settings.m_nRarRecPer, 5);
  const std::string ini = IniText();
  EXPECT_NE(ini.find("[RarDetail]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("RecPer=5"), std::string::npos) << ini;
}

// Rows go in as LZMA() and then PPMd(8); the PPMd add with its name cleared is refused. Selecting
// index 1 and pressing Up gives the order PPMd(8), LZMA(). An add with nothing typed and the
// nameless add each raise a message box.
TEST_F(ArchiverDialogsTest, TemplateButtonThenAddKeepsTheEmptyValues) {
  CAdd7zCommandDlg dlg(&theApp.m_settings);
  std::string hint;
  std::vector<std::pair<std::string, std::string>> rows;
  bool bPictured = false;
  bftest::Script messages;
  messages.OnDialog(bftest::Target::Dialog(IDD_ADD_7Z_COMMAND), [&](HWND h) {
    bftest::Click(h, IDC_CMDTPL_ADD);  // nothing typed yet
    bftest::Click(h, IDC_CMDTPL_LZMA);
    hint = bftest::GetText(h, IDC_CMDTPL_HINT);
    bftest::Click(h, IDC_CMDTPL_ADD);
    bftest::Click(h, IDC_CMDTPL_PPMD);
    bftest::SetText(h, IDC_CMDTPL_NAME, "");
    bftest::Click(h, IDC_CMDTPL_ADD);  // command without a name
    bftest::SetText(h, IDC_CMDTPL_NAME, "PPMd(8)");
    bftest::SetText(h, IDC_CMDTPL_COMMAND, "a -m0=PPMd:o=8");
    bftest::Click(h, IDC_CMDTPL_ADD);
    // The second row goes up.
    LVITEM item = {};
    // The mask and state both name the selected flag, so LVM_SETITEMSTATE only selects row 1.
    item.stateMask = item.state = LVIS_SELECTED;
    ::SendDlgItemMessage(h, IDC_CMDTPL_LIST, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
    bftest::Click(h, IDC_CMDTPL_UP);
    rows = Rows(h);
    bPictured = bftest::WritePng(h, PicturePath("command-templates-7z.png"));
    bftest::Click(h, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(bPictured);
  EXPECT_EQ(hint, ":d=[1-28]:mf=[Finder]:fb=[5-255]");
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"PPMd(8)", "a -m0=PPMd:o=8"},
                                                                    {"LZMA()", "a -m0=LZMA:d=:mf=bt4:fb="}}));
  ASSERT_EQ(messages.MessageBoxes().size(), 2u);
  EXPECT_EQ(messages.MessageBoxes()[0].text, "圧縮モードとコマンドを入力してください。");
  EXPECT_EQ(messages.MessageBoxes()[1].text, "圧縮モードを入力してください。");
  // After OK, the stored list follows the moved order, and the LZMA command keeps its empty
  // values.
  ASSERT_EQ(theApp.m_settings.m_n7zCommandCount, 2);
  EXPECT_EQ(std::string(theApp.m_settings.m_p7zCommands[1].strCommand), "a -m0=LZMA:d=:mf=bt4:fb=");
  const std::string listFile = bftest::ReadFileBytes(m_dir.PosixPath("設定/7z_command_list.ini"));
  EXPECT_NE(listFile.find("PPMd(8)"), std::string::npos) << listFile;
}

// The template fills the command while leaving its values empty. The row added before Cancel must
// not reach the settings.
TEST_F(ArchiverDialogsTest, ZipTemplatesAndCancelLeavesTheListAlone) {
  CAddZipCommandDlg dlg(&theApp.m_settings);
  std::string command;
  bool bPictured = false;
  RunWith(dlg, IDD_ADD_ZIP_COMMAND, [&](HWND h) {
    bftest::Click(h, IDC_CMDTPL_DEFLATE64);
    command = bftest::GetText(h, IDC_CMDTPL_COMMAND);
    bftest::Click(h, IDC_CMDTPL_ADD);
    bPictured = bftest::WritePng(h, PicturePath("command-templates-zip.png"));
    bftest::Click(h, IDCANCEL);
  });
  EXPECT_TRUE(bPictured);
  EXPECT_EQ(command, "a -tzip -mm=Deflate64 -mfb= -mpass=");
  EXPECT_EQ(theApp.m_settings.m_nZipCommandCount, 0);
}

}  // namespace
