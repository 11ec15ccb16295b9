// The compression option sheet opened from the file-compress dialog: its OK writes
// the option sections at once, out-of-range values keep it open, Cancel changes
// nothing, a new 7z mode renames the caller's 7z entry, and the CAB radios.
#include <commctrl.h>

#include "CompressDialogTest.h"
#include "FileCompressDlg.h"
#include "FolderCompressDlg.h"
#include "resource.h"

namespace {

using namespace compresstest;

// The caption the script matches to find the option sheet's window among the dialogs that open.
const char kSheet[] = "圧縮 ｵﾌﾟｼｮﾝ";

// The text-encode page is the third page of the sheet opened from dialog 145.
HWND ShowTextEncodePage(HWND sheet) {
  // The page index is zero-based, so 2 is the third page. Pump lets the page's window be created
  // before its handle is read.
  PropSheet_SetCurSel(sheet, NULL, 2);
  bftest::Pump();
  return PropSheet_GetCurrentPageHwnd(sheet);
}

// Joins the texts of the controls in the given order. For example, edits holding 0, 0 and 7 give
// "007".
std::string Digits(HWND page, std::initializer_list<int> ids) {
  std::string digits;
  for (int id : ids) digits += bftest::GetText(page, id);
  return digits;
}

class CompressOptionSheetTest : public CompressDialogTest {
protected:
  // Opens the sheet from dialog 145 with `inSheet` run on it, then cancels the dialog.
  void RunSheet(bftest::Script& script, std::function<void(HWND sheet, HWND page)> inSheet,
                std::function<void(HWND dlg)> afterSheet = nullptr) {
    // A dialog for one file, a.txt, with type 11 selected, which is the 7z entry of the file list.
    CFileCompressDlg dlg;
    dlg.m_strCurFolder = m_strCurFolder;
    dlg.m_strBaseName = "a.txt";
    dlg.m_nCount = 1;
    dlg.m_nType = 11;
    // Clicking IDC_OPTION opens the sheet modally, so the sheet handler registered below runs
    // inside this click. afterSheet then reads the dialog as the sheet left it, and the dialog is
    // cancelled.
    script.OnDialog(bftest::Target::Dialog(CFileCompressDlg::IDD), [&](HWND d) {
      bftest::Click(d, IDC_OPTION);
      if (afterSheet) afterSheet(d);
      bftest::Click(d, IDCANCEL);
    });
    script.OnDialog(kSheet, [&](HWND sheet) {
      bftest::Pump();
      inSheet(sheet, PropSheet_GetCurrentPageHwnd(sheet));
    });
    // Pending() of 0 shows that both the dialog handler and the sheet handler ran.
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
    // The first OK is refused because 10 is above the ZIP level range; the sheet stays open and
    // shows one message box. The second OK, with 5, closes it.
    bftest::SetText(page, IDC_ZIP_LEVEL, "10");
    bftest::Click(sheet, IDOK);
    EXPECT_TRUE(::IsWindowVisible(sheet)) << "a ZIP level of 10 keeps the sheet open";
    bftest::SetText(page, IDC_ZIP_LEVEL, "5");
    bftest::Click(page, IDC_ZIP_PASSWORD);
    bftest::Click(page, IDC_LZH0);
    bftest::Click(page, IDC_CAB_MSZIP);
    bftest::Click(sheet, IDOK);
  });
  // The level the sheet shows at first is 9.
  EXPECT_EQ(zipLevel, "9");
  EXPECT_TRUE(pictured);
  EXPECT_EQ(script.MessageBoxes().size(), 1u) << "the range refusal";
  const CAppSettings& s = theApp.m_settings;
  EXPECT_EQ(s.m_nZipLevel, 5);
  EXPECT_EQ(s.m_bZipPassword, 1);
  // IDC_LZH0 stores LZH level 1, and IDC_CAB_MSZIP stores CAB kind 2.
  EXPECT_EQ(s.m_nLzhLevel, 1);
  EXPECT_EQ(s.m_nCabKind, 2);
  const std::string ini = IniText();
  // OK writes both option sections whole, including keys this test never touched, such as LzxLevel
  // and 7zCommand.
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
  // Cancel writes nothing at all, so the ini text stays empty.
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
        // Control 1250 is the 7z format combo. Its item 1 is ZIP, which switches the 7z mode to 2.
        bftest::SelectItem(PropSheet_GetCurrentPageHwnd(sheet), 1250, 1);  // ".zip"
        bftest::Click(sheet, IDOK);
      },
      [&](HWND d) {
        formats = ComboItems(d, IDC_FORMAT);
        name = bftest::GetText(d, IDC_ARCHIVE_NAME);
        selected = static_cast<int>(::SendDlgItemMessage(d, IDC_FORMAT, CB_GETCURSEL, 0, 0));
      });
  // The caller's list keeps 15 entries. Type 11 is shown at combo index 10, one less because types
  // count from 1. After the sheet, that entry carries the ZIP[7z] label, and the archive name
  // takes ".zip" in place of the file's own extension.
  ASSERT_EQ(formats.size(), 15u);
  EXPECT_EQ(formats[10], "ZIP[7z](未設定)");
  EXPECT_EQ(selected, 10);
  EXPECT_EQ(name, "a.zip");
  EXPECT_NE(IniText().find("7zMode=2"), std::string::npos);
}

// The sheet starts on LZX (kind 1) with level 18. MSZIP and no compression disable the level edit
// and its label, and LZX enables them again. The value 18 is never cleared.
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
  // The last radio clicked before OK is LZX, stored as kind 1.
  EXPECT_EQ(theApp.m_settings.m_nCabKind, 1);
  EXPECT_EQ(theApp.m_settings.m_nLzxLevel, 18);
}

// Each attribution is shown as three one-digit edits: 7 as 0,0,7, 44 as 0,4,4 and 755 as 7,5,5. A
// digit 8 is refused. Setting the UUE group digit to 0 turns 755 into 705.
TEST_F(CompressOptionSheetTest, TextEncodePageShowsModesAsDigitsAndWritesItsSectionLast) {
  CAppSettings& s = theApp.m_settings;
  s.m_nBase64Attribution = 7;
  s.m_nUueAttribution = 755;
  s.m_nXxeAttribution = 44;
  s.m_nBase64LineLength = 76;
  s.m_nBase64Header = 1;
  s.m_nBinHexSign = 1;
  bftest::Script script;
  std::string shown;
  bool pictured = false;
  RunSheet(script, [&](HWND sheet, HWND) {
    HWND page = ShowTextEncodePage(sheet);
    ASSERT_NE(page, nullptr);
    pictured = bftest::WritePng(sheet, PicturePath("compress-option-sheet-text-encode.png"));
    shown = Digits(page, {IDC_BASE64_OWNER, IDC_BASE64_GROUP, IDC_BASE64_OTHER}) + " " +
            Digits(page, {IDC_UUE_OWNER, IDC_UUE_GROUP, IDC_UUE_OTHER}) + " " +
            Digits(page, {IDC_XXE_OWNER, IDC_XXE_GROUP, IDC_XXE_OTHER}) + " " + bftest::GetText(page, IDC_LINE_LENGTH);
    bftest::SetText(page, IDC_UUE_GROUP, "8");
    bftest::Click(sheet, IDOK);
    EXPECT_TRUE(::IsWindowVisible(sheet)) << "a digit 8 keeps the sheet open";
    bftest::SetText(page, IDC_UUE_GROUP, "0");
    // The spin steps between 30 and 132, the edit takes any length from 1 to 1024.
    bftest::SetText(page, IDC_LINE_LENGTH, "10");
    // IDC_JAPANESE stores BinHexSign as 2.
    bftest::Click(page, IDC_JAPANESE);
    bftest::Click(sheet, IDOK);
  });
  EXPECT_EQ(shown, "007 755 044 76");
  EXPECT_TRUE(pictured);
  EXPECT_EQ(script.MessageBoxes().size(), 1u) << "the range refusal";
  EXPECT_EQ(s.m_nBase64Attribution, 7) << "Base64Attribution 7 shown as 0,0,7 and written back as 7";
  EXPECT_EQ(s.m_nUueAttribution, 705);
  EXPECT_EQ(s.m_nXxeAttribution, 44);
  // A line length of 10 is accepted through the edit, although the spin's steps start at 30.
  EXPECT_EQ(s.m_nBase64LineLength, 10);
  EXPECT_EQ(s.m_nBinHexSign, 2);
  const std::string ini = IniText();
  const size_t section = ini.find("[TextEncodeOption]");
  ASSERT_NE(section, std::string::npos);
  // The text-encode section must come after [CompressOption2].
  EXPECT_GT(section, ini.find("[CompressOption2]"));
  size_t at = section;
  for (const char* line : {"Base64JIS=", "Base64LF=10", "Base64Header=1", "UUESize=", "XXESize=",
                           "Base64Attribution=7", "UUEAttribution=705", "XXEAttribution=44", "BinHexSign=2"}) {
    // Each key is sought from where the previous one was found, which checks their order. A
    // missing key leaves the start unchanged, so the keys after it are still checked.
    const size_t found = ini.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " in order";
    if (found != std::string::npos) at = found;
  }
}

TEST_F(CompressOptionSheetTest, MimeFormDisablesTheModeDigitsAndEnablesTheEncodedName) {
  theApp.m_settings.m_nBase64Header = 1;
  bftest::Script script;
  std::vector<std::string> seen;
  RunSheet(script, [&](HWND sheet, HWND) {
    HWND page = ShowTextEncodePage(sheet);
    auto look = [&] {
      std::string state;
      // One character per control, in this order: owner, group and other digits, the mode label,
      // then the JIS check. With header 1 the digits are on and JIS is off; MIME reverses this,
      // and BEGIN restores it. The final MIME click stores header 2.
      for (int id : {IDC_BASE64_OWNER, IDC_BASE64_GROUP, IDC_BASE64_OTHER, IDC_BASE64_MODE_LABEL, IDC_BASE64_JIS})
        state += Enabled(page, id) ? '1' : '0';
      seen.push_back(state);
    };
    look();
    bftest::Click(page, IDC_MIME);
    look();
    bftest::Click(page, IDC_BEGIN_BASE64);
    look();
    bftest::Click(page, IDC_MIME);
    bftest::Click(sheet, IDOK);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"11110", "00001", "11110"}));
  EXPECT_EQ(theApp.m_settings.m_nBase64Header, 2);
}

TEST_F(CompressOptionSheetTest, FolderDialogsSheetHasNoTextEncodePage) {
  bftest::Script script;
  int pages = -1;
  CFolderCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "folder";
  dlg.m_nCount = 1;
  script.OnDialog(bftest::Target::Dialog(CFolderCompressDlg::IDD), [&](HWND d) {
    bftest::Click(d, IDC_OPTION);
    bftest::Click(d, IDCANCEL);
  });
  script.OnDialog(kSheet, [&](HWND sheet) {
    bftest::Pump();
    // The tab control's item count is the number of pages the sheet holds.
    pages = static_cast<int>(::SendMessage(PropSheet_GetTabControl(sheet), TCM_GETITEMCOUNT, 0, 0));
    bftest::Click(sheet, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(pages, 2) << "the standard and the archiver pages";
  // With no text-encode page, OK writes no [TextEncodeOption] section.
  EXPECT_EQ(IniText().find("[TextEncodeOption]"), std::string::npos);
}

}  // namespace
