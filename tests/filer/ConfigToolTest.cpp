// The popup-menu tool pages in the sheet of the popup-menu command: the lists
// show the record's order, entries move between the lists and as blocks within
// one, and OK writes every entry of a shown page, number then mode, unregistered
// entries first; a page never shown and a cancelled sheet write nothing.
#include <commctrl.h>

#include "AppSettings.h"
#include "SettingsPagesTestSupport.h"
#include "settings/SettingsRunners.h"
#include "resource.h"

namespace {

using namespace pagetest;

// The sheet's caption; the script waits for a window with this caption before it runs a test's
// callback.
const char kSheet[] = "ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰの整理";

// Returns each line of a list box in display order, read by count and then by index; an empty list
// gives an empty vector.
std::vector<std::string> ListItems(HWND page, int id) {
  std::vector<std::string> items;
  const int count = static_cast<int>(::SendDlgItemMessage(page, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; i++) {
    char text[256] = "";
    ::SendDlgItemMessage(page, id, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// Returns the selected indexes in ascending order. LB_GETSEL gives a positive value for a selected
// line, zero for an unselected one and a negative value on error, so "> 0" keeps only the selected
// lines.
std::vector<int> SelectedOf(HWND page, int id) {
  std::vector<int> selected;
  const int count = static_cast<int>(::SendDlgItemMessage(page, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; i++)
    if (::SendDlgItemMessage(page, id, LB_GETSEL, i, 0) > 0) selected.push_back(i);
  return selected;
}

// A user's selection: the entries, then the notification the page acts on.
void SelectEntries(HWND page, int id, std::initializer_list<int> indexes) {
  ::SendDlgItemMessage(page, id, LB_SETSEL, FALSE, -1);
  // Index -1 on the line above cleared every line, so afterwards exactly `indexes` are selected.
  // LB_SETSEL sent this way raises no LBN_SELCHANGE, which is why the WM_COMMAND below is sent by
  // hand.
  for (int i : indexes) ::SendDlgItemMessage(page, id, LB_SETSEL, TRUE, i);
  ::SendMessage(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

// Each test starts from the same three tool orders, written into the settings record by the
// constructor before any sheet is created.
class ConfigToolTest : public SettingsPageTest {
protected:
  ConfigToolTest() {
    CAppSettings& s = theApp.m_settings;
    // Each element is a command number and a mode. Mode 2 lists the command as registered and mode
    // 1 as unregistered: with this order the sheet shows command 0 registered and commands 1 and 2
    // unregistered.
    const ToolOrder file[] = {{0, 2}, {1, 1}, {2, 1}};
    // The folder page has two commands: 0 registered and 1 unregistered.
    const ToolOrder folder[] = {{0, 2}, {1, 1}};
    std::copy(std::begin(file), std::end(file), s.m_pFileTools);
    std::copy(std::begin(folder), std::end(folder), s.m_pFolderTools);
    // The item page gets the same order as the file page, so an unchanged item page writes the
    // same numbers as an unchanged file page.
    std::copy(std::begin(file), std::end(file), s.m_pItemTools);
  }
  // Runs the popup-menu command's sheet with `inSheet` on its first page.
  INT_PTR RunSheet(std::function<void(HWND sheet, HWND page)> inSheet) {
    // The script lives only for this call, and its handler fires once the modal sheet's window
    // appears.
    bftest::Script script;
    script.OnDialog(kSheet, [&](HWND sheet) {
      // Messages still queued are handled first, so the page the callback reads has been set up.
      bftest::Pump();
      inSheet(sheet, PropSheet_GetCurrentPageHwnd(sheet));
    });
    // Blocks until the sheet closes and returns IDOK or IDCANCEL, which the tests compare with the
    // button they clicked.
    const INT_PTR result = RunPopupMenuSheet(theApp.m_settings);
    // Zero pending means the handler ran, that is, the sheet was really shown.
    EXPECT_EQ(script.Pending(), 0u);
    return result;
  }
  // Switches the sheet to the page at `index` and returns that page's window. The pump lets the
  // switch finish before the window is read, and a page's section is written only after this.
  static HWND ShowPage(HWND sheet, int index) {
    PropSheet_SetCurSel(sheet, NULL, index);
    bftest::Pump();
    return PropSheet_GetCurrentPageHwnd(sheet);
  }
};

TEST_F(ConfigToolTest, TheDefaultsShowAndOkWritesTheUnregisteredEntriesFirst) {
  std::vector<std::string> registered, unregistered, folderNote;
  bool pictured = false;
  EXPECT_EQ(RunSheet([&](HWND sheet, HWND page) {
              registered = ListItems(page, IDC_TOOL_REGISTERED);
              unregistered = ListItems(page, IDC_TOOL_UNREGISTERED);
              EXPECT_EQ(bftest::ClippedStaticTexts(page), std::vector<std::string>{});
              // The result is kept outside the callback and checked after the sheet has closed.
              pictured = bftest::WritePng(sheet, PicturePath("popup-menu-sheet-file.png"));
              bftest::Click(sheet, IDOK);
            }),
            IDOK);
  EXPECT_TRUE(pictured);
  EXPECT_EQ(registered, std::vector<std::string>{"ﾌｧｲﾙ圧縮(A)"});
  EXPECT_EQ(unregistered, (std::vector<std::string>{"ﾊｯｼｭ算出(F)", "分割(P)"}));
  // Worked order: unregistered 1 and 2 keep their relative order and come first with mode 1, then
  // the registered 0 with mode 2.
  EXPECT_EQ(SectionLines(IniText(), "FileTool"),
            (std::vector<std::string>{"FileToolNo0=1", "FileToolMode0=1", "FileToolNo1=2", "FileToolMode1=1",
                                      "FileToolNo2=0", "FileToolMode2=2"}));
  // The record follows at once, for the next popup menu.
  const ToolOrder* p = theApp.m_settings.m_pFileTools;
  // After OK the in-memory record holds the new order too, not only the ini file.
  EXPECT_EQ(p[0].nNo, 1);
  EXPECT_EQ(p[2].nNo, 0);
  EXPECT_EQ(p[2].nMode, 2);
  // Only the first page was shown here, so the folder and item sections stay absent.
  EXPECT_TRUE(SectionLines(IniText(), "FolderTool").empty()) << "a page never shown writes nothing";
  EXPECT_TRUE(SectionLines(IniText(), "ItemTool").empty());
}

TEST_F(ConfigToolTest, EveryShownPageWritesItsSectionAndCancelWritesNothing) {
  EXPECT_EQ(RunSheet([&](HWND sheet, HWND) {
              // Page 1 is the folder page, and page 2 below is the item page.
              HWND folder = ShowPage(sheet, 1);
              EXPECT_EQ(ListItems(folder, IDC_TOOL_REGISTERED), std::vector<std::string>{"ﾌｫﾙﾀﾞ圧縮(B)"});
              EXPECT_EQ(bftest::GetText(folder, IDC_TOOL_NOTE),
                        "※ﾌｫﾙﾀﾞﾎﾞｯｸｽ上でのﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰに登録するｺﾏﾝﾄﾞを設定してください");
              EXPECT_TRUE(bftest::WritePng(sheet, PicturePath("popup-menu-sheet-folder.png")));
              // Registers command 1, which is appended after command 0, so both are written with
              // mode 2 in the order 0, 1.
              SelectEntries(folder, IDC_TOOL_UNREGISTERED, {0});
              bftest::Click(folder, IDC_TOOL_REGISTER);
              // The item page is only shown and not changed, yet it still writes its whole
              // section.
              HWND item = ShowPage(sheet, 2);
              EXPECT_EQ(ListItems(item, IDC_TOOL_REGISTERED), std::vector<std::string>{"圧縮(A)"});
              EXPECT_TRUE(bftest::WritePng(sheet, PicturePath("popup-menu-sheet-item.png")));
              bftest::Click(sheet, IDOK);
            }),
            IDOK);
  EXPECT_EQ(SectionLines(IniText(), "FolderTool"),
            (std::vector<std::string>{"FolderToolNo0=0", "FolderToolMode0=2", "FolderToolNo1=1", "FolderToolMode1=2"}));
  EXPECT_EQ(SectionLines(IniText(), "ItemTool"),
            (std::vector<std::string>{"ItemToolNo0=1", "ItemToolMode0=1", "ItemToolNo1=2", "ItemToolMode1=1",
                                      "ItemToolNo2=0", "ItemToolMode2=2"}));
  EXPECT_TRUE(SectionLines(IniText(), "FileTool").size() == 6u) << "the first page was shown too";

  // A snapshot of the ini taken before the cancelled run, compared after it.
  const std::string before = IniText();
  EXPECT_EQ(RunSheet([&](HWND sheet, HWND page) {
              SelectEntries(page, IDC_TOOL_UNREGISTERED, {0, 1});
              bftest::Click(page, IDC_TOOL_REGISTER);
              bftest::Click(sheet, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(IniText(), before);
  // Still 1, the value left by the first sheet's OK: neither Cancel nor the registration before it
  // touched the record.
  EXPECT_EQ(theApp.m_settings.m_pFileTools[0].nMode, 1);
}

TEST_F(ConfigToolTest, SelectedEntriesMoveAsBlocksAndStopAtTheEnds) {
  // All three registered, in the order 0, 1, 2.
  for (int i = 0; i < 3; i++) theApp.m_settings.m_pFileTools[i] = ToolOrder{static_cast<short>(i), 2};
  const std::vector<std::string> t = {"ﾌｧｲﾙ圧縮(A)", "ﾊｯｼｭ算出(F)", "分割(P)"};
  const struct {
    std::vector<int> select;
    int button;
    std::vector<int> order;
    std::vector<int> selected;
  } steps[] = {
      {{1, 2}, IDC_TOOL_UP, {1, 2, 0}, {0, 1}},    // a block moves up by one as a whole
      {{0, 1}, IDC_TOOL_UP, {1, 2, 0}, {0, 1}},    // a block at the top stays
      {{2}, IDC_TOOL_DOWN, {1, 2, 0}, {2}},        // the last entry stays
      {{0}, IDC_TOOL_DOWN, {2, 1, 0}, {1}},
      {{0, 2}, IDC_TOOL_UP, {2, 0, 1}, {0, 1}},    // the first stays, the last joins it
      {{0, 1}, IDC_TOOL_DOWN, {1, 2, 0}, {1, 2}},  // a block moves down as a whole
  };
  EXPECT_EQ(RunSheet([&](HWND sheet, HWND page) {
              EXPECT_TRUE(ListItems(page, IDC_TOOL_UNREGISTERED).empty());
              for (const auto& s : steps) {
                std::vector<int> current;
                for (const std::string& item : ListItems(page, IDC_TOOL_REGISTERED))
                  current.push_back(static_cast<int>(std::find(t.begin(), t.end(), item) - t.begin()));
                ::SendDlgItemMessage(page, IDC_TOOL_REGISTERED, LB_SETSEL, FALSE, -1);
                // No LBN_SELCHANGE is sent here, so the move buttons are expected to act on the
                // list's own selection.
                for (int i : s.select) ::SendDlgItemMessage(page, IDC_TOOL_REGISTERED, LB_SETSEL, TRUE, i);
                bftest::Click(page, s.button);
                std::vector<std::string> expected;
                // Turns the expected command numbers into the texts the list shows.
                for (int n : s.order) expected.push_back(t[static_cast<size_t>(n)]);
                EXPECT_EQ(ListItems(page, IDC_TOOL_REGISTERED), expected) << s.button;
                EXPECT_EQ(SelectedOf(page, IDC_TOOL_REGISTERED), s.selected) << s.button;
              }
              bftest::Click(sheet, IDOK);
            }),
            IDOK);
  // The last step leaves the order 1,2,0, all registered.
  EXPECT_EQ(SectionLines(IniText(), "FileTool"),
            (std::vector<std::string>{"FileToolNo0=1", "FileToolMode0=2", "FileToolNo1=2", "FileToolMode1=2",
                                      "FileToolNo2=0", "FileToolMode2=2"}));
}

TEST_F(ConfigToolTest, EntriesMoveBetweenTheListsAndOneListHoldsTheSelection) {
  EXPECT_EQ(RunSheet([&](HWND sheet, HWND page) {
              // Selecting in one list clears the other.
              SelectEntries(page, IDC_TOOL_REGISTERED, {0});
              SelectEntries(page, IDC_TOOL_UNREGISTERED, {1});
              // Selecting in the unregistered list cleared the registered one, so afterwards only
              // one list holds a selection.
              EXPECT_TRUE(SelectedOf(page, IDC_TOOL_REGISTERED).empty());
              // Nothing selected anywhere: the buttons do nothing.
              ::SendDlgItemMessage(page, IDC_TOOL_UNREGISTERED, LB_SETSEL, FALSE, -1);
              for (int id : {IDC_TOOL_REGISTER, IDC_TOOL_UNREGISTER, IDC_TOOL_UP, IDC_TOOL_DOWN})
                bftest::Click(page, id);
              // With nothing selected, the clicks above leave both lists unchanged.
              EXPECT_EQ(ListItems(page, IDC_TOOL_UNREGISTERED), (std::vector<std::string>{"ﾊｯｼｭ算出(F)", "分割(P)"}));

              // The last one goes: the entry now at its place does not exist, so none is selected.
              SelectEntries(page, IDC_TOOL_UNREGISTERED, {1});
              bftest::Click(page, IDC_TOOL_REGISTER);
              EXPECT_EQ(ListItems(page, IDC_TOOL_REGISTERED), (std::vector<std::string>{"ﾌｧｲﾙ圧縮(A)", "分割(P)"}));
              EXPECT_TRUE(SelectedOf(page, IDC_TOOL_UNREGISTERED).empty());

              SelectEntries(page, IDC_TOOL_REGISTERED, {0, 1});
              // Unregistered entries are appended at the end of the other list, giving the order
              // 1, 0, 2.
              bftest::Click(page, IDC_TOOL_UNREGISTER);
              EXPECT_TRUE(ListItems(page, IDC_TOOL_REGISTERED).empty());
              EXPECT_EQ(ListItems(page, IDC_TOOL_UNREGISTERED),
                        (std::vector<std::string>{"ﾊｯｼｭ算出(F)", "ﾌｧｲﾙ圧縮(A)", "分割(P)"}));

              // The first of several goes: the one after it takes its place, selected.
              SelectEntries(page, IDC_TOOL_UNREGISTERED, {0});
              bftest::Click(page, IDC_TOOL_REGISTER);
              // Command 1 has gone, and command 0 moved up to index 0 and took its selection.
              EXPECT_EQ(SelectedOf(page, IDC_TOOL_UNREGISTERED), std::vector<int>{0});

              // Registering everything leaves the other list empty, with nothing selected.
              SelectEntries(page, IDC_TOOL_UNREGISTERED, {0, 1});
              bftest::Click(page, IDC_TOOL_REGISTER);
              EXPECT_TRUE(ListItems(page, IDC_TOOL_UNREGISTERED).empty());
              EXPECT_TRUE(SelectedOf(page, IDC_TOOL_UNREGISTERED).empty());
              EXPECT_EQ(ListItems(page, IDC_TOOL_REGISTERED),
                        (std::vector<std::string>{"ﾊｯｼｭ算出(F)", "ﾌｧｲﾙ圧縮(A)", "分割(P)"}));
              bftest::Click(sheet, IDOK);
            }),
            IDOK);
  // The registered order 1, 0, 2 is written with every entry at mode 2.
  EXPECT_EQ(SectionLines(IniText(), "FileTool"),
            (std::vector<std::string>{"FileToolNo0=1", "FileToolMode0=2", "FileToolNo1=0", "FileToolMode1=2",
                                      "FileToolNo2=2", "FileToolMode2=2"}));
}

// An order edited by hand: an unknown number and a command twice are not shown,
// and OK gives their elements the commands missing, not registered.
TEST_F(ConfigToolTest, UnknownAndRepeatedCommandsAreNotShownAndMissingOnesComeBackUnregistered) {
  // Case 1: the unknown 7 is dropped and the missing command 1 fills the last element as
  // unregistered. Case 2: the repeated 1 and the -1 are dropped, and 0 and 2 come back
  // unregistered.
  const struct {
    std::vector<ToolOrder> order;
    std::vector<std::string> unregistered, registered, written;
  } cases[] = {
      {{{0, 2}, {7, 1}, {2, 1}},
       {"分割(P)"},
       {"ﾌｧｲﾙ圧縮(A)"},
       {"FileToolNo0=2", "FileToolMode0=1", "FileToolNo1=0", "FileToolMode1=2", "FileToolNo2=1",
        "FileToolMode2=1"}},
      {{{1, 2}, {1, 1}, {-1, 2}},
       {},
       {"ﾊｯｼｭ算出(F)"},
       {"FileToolNo0=1", "FileToolMode0=2", "FileToolNo1=0", "FileToolMode1=1", "FileToolNo2=2",
        "FileToolMode2=1"}},
  };
  for (const auto& c : cases) {
    // Only the first elements of the record are overwritten, as many as the case's order holds.
    std::copy(c.order.begin(), c.order.end(), theApp.m_settings.m_pFileTools);
    EXPECT_EQ(RunSheet([&](HWND sheet, HWND page) {
                EXPECT_EQ(ListItems(page, IDC_TOOL_UNREGISTERED), c.unregistered);
                EXPECT_EQ(ListItems(page, IDC_TOOL_REGISTERED), c.registered);
                bftest::Click(sheet, IDOK);
              }),
              IDOK);
    // Each run's OK rewrites the section, so every case is checked just after its own sheet
    // closes.
    EXPECT_EQ(SectionLines(IniText(), "FileTool"), c.written);
  }
}

}  // namespace
