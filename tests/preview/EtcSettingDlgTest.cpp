// The read-size page in a stand-in settings window: the up-down controls wrap at
// the ends of 1..1024, a typed size outside them or no number at all is refused
// with a message that says so, the edits' tips follow their text, and the sizes go
// back to section "Buffer" in the settings dialog's order.
#include <commctrl.h>

#include "../filer/SettingsPagesTestSupport.h"
#include "EtcSettingDlg.h"
#include "resource.h"

namespace {

using namespace pagetest;

// Fixture that shows the read-size page in a settings window, drives its edits with keys and text,
// and reads back what the page saves; each test starts from the page's own members rather than
// from saved settings.
class EtcSettingDlgTest : public SettingsPageTest {
protected:
  // Sets the three sizes on the page before Host shows it, so the edits open with them: Open(1024,
  // 1, 100) shows "1024" in the file-type edit.
  void Open(int nFileType, int nText, int nBinary) {
    m_page.m_nFileTypeSize = nFileType;
    m_page.m_nTextReadSize = nText;
    m_page.m_nBinaryReadSize = nBinary;
    Host(m_page, CEtcSettingDlg::IDD);
  }
  // Presses and releases one key in an edit. The wrap test shows the effect: an up key at 1024
  // gives 1, and a down key at 1 gives 1024.
  void Step(int editId, UINT vk) {
    ::SendMessage(::GetDlgItem(m_hPage, editId), WM_KEYDOWN, vk, 0);
    ::SendMessage(::GetDlgItem(m_hPage, editId), WM_KEYUP, vk, 0);
  }
  // Writes the page into the application's settings, then returns the lines of section "Buffer"
  // from the ini text, in the order the page writes them.
  std::vector<std::string> Saved() {
    m_page.SaveSettings(theApp.m_settings);
    return SectionLines(IniText(), "Buffer");
  }

  CEtcSettingDlg m_page;
};

TEST_F(EtcSettingDlgTest, TheUpDownControlsWrapAtTheEndsOfTheRange) {
  // Each size starts at a different place: the file-type size at the top of 1..1024, the text size
  // at the bottom and the binary size in the middle, so one step tests both wraps and one plain
  // step.
  Open(1024, 1, 100);
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_FILE_TYPE_SIZE), "1024");
  EXPECT_EQ(std::string(m_page.m_tooltip.GetText(IDC_TEXT_READ_SIZE)), "1");
  EXPECT_EQ(bftest::ClippedStaticTexts(m_hPage), std::vector<std::string>{});
  EXPECT_TRUE(bftest::WritePng(m_hSettings, PicturePath("read-size-page.png")));

  Step(IDC_FILE_TYPE_SIZE, VK_UP);
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_FILE_TYPE_SIZE), "1");
  Step(IDC_TEXT_READ_SIZE, VK_DOWN);
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_TEXT_READ_SIZE), "1024");
  Step(IDC_BINARY_READ_SIZE, VK_UP);
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_BINARY_READ_SIZE), "101");
  EXPECT_EQ(std::string(m_page.m_tooltip.GetText(IDC_BINARY_READ_SIZE)), "101") << "the tip follows the text";

  // Reads the stepped texts back into the members; the members then hold 1, 1024 and 101, and
  // Saved writes those.
  ASSERT_TRUE(m_page.UpdateData(TRUE));
  EXPECT_TRUE(m_page.SizesInRange());
  EXPECT_EQ(Saved(), (std::vector<std::string>{"FileTypeSize=1", "TextReadSize=1024", "BinaryReadSize=101"}));
}

// The first three cases lie just outside 1..1024 or are negative, and each gets the range message.
// "10KB" is not a number at all, so it gets the shorter message.
TEST_F(EtcSettingDlgTest, ASizeOutsideTheRangeOrNoNumberIsRefusedWithAMessage) {
  const struct {
    int edit;
    const char* text;
    const char* message;
  } cases[] = {
      {IDC_FILE_TYPE_SIZE, "0", "1 から 1024 までの整数を入力してください。"},
      {IDC_TEXT_READ_SIZE, "1025", "1 から 1024 までの整数を入力してください。"},
      {IDC_BINARY_READ_SIZE, "-3", "1 から 1024 までの整数を入力してください。"},
      {IDC_TEXT_READ_SIZE, "10KB", "整数を入力してください。"},
  };
  for (const auto& c : cases) {
    // Opens the page fresh for each case, with sizes that are all valid, so the only bad value is
    // the one this case types.
    Open(100, 10, 1);
    bftest::Script script;
    bftest::SetText(m_hPage, c.edit, c.text);
    EXPECT_FALSE(m_page.UpdateData(TRUE)) << c.text;
    const auto boxes = script.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(m_hPage, c.edit)) << "the field to mend has the focus";
    // Closes this case's window, so the next Open hosts a new one and the next Script sees only
    // that case's message box.
    TearDown();
  }
}

// LoadSettings copies the stored sizes without range checks. 2000 and 0 make SizesInRange false,
// yet Saved still writes all three sizes unchanged.
TEST_F(EtcSettingDlgTest, APageNeverShownSavesItsPresetSizesEvenOutsideTheRange) {
  CAppSettings& s = theApp.m_settings;
  s.m_nFileTypeSize = 2000;
  s.m_nTextReadSize = 0;
  s.m_nBinaryReadSize = 7;
  m_page.LoadSettings(s);
  EXPECT_FALSE(m_page.SizesInRange());
  EXPECT_EQ(Saved(), (std::vector<std::string>{"FileTypeSize=2000", "TextReadSize=0", "BinaryReadSize=7"}));
}

}  // namespace
