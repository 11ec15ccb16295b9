// The non-compress page as a child of a stand-in settings window: adding refuses
// duplicates in any case, texts with a separator and overlong patterns; deleting
// and moving keep the selection where the user expects it.
#include "CompressDialogTest.h"
#include "NonCompressDlg.h"
#include "PatternList.h"
#include "resource.h"

namespace {

using namespace compresstest;

// 29 patterns, each ending in '/'; the first test checks the combo gets all 29.
const char kDefaultList[] =
    "*.zip/*.lzh/*.cab/*.rar/*.gca/*.tgz/*.tbz/*.tb2/*.gz/*.bz2/*.7z/*.arj/*.jar/*.ace/*.dgc/*.sqx/*.aiz/*.gif/"
    "*.jpg/*.jpeg/*.jpe/*.png/*.mpg/*.mpeg/*.avi/*.rm/*.ram/*.ra/*.mp3/";

class NonCompressDlgTest : public CompressDialogTest {
protected:
  void Open(const char* list) {
    // A top-level window stands in for the settings window; the page is created as its child.
    m_hSettings = m_rec.Create(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 420, 560, nullptr, 0, 0, "基本設定");
    // The list is set before Create; Items() right after Open shows the combo filled from it.
    m_page.m_strList = list;
    ASSERT_TRUE(m_page.Create(CNonCompressDlg::IDD, CWnd::FromHandle(m_hSettings)));
    m_page.ShowWindow(SW_SHOW);
    m_hPage = m_page.GetSafeHwnd();
  }
  void TearDown() override {
    if (m_page.GetSafeHwnd()) m_page.DestroyWindow();
    if (m_hSettings) ::DestroyWindow(m_hSettings);
  }
  void Select(int index) { ::SendDlgItemMessage(m_hPage, IDC_PATTERN_LIST, CB_SETCURSEL, index, 0); }
  int Selected() const { return static_cast<int>(::SendDlgItemMessage(m_hPage, IDC_PATTERN_LIST, CB_GETCURSEL, 0, 0)); }
  std::vector<std::string> Items() const { return ComboItems(m_hPage, IDC_PATTERN_LIST); }
  std::string List() const { return std::string(m_page.m_strList); }

  bftest::MessageRecorder m_rec;
  HWND m_hSettings = nullptr;
  HWND m_hPage = nullptr;
  CNonCompressDlg m_page;
};

TEST_F(NonCompressDlgTest, AddRefusesDuplicatesInAnyCaseSeparatorsAndOverlongPatterns) {
  Open(kDefaultList);
  EXPECT_EQ(Items().size(), 29u);
  EXPECT_TRUE(bftest::WritePng(m_hSettings, PicturePath("non-compress-page.png")));
  const std::string overlong(MAX_PATTERN + 1, 'x');
  for (const std::string& refused : {std::string("*.ZIP"), std::string("*.a/*.b"), overlong}) {
    ::SetDlgItemText(m_hPage, IDC_PATTERN_LIST, refused.c_str());
    bftest::Click(m_hPage, IDC_PATTERN_ADD);
    // Only the first 20 characters go into a failure message, keeping the overlong case readable.
    EXPECT_EQ(bftest::GetText(m_hPage, IDC_PATTERN_LIST), "") << refused.substr(0, 20);
    EXPECT_EQ(List(), kDefaultList);
  }
  bftest::Click(m_hPage, IDC_PATTERN_ADD);  // an empty text does nothing
  EXPECT_EQ(List(), kDefaultList);
  ::SetDlgItemText(m_hPage, IDC_PATTERN_LIST, "*.xz");
  bftest::Click(m_hPage, IDC_PATTERN_ADD);
  // A new pattern is appended at the end with its own trailing '/'.
  EXPECT_EQ(List(), std::string(kDefaultList) + "*.xz/");
  EXPECT_EQ(Items().back(), "*.xz");
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_PATTERN_LIST), "");
}

TEST_F(NonCompressDlgTest, DeleteSelectsTheSamePlaceOrTheNewLastAndEmptiesTheList) {
  Open("*.a/*.b/*.c/");
  // With no selection, Delete changes nothing.
  bftest::Click(m_hPage, IDC_PATTERN_DELETE);  // nothing selected
  EXPECT_EQ(List(), "*.a/*.b/*.c/");
  Select(1);
  bftest::Click(m_hPage, IDC_PATTERN_DELETE);
  EXPECT_EQ(List(), "*.a/*.c/");
  // Deleting the middle item keeps the selection at index 1, now on *.c. Deleting that last item
  // then selects the new last item, index 0.
  EXPECT_EQ(Selected(), 1);
  bftest::Click(m_hPage, IDC_PATTERN_DELETE);
  EXPECT_EQ(List(), "*.a/");
  EXPECT_EQ(Selected(), 0);
  bftest::Click(m_hPage, IDC_PATTERN_DELETE);
  EXPECT_EQ(List(), "");
  EXPECT_TRUE(Items().empty());
}

TEST_F(NonCompressDlgTest, MovesSwapNeighboursAndStopAtTheEnds) {
  Open("*.a/*.b/*.c/");
  const struct {
    int select;
    int button;
    const char* list;
    int selected;
  } steps[] = {
      {0, IDC_PATTERN_UP, "*.a/*.b/*.c/", 0},
      {2, IDC_PATTERN_DOWN, "*.a/*.b/*.c/", 2},
      {2, IDC_PATTERN_UP, "*.a/*.c/*.b/", 1},
      {0, IDC_PATTERN_DOWN, "*.c/*.a/*.b/", 1},
  };
  for (const auto& s : steps) {
    Select(s.select);
    bftest::Click(m_hPage, s.button);
    EXPECT_EQ(List(), s.list) << s.select << " " << s.button;
    EXPECT_EQ(Selected(), s.selected) << s.select << " " << s.button;
  }
}

TEST_F(NonCompressDlgTest, TextAfterTheLastSeparatorIsNoPattern) {
  Open("*.a/*.b/tail");
  // "tail" has no '/' after it, so it is not listed as a pattern.
  EXPECT_EQ(Items(), (std::vector<std::string>{"*.a", "*.b"}));
  Select(0);
  bftest::Click(m_hPage, IDC_PATTERN_DELETE);
  // Deleting *.a keeps the unlisted "tail" in the stored text.
  EXPECT_EQ(List(), "*.b/tail");
}

}  // namespace
