// The compression option sheet opened from the file-compress dialog: its OK writes
// the option sections at once, out-of-range values keep it open, Cancel changes
// nothing, a new 7z mode renames the caller's 7z entry, and the CAB radios.
#include <commctrl.h>

#include "CompressDialogTest.h"
#include "FileCompressDlg.h"

namespace {

using namespace compresstest;

enum { IDC_FORMAT = 1021, IDC_NAME = 1042, IDC_OPTION = 1426 };
enum { IDC_ZIP_LEVEL = 1063, IDC_CAB_MSZIP = 1066, IDC_CAB_LZX = 1067, IDC_LZX_LEVEL = 1068, IDC_ZIP_PASSWORD = 1073,
       IDC_LZX_LABEL = 1076, IDC_CAB_NONE = 1144, IDC_LZH0 = 1146 };

const char kSheet[] = "圧縮 ｵﾌﾟｼｮﾝ";

class CompressOptionSheetTest : public CompressDialogTest {
protected:
  // Opens the sheet from dialog 145 with `inSheet` run on it, then cancels the dialog.
  void RunSheet(bftest::Script& script, std::function<void(HWND sheet, HWND page)> inSheet,
                std::function<void(HWND dlg)> afterSheet = nullptr) {
    CFileCompressDlg dlg;
    dlg.m_strBaseName = "a.txt";
    dlg.m_nCount = 1;
    dlg.m_nType = 11;
    script.OnDialog(bftest::Target::Dialog(CFileCompressDlg::IDD), [&](HWND d) {
      bftest::Click(d, IDC_OPTION);
      if (afterSheet) afterSheet(d);
      bftest::Click(d, IDCANCEL);
    });
    script.OnDialog(kSheet, [&](HWND sheet) {
      bftest::Pump();
      inSheet(sheet, PropSheet_GetCurrentPageHwnd(sheet));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(script.Pending(), 0u);
  }
};

TEST_F(CompressOptionSheetTest, OkWritesTheOptionSectionsAtOnceWhateverTheDialogDoesThen) {
  bftest::Script script;
  bool pictured = false;
  std::string zipLevel;
  RunSheet(script, [&](HWND sheet, HWND page) {
    zipLevel = bftest::GetText(page, IDC_ZIP_LEVEL);
    pictured = bftest::WritePng(sheet, PicturePath("compress-option-sheet.png"));
    bftest::SetText(page, IDC_ZIP_LEVEL, "10");
    bftest::Click(sheet, IDOK);
    EXPECT_TRUE(::IsWindowVisible(sheet)) << "a ZIP level of 10 keeps the sheet open";
    bftest::SetText(page, IDC_ZIP_LEVEL, "5");
    bftest::Click(page, IDC_ZIP_PASSWORD);
    bftest::Click(page, IDC_LZH0);
    bftest::Click(page, IDC_CAB_MSZIP);
    bftest::Click(sheet, IDOK);
  });
  EXPECT_EQ(zipLevel, "9");
  EXPECT_TRUE(pictured);
  EXPECT_EQ(script.MessageBoxes().size(), 1u) << "the range refusal";
  const CAppSettings& s = theApp.m_settings;
  EXPECT_EQ(s.m_nZipLevel, 5);
  EXPECT_EQ(s.m_bZipPassword, 1);
  EXPECT_EQ(s.m_nLzhLevel, 1);
  EXPECT_EQ(s.m_nCabKind, 2);
  const std::string ini = IniText();
  for (const char* line : {"[CompressOption]", "ZipLevel=5", "ZipPassword=1", "LzhLevel=1", "CabKind=2",
                           "LzxLevel=21", "[CompressOption2]", "7zMode=1", "7zCommand="})
    EXPECT_NE(ini.find(line), std::string::npos) << line;
  EXPECT_EQ(ini.find("[Compress]"), std::string::npos) << "the cancelled dialog wrote nothing";
}

TEST_F(CompressOptionSheetTest, CancelLeavesTheSettingsAndTheIniFileAlone) {
  bftest::Script script;
  RunSheet(script, [&](HWND sheet, HWND page) {
    bftest::SetText(page, IDC_ZIP_LEVEL, "3");
    bftest::Click(sheet, IDCANCEL);
  });
  EXPECT_EQ(theApp.m_settings.m_nZipLevel, 9);
  EXPECT_EQ(IniText(), "");
}

TEST_F(CompressOptionSheetTest, NewSevenZipModeRenamesTheCallersEntryAndExtension) {
  bftest::Script script;
  std::vector<std::string> formats;
  std::string name;
  int selected = -1;
  RunSheet(
      script,
      [&](HWND sheet, HWND) {
        PropSheet_SetCurSel(sheet, NULL, 1);
        bftest::Pump();
        bftest::SelectItem(PropSheet_GetCurrentPageHwnd(sheet), 1250, 1);  // ".zip"
        bftest::Click(sheet, IDOK);
      },
      [&](HWND d) {
        formats = ComboItems(d, IDC_FORMAT);
        name = bftest::GetText(d, IDC_NAME);
        selected = static_cast<int>(::SendDlgItemMessage(d, IDC_FORMAT, CB_GETCURSEL, 0, 0));
      });
  ASSERT_EQ(formats.size(), 15u);
  EXPECT_EQ(formats[10], "ZIP[7z](未設定)");
  EXPECT_EQ(selected, 10);
  EXPECT_EQ(name, "a.zip");
  EXPECT_NE(IniText().find("7zMode=2"), std::string::npos);
}

TEST_F(CompressOptionSheetTest, CabRadiosSwitchTheLzxLevelAndKeepItsValue) {
  theApp.m_settings.m_nLzxLevel = 18;
  bftest::Script script;
  std::vector<std::string> seen;
  RunSheet(script, [&](HWND sheet, HWND page) {
    auto look = [&] {
      seen.push_back(bftest::GetText(page, IDC_LZX_LEVEL) + (Enabled(page, IDC_LZX_LEVEL) ? " on" : " off") +
                     (Enabled(page, IDC_LZX_LABEL) ? " on" : " off"));
    };
    look();
    bftest::Click(page, IDC_CAB_MSZIP);
    look();
    bftest::Click(page, IDC_CAB_NONE);
    look();
    bftest::Click(page, IDC_CAB_LZX);
    look();
    bftest::Click(sheet, IDOK);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"18 on on", "18 off off", "18 off off", "18 on on"}));
  EXPECT_EQ(theApp.m_settings.m_nCabKind, 1);
  EXPECT_EQ(theApp.m_settings.m_nLzxLevel, 18);
}

}  // namespace
