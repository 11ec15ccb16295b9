// The filter page in a stand-in settings window: the category buttons act as one
// radio group, adding refuses what is listed already in any letter case, deleting
// and moving keep the selection where the user expects it, a category outside 1-9
// shows and changes nothing, and the values go back to the INI and list files in
// the order the settings dialog's OK writes them.
#include <afxcmn.h>

#include "settings/BaseFilterDlg.h"
#include "PatternList.h"
#include "SettingsPagesTestSupport.h"
#include "resource.h"

namespace {

using namespace pagetest;

// Index i holds the button for category i + 1: mode 1 presses IDC_FILTER_ARCHIVE, mode 7
// IDC_FILTER_USER1 and mode 9 IDC_FILTER_USER3, so Pressed() reports buttons in category order.
const int kButtons[] = {IDC_FILTER_ARCHIVE, IDC_FILTER_IMAGE, IDC_FILTER_MOVIE, IDC_FILTER_MUSIC, IDC_FILTER_TEXT,
                        IDC_FILTER_EXE,     IDC_FILTER_USER1, IDC_FILTER_USER2, IDC_FILTER_USER3};

class BaseFilterDlgTest : public SettingsPageTest {
protected:
  // Builds the image list from two bitmap strips; a strip that fails to load is skipped, and
  // ILC_MASK turns the grey RGB(196, 196, 196) pixels transparent.
  BaseFilterDlgTest() {
    // The main window's images, as the main window builds them.
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 126, 0);
    for (UINT id : {IDB_MAIN_IMAGES, IDB_SYSTEM_IMAGES}) {
      CBitmap strip;
      if (strip.LoadBitmap(id)) m_images.Add(&strip, RGB(196, 196, 196));
    }
    // The page takes its icons from this list, so it is set before any Open hosts the page; the
    // first test expects every category icon to be non-null.
    m_page.m_pImageList = &m_images;
  }
  void Open(short nMode, const char* archives, const char* user1 = "") {
    m_page.m_nFilterMode = nMode;
    m_page.m_strEncodeFilter = archives;
    m_page.m_strImageFilter = "*.png/*.jpg/";
    m_page.m_strUser1Filter = user1;
    Host(m_page, CBaseFilterDlg::IDD);
  }
  std::vector<std::string> Items() const { return ComboItems(m_hPage, IDC_PATTERN_LIST); }
  void Select(int index) { ::SendDlgItemMessage(m_hPage, IDC_PATTERN_LIST, CB_SETCURSEL, index, 0); }
  int Selected() const { return static_cast<int>(::SendDlgItemMessage(m_hPage, IDC_PATTERN_LIST, CB_GETCURSEL, 0, 0)); }
  void Add(const char* text) {
    bftest::SetText(m_hPage, IDC_PATTERN_LIST, text);
    bftest::Click(m_hPage, IDC_PATTERN_ADD);
  }
  // Collects the checked buttons in kButtons order; a working radio group yields exactly one id,
  // and a mode outside 1-9 yields none.
  std::vector<int> Pressed() const {
    std::vector<int> pressed;
    for (int id : kButtons)
      if (bftest::GetCheck(m_hPage, id) == BST_CHECKED) pressed.push_back(id);
    return pressed;
  }
  // Reads the page's member directly: the add, delete and move tests check it without saving, so
  // the page must write each edit back at once.
  std::string Archives() const { return std::string(m_page.m_strEncodeFilter); }

  CImageList m_images;
  CBaseFilterDlg m_page;
};

TEST_F(BaseFilterDlgTest, ShowsTheCategoryInStoredOrderWithItsIconsAndTips) {
  Open(1, "*.zip/*.lzh/*.cab/*.7z/");
  // Patterns are stored slash-terminated, and the list shows them in that stored order; "*.7z"
  // stays last although it would sort first.
  EXPECT_EQ(Items(), (std::vector<std::string>{"*.zip", "*.lzh", "*.cab", "*.7z"})) << "stored, not sorted";
  EXPECT_EQ(Pressed(), std::vector<int>{IDC_FILTER_ARCHIVE});
  EXPECT_EQ(std::string(m_page.m_tooltip.GetText(IDC_PATTERN_LIST)), "圧縮ﾌｨﾙﾀ");
  EXPECT_EQ(std::string(m_page.m_tooltip.GetText(IDC_FILTER_EXE)), "実行ﾌｧｲﾙ");
  EXPECT_EQ(std::string(m_page.m_tooltip.GetText(IDC_PATTERN_UP)), "選択ｱｲﾃﾑを上に移動します");
  for (int i = 0; i < CBaseFilterDlg::CATEGORY_COUNT; i++) EXPECT_NE(m_page.m_hIcon[i], nullptr) << i;
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_PATTERN_EXAMPLE),
            "※使用例 (「*」は任意の文字列\u3000「?」は任意の文字)\r\n *.txt → abc.txt / ab.txt / a.txt\r\n"
            " ?.txt → a.txt / b.txt / c.txt\r\n ??.*  → ab.zip / bc.mpeg / cd.o");
  EXPECT_EQ(bftest::ClippedStaticTexts(m_hPage), std::vector<std::string>{});
  EXPECT_TRUE(bftest::WritePng(m_hSettings, PicturePath("filter-page.png")));
}

TEST_F(BaseFilterDlgTest, TheCategoryButtonsActAsOneRadioGroup) {
  Open(1, "*.zip/");
  // The pressed button stays pressed, and the list is not refilled (the typed text stays).
  bftest::SetText(m_hPage, IDC_PATTERN_LIST, "typed");
  // Clicking the already pressed category must not reload the list; the typed text surviving shows
  // that no refill happened.
  bftest::Click(m_hPage, IDC_FILTER_ARCHIVE);
  EXPECT_EQ(Pressed(), std::vector<int>{IDC_FILTER_ARCHIVE});
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_PATTERN_LIST), "typed");

  bftest::Click(m_hPage, IDC_FILTER_IMAGE);
  EXPECT_EQ(Pressed(), std::vector<int>{IDC_FILTER_IMAGE});
  EXPECT_EQ(m_page.m_nFilterMode, 2);
  EXPECT_EQ(Items(), (std::vector<std::string>{"*.png", "*.jpg"}));
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_PATTERN_LIST), "");
  EXPECT_EQ(std::string(m_page.m_tooltip.GetText(IDC_PATTERN_LIST)), "画像ﾌｨﾙﾀ");

  bftest::Click(m_hPage, IDC_FILTER_USER3);
  EXPECT_EQ(Pressed(), std::vector<int>{IDC_FILTER_USER3});
  EXPECT_EQ(m_page.m_nFilterMode, 9);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(std::string(m_page.m_tooltip.GetText(IDC_PATTERN_LIST)), "ﾕｰｻﾞ定義3ﾌｨﾙﾀ");
}

TEST_F(BaseFilterDlgTest, AddRefusesListedPatternsInAnyCaseSeparatorsAndOverlongOnes) {
  Open(1, "*.zip/*.lzh/");
  // One character past MAX_PATTERN, so the refusal comes from the length check alone.
  const std::string overlong(MAX_PATTERN + 1, 'x');
  // Refused in turn: a listed pattern in another letter case, a second one in mixed case, text
  // holding the '/' separator, and an overlong pattern. Each refusal clears the field and leaves
  // the stored string untouched.
  for (const std::string& refused : {std::string("*.ZIP"), std::string("*.Lzh"), std::string("*.a/*.b"), overlong}) {
    Add(refused.c_str());
    EXPECT_EQ(bftest::GetText(m_hPage, IDC_PATTERN_LIST), "") << refused.substr(0, 20);
    EXPECT_EQ(Archives(), "*.zip/*.lzh/") << refused.substr(0, 20);
  }
  bftest::Click(m_hPage, IDC_PATTERN_ADD);  // an empty field adds nothing
  EXPECT_EQ(Archives(), "*.zip/*.lzh/");
  Add("*.xz");
  EXPECT_EQ(Archives(), "*.zip/*.lzh/*.xz/");
  EXPECT_EQ(Items(), (std::vector<std::string>{"*.zip", "*.lzh", "*.xz"}));
  EXPECT_EQ(bftest::GetText(m_hPage, IDC_PATTERN_LIST), "");
  // Only the shown category changes.
  EXPECT_EQ(std::string(m_page.m_strImageFilter), "*.png/*.jpg/");
}

TEST_F(BaseFilterDlgTest, DeleteSelectsTheSamePlaceOrTheNewLastAndCanEmptyTheCategory) {
  Open(1, "*.a/*.b/*.c/");
  bftest::Click(m_hPage, IDC_PATTERN_DELETE);  // nothing selected
  EXPECT_EQ(Archives(), "*.a/*.b/*.c/");
  const struct {
    int select;
    const char* list;
    int selected;
  } steps[] = {
      {2, "*.a/*.b/", 1},  // the last of three: the new last is selected
      {0, "*.b/", 0},
      {0, "", -1},  // the only one: an empty string
  };
  for (const auto& s : steps) {
    Select(s.select);
    bftest::Click(m_hPage, IDC_PATTERN_DELETE);
    EXPECT_EQ(Archives(), s.list) << s.select;
    EXPECT_EQ(Selected(), s.selected) << s.select;
  }
  EXPECT_TRUE(Items().empty());
}

TEST_F(BaseFilterDlgTest, MovesSwapNeighboursAndStopAtTheEnds) {
  Open(1, "*.a/*.b/*.c/");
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
      {-1, IDC_PATTERN_DOWN, "*.c/*.a/*.b/", -1},
  };
  for (const auto& s : steps) {
    Select(s.select);
    bftest::Click(m_hPage, s.button);
    EXPECT_EQ(Archives(), s.list) << s.select << " " << s.button;
    EXPECT_EQ(Selected(), s.selected) << s.select << " " << s.button;
    EXPECT_EQ(Items().size(), 3u);
  }
}

// Modes 0 and 10 lie on either side of 1-9. Add, delete and both moves are tried while no category
// is shown, and the archive string and mode must stay as they were.
TEST_F(BaseFilterDlgTest, ACategoryOutsideTheNineShowsAndChangesNothingUntilOneIsChosen) {
  for (short mode : {0, 10}) {
    Open(mode, "*.a/*.b/");
    EXPECT_TRUE(Pressed().empty()) << mode;
    EXPECT_TRUE(Items().empty()) << mode;
    Add("*.c");
    Select(0);
    bftest::Click(m_hPage, IDC_PATTERN_DELETE);
    bftest::Click(m_hPage, IDC_PATTERN_UP);
    bftest::Click(m_hPage, IDC_PATTERN_DOWN);
    EXPECT_EQ(Archives(), "*.a/*.b/") << mode;
    EXPECT_EQ(m_page.m_nFilterMode, mode);
    bftest::Click(m_hPage, IDC_FILTER_ARCHIVE);
    EXPECT_EQ(Pressed(), std::vector<int>{IDC_FILTER_ARCHIVE});
    EXPECT_EQ(Items(), (std::vector<std::string>{"*.a", "*.b"}));
    // TearDown runs between the two modes, before the second Open hosts the page again.
    TearDown();
  }
}

TEST_F(BaseFilterDlgTest, TextAfterTheLastSeparatorIsNoPattern) {
  Open(7, "", "*.a/*.b/tail");
  EXPECT_EQ(Pressed(), std::vector<int>{IDC_FILTER_USER1});
  EXPECT_EQ(Items(), (std::vector<std::string>{"*.a", "*.b"}));
  Select(0);
  bftest::Click(m_hPage, IDC_PATTERN_DOWN);
  EXPECT_EQ(std::string(m_page.m_strUser1Filter), "*.b/*.a/");
}

TEST_F(BaseFilterDlgTest, EnterInThePatternFieldIsTheSettingsOkAndAddsNothing) {
  Open(1, "*.a/");
  bftest::BringToFront(m_hSettings);
  HWND combo = ::GetDlgItem(m_hPage, IDC_PATTERN_LIST);
  // The edit box is a child of the combo when one exists; otherwise focus goes to the combo
  // itself.
  HWND edit = ::GetWindow(combo, GW_CHILD);
  ::SetFocus(edit ? edit : combo);
  bftest::SetText(m_hPage, IDC_PATTERN_LIST, "*.new");
  m_rec.Clear();
  bftest::PressKeys({VK_RETURN});
  // The program's message loop: the windows under the settings window see each
  // message first.
  for (MSG msg; ::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE);) {
    // As in the program's loop, a message that a window under the settings window translates, here
    // Enter becoming IDOK, is not dispatched again.
    if (CWnd::WalkPreTranslateTree(m_hSettings, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  bool ok = false;
  // The test passes only if the settings window received WM_COMMAND IDOK after Enter, and the
  // pattern typed beforehand was not added.
  for (const bftest::Recorded& r : m_rec.Take())
    if (r.hwnd == m_hSettings && r.msg == WM_COMMAND && LOWORD(r.wParam) == IDOK) ok = true;
  EXPECT_TRUE(ok);
  EXPECT_EQ(Archives(), "*.a/");
}

TEST_F(BaseFilterDlgTest, SavingWritesTheCategoryAndRewritesTheListFileInOrder) {
  CAppSettings& s = theApp.m_settings;
  s.m_nFilterMode = 4;
  // Pointers to members in category order 1-9, the same order as the keys in expected, so list i
  // gets "*.<i+1>/".
  CString CAppSettings::*const lists[] = {&CAppSettings::m_strEncodeFilter, &CAppSettings::m_strImageFilter,
                                          &CAppSettings::m_strMovieFilter,  &CAppSettings::m_strMusicFilter,
                                          &CAppSettings::m_strTextFilter,   &CAppSettings::m_strExeFilter,
                                          &CAppSettings::m_strUser1Filter,  &CAppSettings::m_strUser2Filter,
                                          &CAppSettings::m_strUser3Filter};
  for (int i = 0; i < 9; i++) {
    CString value;
    value.Format("*.%d/", i + 1);
    s.*lists[i] = value;
  }
  const std::vector<std::string> expected = {
      "EncodeFilter=*.1/", "ImageFilter=*.2/", "MovieFilter=*.3/", "MusicFilter=*.4/", "TextFilter=*.5/",
      "ExeFilter=*.6/",    "User1Filter=*.7/", "User2Filter=*.8/", "User3Filter=*.9/"};

  // A page never shown gives back what it was preset with.
  CBaseFilterDlg unseen;
  // A page that is loaded and saved without being shown must write back exactly what it loaded.
  unseen.LoadSettings(s);
  unseen.SaveSettings(s);
  // The INI's FileFilter section holds only the mode; the nine lists go to filter_list.ini.
  EXPECT_EQ(SectionLines(IniText(), "FileFilter"), std::vector<std::string>{"FilterMode=4"});
  EXPECT_EQ(SectionLines(ListFileText("filter_list.ini"), "FilterList"), expected);

  m_page.LoadSettings(s);
  // Open replaces the encode, image and user1 members that LoadSettings put in place, so those
  // three lines change in the saved list file as well.
  Open(4, "");  // the fixture's archives, images and first user lists replace the preset ones
  // Switching to user2 moves the mode from 4 to 8, and "*.mine" is appended after the preset
  // "*.8/".
  bftest::Click(m_hPage, IDC_FILTER_USER2);
  Add("*.mine");
  m_page.SaveSettings(s);
  EXPECT_EQ(s.m_nFilterMode, 8);
  EXPECT_EQ(std::string(s.m_strUser2Filter), "*.8/*.mine/");
  EXPECT_EQ(SectionLines(IniText(), "FileFilter"), std::vector<std::string>{"FilterMode=8"});
  // Indices 0, 1, 6 and 7 are categories 1, 2, 7 and 8; every other line keeps its preset value.
  std::vector<std::string> changed = expected;
  changed[0] = "EncodeFilter=";
  changed[1] = "ImageFilter=*.png/*.jpg/";
  changed[6] = "User1Filter=";
  changed[7] = "User2Filter=*.8/*.mine/";
  EXPECT_EQ(SectionLines(ListFileText("filter_list.ini"), "FilterList"), changed);
}

}  // namespace
