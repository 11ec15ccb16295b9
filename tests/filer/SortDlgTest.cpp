// The sort page in a stand-in settings window: the two applications of the case
// rule are open only while the rule is on but keep their ticks, an order read as
// anything but 1 shows the second radio and is kept until its row is clicked, and
// section "Sort" is written in the settings dialog's order.
#include "SettingsPagesTestSupport.h"
#include "settings/SortDlg.h"
#include "resource.h"

namespace {

using namespace pagetest;

// Fixture for the sort page. Preset loads the page from theApp.m_settings, Host shows it in the
// settings window, and Saved writes the page back and reads the INI section. The third test calls
// Preset without Host, so the page's values are used without any controls.
class SortDlgTest : public SettingsPageTest {
protected:
  // The seven fields are set on the shared settings and then loaded into the page. This has to
  // happen before Host, because the controls take their first states from the page's members.
  void Preset(BOOL bNotLs, BOOL bNotLsFile, BOOL bNotLsExt, short nFile, short nExt, short nSize, short nModify) {
    CAppSettings& s = theApp.m_settings;
    s.m_bNotLs = bNotLs;
    s.m_bNotLsFile = bNotLsFile;
    s.m_bNotLsExt = bNotLsExt;
    s.m_nFileOrder = nFile;
    s.m_nExtOrder = nExt;
    s.m_nSizeOrder = nSize;
    s.m_nModifyOrder = nModify;
    m_page.LoadSettings(s);
  }
  // Saved compares a vector of lines, so the order of the keys is checked too: NotLsExt,
  // NotLsFile, NotLs, then the four orders.
  std::vector<std::string> Saved() {
    m_page.SaveSettings(theApp.m_settings);
    return SectionLines(IniText(), "Sort");
  }
  // Only BST_CHECKED counts, so any other state reads as unticked.
  bool Checked(int id) const { return bftest::GetCheck(m_hPage, id) == BST_CHECKED; }

  CSortDlg m_page;
};

TEST_F(SortDlgTest, TheCaseRuleOpensItsApplicationsWhichKeepTheirTicksWhileClosed) {
  // The rule starts off, with the file application ticked and the extension application not, so
  // both applications start disabled.
  Preset(FALSE, TRUE, FALSE, 1, 1, 1, 1);
  Host(m_page, CSortDlg::IDD);
  EXPECT_FALSE(Enabled(m_hPage, IDC_SORT_NOT_LS_FILE));
  EXPECT_FALSE(Enabled(m_hPage, IDC_SORT_NOT_LS_EXT));
  EXPECT_TRUE(Checked(IDC_SORT_NOT_LS_FILE));
  EXPECT_EQ(std::string(m_page.m_tooltip.GetText(IDC_SORT_NOT_LS)), "ﾌｧｲﾙ名の大文字と小文字の区別をしません");
  EXPECT_EQ(bftest::ClippedStaticTexts(m_hPage), std::vector<std::string>{});
  EXPECT_TRUE(bftest::WritePng(m_hSettings, PicturePath("sort-page-case-off.png")));

  // Turning the rule on enables both applications. The extension application is then ticked, and
  // the rule is turned off again.
  bftest::Click(m_hPage, IDC_SORT_NOT_LS);
  EXPECT_TRUE(Enabled(m_hPage, IDC_SORT_NOT_LS_FILE));
  EXPECT_TRUE(Enabled(m_hPage, IDC_SORT_NOT_LS_EXT));
  bftest::Click(m_hPage, IDC_SORT_NOT_LS_EXT);
  bftest::Click(m_hPage, IDC_SORT_NOT_LS);
  EXPECT_FALSE(Enabled(m_hPage, IDC_SORT_NOT_LS_EXT));
  EXPECT_TRUE(Checked(IDC_SORT_NOT_LS_EXT)) << "closing the rule clears no tick";
  EXPECT_TRUE(bftest::WritePng(m_hSettings, PicturePath("sort-page.png")));

  // UpdateData(TRUE) copies the controls into the page's members before Saved writes them. The
  // result is NotLs=0 from the last click and NotLsExt=1 from the tick made while the rule was on.
  ASSERT_TRUE(m_page.UpdateData(TRUE));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"NotLsExt=1", "NotLsFile=1", "NotLs=0", "FileOrder=1", "ExtOrder=1",
                                               "SizeOrder=1", "ModifyOrder=1"}));
}

TEST_F(SortDlgTest, OrdersOtherThanOneShowTheSecondRadioAndAreKeptUntilTheirRowIsClicked) {
  // The orders 0, 3, 2 and 1 give three values other than 1. Those rows show their second radio,
  // and only the date row (1) shows its first.
  Preset(TRUE, TRUE, TRUE, 0, 3, 2, 1);
  Host(m_page, CSortDlg::IDD);
  const struct {
    int first, second;
    bool firstChecked;
  } rows[] = {
      {IDC_SORT_FILE_ASCENDING, IDC_SORT_FILE_DESCENDING, false},
      {IDC_SORT_EXT_ASCENDING, IDC_SORT_EXT_DESCENDING, false},
      {IDC_SORT_SIZE_SMALLEST, IDC_SORT_SIZE_LARGEST, false},
      {IDC_SORT_DATE_OLDEST, IDC_SORT_DATE_NEWEST, true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Checked(r.first), r.firstChecked) << r.first;
    EXPECT_EQ(Checked(r.second), !r.firstChecked) << r.second;
  }
  // Each row is a group of its own: a click in one leaves the others alone.
  bftest::Click(m_hPage, IDC_SORT_EXT_DESCENDING);
  bftest::Click(m_hPage, IDC_SORT_DATE_NEWEST);
  bftest::Click(m_hPage, IDC_SORT_SIZE_SMALLEST);
  EXPECT_TRUE(Checked(IDC_SORT_FILE_DESCENDING));
  EXPECT_TRUE(Checked(IDC_SORT_EXT_DESCENDING));
  EXPECT_TRUE(Checked(IDC_SORT_SIZE_SMALLEST));
  EXPECT_FALSE(Checked(IDC_SORT_SIZE_LARGEST));
  EXPECT_TRUE(Checked(IDC_SORT_DATE_NEWEST));
  EXPECT_FALSE(Checked(IDC_SORT_DATE_OLDEST));
  // FileOrder stays 0 because its row was never clicked, while ExtOrder goes from 3 to 2 through
  // its click. SizeOrder becomes 1 and ModifyOrder becomes 2, so a clicked second radio saves 2.
  ASSERT_TRUE(m_page.UpdateData(TRUE));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"NotLsExt=1", "NotLsFile=1", "NotLs=1", "FileOrder=0", "ExtOrder=2",
                                               "SizeOrder=1", "ModifyOrder=2"}));
}

TEST_F(SortDlgTest, APageNeverShownSavesItsPresetValues) {
  // The page is never hosted, so its preset values reach the INI unchanged, including ExtOrder=5.
  Preset(TRUE, FALSE, TRUE, 2, 5, 1, 2);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"NotLsExt=1", "NotLsFile=0", "NotLs=1", "FileOrder=2", "ExtOrder=5",
                                               "SizeOrder=1", "ModifyOrder=2"}));
}

}  // namespace
