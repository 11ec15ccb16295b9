// The archiver page "拡張" of the compression option sheet: the 7-Zip command text
// it builds from the template and the switches, the ZIP format's templates, and
// what OK stores of the RAR and GCA options.
#include <commctrl.h>

#include "CompressDialogTest.h"
#include "CompressOptionSheet.h"
#include "resource.h"

namespace {

using namespace compresstest;

const char kSheet[] = "圧縮 ｵﾌﾟｼｮﾝ";

class ConfigCompOptExTest : public CompressDialogTest {
protected:
  // The settings are global and outlive each test, so every option the page shows is set to a
  // known value. The template is "a -mx", with solid and header compression on.
  ConfigCompOptExTest() {
    CAppSettings& s = theApp.m_settings;
    s.m_nRarLevel = 6;
    s.m_bRarRecovery = s.m_bRarSolid = s.m_bRarPassword = s.m_bRarLock = s.m_bRarMulti = FALSE;
    s.m_nRarMultiSize = 1;
    s.m_nRarMultiUnit = 3;
    s.m_bRarFileNameCrypt = FALSE;
    s.m_nGcaMode = 2;
    s.m_bGcaOptimize = s.m_bGcaHeader = TRUE;
    s.m_bGcaPassword = FALSE;
    s.m_n7zMode = 1;
    s.m_n7zMethod7z = s.m_n7zMethodZip = 1;
    s.m_str7zCommand = "a -mx";
    s.m_b7zSolid = s.m_b7zHeaderCompress = TRUE;
    s.m_b7zPassword = s.m_b7zHeaderEncrypt = s.m_b7zHeaderFullCompress = s.m_b7zThread = FALSE;
  }

  // Runs the sheet with `onPage` on page 244, then presses `button` of the sheet.
  INT_PTR RunPage(std::function<void(HWND page)> onPage, int button = IDOK) {
    bftest::Script script;
    script.OnDialog(kSheet, [&](HWND sheet) {
      bftest::Pump();
      // Index 1 is the archiver page. The handler runs onPage and then presses the button.
      PropSheet_SetCurSel(sheet, NULL, 1);
      bftest::Pump();
      onPage(PropSheet_GetCurrentPageHwnd(sheet));
      bftest::Click(sheet, button);
    });
    // Opens the sheet with no owner dialog and returns its result.
    return ShowCompressOptionSheet(NULL);
  }
};

// The command text is the template followed by one switch for each option that differs from solid
// on, header compression on and the others off. The stored switches follow a fixed order: solid,
// header compression, full header compression, header encryption, threads. That order is not the
// click order; the thread switch, clicked second, comes last. The password check adds no switch.
TEST_F(ConfigCompOptExTest, CommandTextIsTheTemplateFollowedByTheSwitchesOfTheClearedAndSetOptions) {
  std::string shown, afterSwitches, group;
  bool pictured = false;
  RunPage([&](HWND page) {
    shown = bftest::GetText(page, IDC_7Z_COMMAND);
    group = bftest::GetText(page, IDC_7Z_GROUP);
    pictured = bftest::WritePng(::GetParent(page), PicturePath("compress-option-archivers.png"));
    bftest::Click(page, IDC_7Z_SOLID);   // off
    bftest::Click(page, IDC_7Z_THREAD);  // on
    afterSwitches = bftest::GetText(page, IDC_7Z_COMMAND);
    bftest::Click(page, IDC_7Z_HEADER_COMPRESS);  // off
    bftest::Click(page, IDC_7Z_HEADER_FULL);      // on
    bftest::Click(page, IDC_7Z_HEADER_ENCRYPT);   // on
    bftest::Click(page, IDC_7Z_PASSWORD);         // asks at compress time: no switch
  });
  EXPECT_TRUE(pictured);
  EXPECT_EQ(group, "7z圧縮");
  EXPECT_EQ(shown, "a -mx");
  EXPECT_EQ(afterSwitches, "a -mx -ms=off -mmt");
  const CAppSettings& s = theApp.m_settings;
  EXPECT_EQ(std::string(s.m_str7zCommand), "a -mx -ms=off -mhc=off -mhcf -mhe -mmt") << "in the order 7-Zip is told";
  EXPECT_TRUE(s.m_b7zPassword);
  EXPECT_NE(IniText().find("7zCommand=a -mx -ms=off -mhc=off -mhcf -mhe -mmt"), std::string::npos);
}

// Format item 1 is ZIP, which sets mode 2. It lists three built-in templates followed by the user
// templates, and disables every 7z option check, so the cleared solid option adds no switch.
// Picking template index 3 copies the user template's command.
TEST_F(ConfigCompOptExTest, ZipFormatListsItsTemplatesAndLeavesOutTheSevenZipSwitches) {
  theApp.m_settings.m_b7zSolid = FALSE;  // a switch the 7z format would add
  CommandTemplate user;
  user.strName = "mine";
  user.strCommand = "a -tzip -mx=7";
  // user lives on this stack frame, so the pointer and count are cleared right after RunPage.
  theApp.m_settings.m_pZipCommands = &user;
  theApp.m_settings.m_nZipCommandCount = 1;
  std::vector<std::string> templates;
  std::string command, group;
  bool optionsEnabled = true;
  RunPage([&](HWND page) {
    bftest::SelectItem(page, IDC_7Z_FORMAT, 1);
    templates = ComboItems(page, IDC_7Z_TEMPLATE);
    group = bftest::GetText(page, IDC_7Z_GROUP);
    optionsEnabled = false;
    for (int id : {IDC_7Z_SOLID, IDC_7Z_PASSWORD, IDC_7Z_HEADER_COMPRESS, IDC_7Z_HEADER_ENCRYPT, IDC_7Z_HEADER_FULL,
                   IDC_7Z_THREAD})
      optionsEnabled = optionsEnabled || Enabled(page, id);
    bftest::SelectItem(page, IDC_7Z_TEMPLATE, 3);
    command = bftest::GetText(page, IDC_7Z_COMMAND);
  });
  theApp.m_settings.m_pZipCommands = NULL;
  theApp.m_settings.m_nZipCommandCount = 0;
  EXPECT_EQ(templates, (std::vector<std::string>{"Deflate(最大)", "Deflate(標準)", "Copy(無圧縮)", "mine"}));
  EXPECT_EQ(group, "ZIP圧縮[7z]");
  EXPECT_FALSE(optionsEnabled);
  EXPECT_EQ(command, "a -tzip -mx=7");
  EXPECT_EQ(theApp.m_settings.m_n7zMode, 2);
  // Template index 3 is stored as method 4, one-based. The 7z method stays 1.
  EXPECT_EQ(theApp.m_settings.m_n7zMethodZip, 4);
  EXPECT_EQ(theApp.m_settings.m_n7zMethod7z, 1) << "each format keeps its own choice";
}

// Method 42 is past the template list. The page selects the first template, OK stores method 1,
// and the command keeps the bare template because no switch differs.
TEST_F(ConfigCompOptExTest, StoredTemplatePastTheListShowsAndStoresTheFirst) {
  theApp.m_settings.m_n7zMethod7z = 42;
  std::string selected;
  RunPage([&](HWND page) { selected = ComboItems(page, IDC_7Z_TEMPLATE).at(
      static_cast<size_t>(::SendDlgItemMessage(page, IDC_7Z_TEMPLATE, CB_GETCURSEL, 0, 0))); });
  EXPECT_EQ(selected, "LZMA(最大)");
  EXPECT_EQ(theApp.m_settings.m_n7zMethod7z, 1);
  EXPECT_EQ(std::string(theApp.m_settings.m_str7zCommand), "a -mx");
}

// The unit combo and size edit are disabled until multi-volume is checked. Combo indexes are
// stored one-based: unit index 1 becomes 2, and GCA index 2 becomes mode 3.
TEST_F(ConfigCompOptExTest, RarVolumeFieldsFollowTheMultiVolumeCheckAndOkStoresTheUnit) {
  bool enabledBefore = true, enabledAfter = false;
  RunPage([&](HWND page) {
    enabledBefore = Enabled(page, IDC_RAR_UNIT) || Enabled(page, IDC_RAR_SIZE);
    bftest::Click(page, IDC_RAR_MULTI);
    enabledAfter = Enabled(page, IDC_RAR_UNIT) && Enabled(page, IDC_RAR_SIZE);
    bftest::SelectItem(page, IDC_RAR_UNIT, 1);  // "KB"
    bftest::SetText(page, IDC_RAR_SIZE, "700");
    bftest::SelectItem(page, IDC_GCA_MODE, 2);
  });
  EXPECT_FALSE(enabledBefore);
  EXPECT_TRUE(enabledAfter);
  const CAppSettings& s = theApp.m_settings;
  EXPECT_EQ(s.m_nRarMultiUnit, 2);
  EXPECT_EQ(s.m_nRarMultiSize, 700);
  EXPECT_TRUE(s.m_bRarMulti);
  EXPECT_EQ(s.m_nGcaMode, 3);
  for (const char* line : {"RarMultiUnit=2", "RarMultiSize=700", "RarMulti=1", "GcaMode=3"})
    EXPECT_NE(IniText().find(line), std::string::npos) << line;
}

TEST_F(ConfigCompOptExTest, VolumeSizeOutsideItsRangeKeepsTheSheetOpen) {
  bool stillOpen = false;
  int boxes = 0;
  bftest::Script script;
  script.OnDialog(kSheet, [&](HWND sheet) {
    bftest::Pump();
    PropSheet_SetCurSel(sheet, NULL, 1);
    bftest::Pump();
    const HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    // 1025 is above the volume size range. OK is refused with one message box, and Cancel then
    // leaves the size at 1.
    bftest::SetText(page, IDC_RAR_SIZE, "1025");
    bftest::Click(sheet, IDOK);
    stillOpen = ::IsWindowVisible(sheet) != FALSE;
    boxes = static_cast<int>(script.MessageBoxes().size());
    bftest::Click(sheet, IDCANCEL);
  });
  EXPECT_EQ(ShowCompressOptionSheet(NULL), IDCANCEL);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(theApp.m_settings.m_nRarMultiSize, 1);
}

}  // namespace
