// The path and host histories: appended in order, written whole into their own
// INI sections, read back at the next start.
#include "Cp932Names.h"
#include "SettingsFixture.h"
#include "win/text.h"

namespace {

using settingstest::SettingsTest;

// Ties one history to its adder, the list it fills and the INI names it uses, so each test below
// can run one check over every row of kHistories through member pointers.
struct HistoryCase {
  void (CAppSettings::*add)(CString);
  HistoryList CAppSettings::*list;
  const char *section, *countKey, *prefix;
};

// Each row's section is its prefix plus "Record" and its count key its prefix plus "Counts"; the
// items are keyed by the prefix plus a zero-based index, so the second "TempPath" entry sits under
// "TempPath1".
const HistoryCase kHistories[] = {
    {&CAppSettings::AddTempPath, &CAppSettings::m_TempPaths, "TempPathRecord", "TempPathCounts", "TempPath"},
    {&CAppSettings::AddUnCompPath, &CAppSettings::m_UnCompPaths, "UnCompPathRecord", "UnCompPathCounts",
     "UnCompPath"},
    {&CAppSettings::AddUnCompDADPath, &CAppSettings::m_UnCompDADPaths, "UnCompDADPathRecord",
     "UnCompDADPathCounts", "UnCompDADPath"},
    {&CAppSettings::AddUnCompDefPath, &CAppSettings::m_UnCompDefPaths, "UnCompDefPathRecord",
     "UnCompDefPathCounts", "UnCompDefPath"},
    {&CAppSettings::AddCompPath, &CAppSettings::m_CompPaths, "CompPathRecord", "CompPathCounts", "CompPath"},
    {&CAppSettings::AddCompDADPath, &CAppSettings::m_CompDADPaths, "CompDADPathRecord", "CompDADPathCounts",
     "CompDADPath"},
    {&CAppSettings::AddCompDefPath, &CAppSettings::m_CompDefPaths, "CompDefPathRecord", "CompDefPathCounts",
     "CompDefPath"},
    {&CAppSettings::AddFolderCompDefPath, &CAppSettings::m_FolderCompDefPaths, "FolderCompDefPathRecord",
     "FolderCompDefPathCounts", "FolderCompDefPath"},
    {&CAppSettings::AddFolderCompPath, &CAppSettings::m_FolderCompPaths, "FolderCompPathRecord",
     "FolderCompPathCounts", "FolderCompPath"},
    {&CAppSettings::AddItemCompDefPath, &CAppSettings::m_ItemCompDefPaths, "ItemCompDefPathRecord",
     "ItemCompDefPathCounts", "ItemCompDefPath"},
    {&CAppSettings::AddItemCompPath, &CAppSettings::m_ItemCompPaths, "ItemCompPathRecord", "ItemCompPathCounts",
     "ItemCompPath"},
    {&CAppSettings::AddUnitUnCompPath, &CAppSettings::m_UnitUnCompPaths, "UnitUnCompPathRecord",
     "UnitUnCompPathCounts", "UnitUnCompPath"},
    {&CAppSettings::AddUnitUnCompDefPath, &CAppSettings::m_UnitUnCompDefPaths, "UnitUnCompDefPathRecord",
     "UnitUnCompDefPathCounts", "UnitUnCompDefPath"},
    {&CAppSettings::AddDividePath, &CAppSettings::m_DividePaths, "DividePathRecord", "DividePathCounts",
     "DividePath"},
    {&CAppSettings::AddDivideDefPath, &CAppSettings::m_DivideDefPaths, "DivideDefPathRecord",
     "DivideDefPathCounts", "DivideDefPath"},
    {&CAppSettings::AddPingAddress, &CAppSettings::m_PingAddresses, "PingAddressRecord", "PingAddressCounts",
     "PingAddress"},
    {&CAppSettings::AddTraceRtAddress, &CAppSettings::m_TraceRtAddresses, "TraceRtAddressRecord",
     "TraceRtAddressCounts", "TraceRtAddress"},
    {&CAppSettings::AddNSLookUpAddress, &CAppSettings::m_NSLookUpAddresses, "NSLookUpAddressRecord",
     "NSLookUpAddressCounts", "NSLookUpAddress"},
};

// Every adder writes its own section, and the next start reads it into the
// same history, in the order of addition.
TEST_F(SettingsTest, EachHistoryIsWrittenToItsOwnSectionAndReadBack) {
  {
    // The first object lives only in this block, so the file is checked and then read by a second,
    // separate object, which models the next start of the program.
    CAppSettings settings;
    settings.Load();
    // Each history gets two entries named after its own prefix, for example "TempPath-first" and
    // then "TempPath-second", so an entry that lands in the wrong history would show up.
    for (const HistoryCase& h : kHistories) {
      (settings.*h.add)(CString(h.prefix) + "-first");
      (settings.*h.add)(CString(h.prefix) + "-second");
    }
  }
  for (const HistoryCase& h : kHistories) {
    // A default of -1 separates a count key that was never written from a written zero; after two
    // additions the stored count must be 2.
    EXPECT_EQ(m_pApp->GetProfileInt(h.section, h.countKey, -1), 2u) << h.section;
    // Key "1" holding the second addition shows that the file's indexes follow the order of
    // addition and start at 0.
    EXPECT_STREQ(m_pApp->GetProfileString(h.section, CString(h.prefix) + "1"), CString(h.prefix) + "-second");
  }
  // Reloading from the file alone shows that Load fills each history from its own section.
  CAppSettings settings;
  settings.Load();
  for (const HistoryCase& h : kHistories) {
    const HistoryList& list = settings.*h.list;
    // ASSERT rather than EXPECT, so m_pItems is never indexed past a wrong count.
    ASSERT_EQ(list.m_nCount, 2) << h.section;
    EXPECT_STREQ(list.m_pItems[0], CString(h.prefix) + "-first");
    EXPECT_STREQ(list.m_pItems[1], CString(h.prefix) + "-second");
  }
}

// Histories and bookmarks a Windows installation wrote, in code page 932: folders
// whose names hold second bytes that read as '\\' alone are read whole (the
// bookmarks' folders exist, so none is dropped at the start) and written back
// with the program's own additions.
TEST_F(SettingsTest, HistoriesAndListsFromWindowsKeepFoldersOfEveryName) {
  // Both files are built as raw bytes, and their counts are taken up front from the number of
  // names in cp932names::Paths().
  std::string ini = "[DividePathRecord]\r\nDividePathCounts=" + std::to_string(cp932names::Paths().size()) + "\r\n";
  std::string bookmarks =
      "[BookmarkList]\r\nBookmarkCounts=" + std::to_string(cp932names::Paths().size()) + "\r\n";
  std::vector<std::string> folders;
  for (const std::string& path : cp932names::Paths()) {
    std::filesystem::create_directories(Posix(path));
    // The folder is stored in Windows form with a trailing backslash; this UTF-8 text is what
    // every read-back entry is compared against.
    const std::string folder = WinPath(path) + "\\";
    folders.push_back(folder);
    std::string sjis;
    // Only the file gets the code page 932 bytes, and the ASSERT stops the test if a name cannot
    // be converted, instead of writing a broken line.
    ASSERT_TRUE(bfwin::Utf8ToCp932(folder, &sjis)) << folder;
    // i is the index of the folder just pushed, so the keys run DividePath0, DividePath1 and so
    // on, matching the count written above.
    const std::string i = std::to_string(folders.size() - 1);
    ini += "DividePath" + i + "=" + sjis + "\r\n";
    // Title and path both take the folder text, so after the list is rewritten the titles can
    // still be checked against folders.
    bookmarks += "BookmarkTitle" + i + "=" + sjis + "\r\nBookmarkPath" + i + "=" + sjis + "\r\n";
  }
  WriteIni(ini);
  WriteList("bookmark_list.ini", bookmarks);
  {
    CAppSettings settings;
    settings.Load();
    // Equal counts show that no entry was split, dropped or merged while reading; the loop then
    // checks that each one came back whole and in its original order.
    ASSERT_EQ(settings.m_DividePaths.m_nCount, static_cast<int>(folders.size()));
    ASSERT_EQ(settings.m_nBookmarkCount, static_cast<int>(folders.size()));
    for (size_t i = 0; i < folders.size(); ++i) {
      EXPECT_STREQ(settings.m_DividePaths.m_pItems[i], folders[i].c_str());
      EXPECT_STREQ(settings.m_pBookmarks[i].strPath, folders[i].c_str());
    }
    // The addition goes after the entries read from the file, and SaveBookmarkList rewrites the
    // list from memory, so the reload below checks the program's own output of the same names.
    settings.AddDividePath("C:\\十\\");
    settings.SaveBookmarkList();
  }
  CAppSettings settings;
  settings.Load();
  // With n folders the history now holds n + 1 entries: the Windows entries at 0 to n-1 and the
  // new path at index n.
  ASSERT_EQ(settings.m_DividePaths.m_nCount, static_cast<int>(folders.size()) + 1);
  for (size_t i = 0; i < folders.size(); ++i) EXPECT_STREQ(settings.m_DividePaths.m_pItems[i], folders[i].c_str());
  EXPECT_STREQ(settings.m_DividePaths.m_pItems[folders.size()], "C:\\十\\");
  ASSERT_EQ(settings.m_nBookmarkCount, static_cast<int>(folders.size()));
  // The titles surviving the rewrite show that the program's own save keeps each name intact.
  for (size_t i = 0; i < folders.size(); ++i) EXPECT_STREQ(settings.m_pBookmarks[i].strTitle, folders[i].c_str());
}

// Adding does no check against earlier entries: the same path twice plus a spelling that differs
// only in case gives three entries, the last at index 2, and a stored count of 3.
TEST_F(SettingsTest, AddingKeepsDuplicatesAndSpellingsThatDifferInCase) {
  CAppSettings settings;
  settings.Load();
  settings.AddUnCompPath("C:\\Out\\");
  settings.AddUnCompPath("C:\\Out\\");
  settings.AddUnCompPath("C:\\out\\");
  ASSERT_EQ(settings.m_UnCompPaths.m_nCount, 3);
  EXPECT_STREQ(settings.m_UnCompPaths.m_pItems[2], "C:\\out\\");
  EXPECT_EQ(m_pApp->GetProfileInt("UnCompPathRecord", "UnCompPathCounts", 0), 3u);
}

TEST_F(SettingsTest, TheCountKeyDecidesHowManyEntriesAreRead) {
  // Four sections, one count rule each: a count of 3 with only two items, a count of 1 with a
  // stale item 1, a negative count, and a count of two billion with a single item.
  WriteIni(
      "[DividePathRecord]\nDividePathCounts=3\nDividePath0=C:\\a\\\nDividePath1=C:\\b\\\n"
      "[CompPathRecord]\nCompPathCounts=1\nCompPath0=C:\\c\\\nCompPath1=C:\\stale\\\n"
      "[UnCompPathRecord]\nUnCompPathCounts=-2\nUnCompPath0=C:\\d\\\n"
      "[ItemCompPathRecord]\nItemCompPathCounts=2000000000\nItemCompPath0=C:\\e\\\n");
  CAppSettings settings;
  settings.Load();
  ASSERT_EQ(settings.m_DividePaths.m_nCount, 3);
  EXPECT_STREQ(settings.m_DividePaths.m_pItems[1], "C:\\b\\");
  // An item missing below the count does not shorten the list; its slot is filled with an empty
  // string.
  EXPECT_STREQ(settings.m_DividePaths.m_pItems[2], "") << "a missing item reads empty";
  ASSERT_EQ(settings.m_CompPaths.m_nCount, 1) << "items at or above the count are ignored";
  EXPECT_EQ(settings.m_UnCompPaths.m_nCount, 0) << "a negative count reads as none";
  EXPECT_EQ(settings.m_ItemCompPaths.m_nCount, 0) << "an implausible count reads as none";

  // A later addition rewrites the section from what was read.
  settings.AddUnCompPath("C:\\new\\");
  // The history read as empty from the count of -2 is written back whole: a count of 1 and item 0
  // replaced by the new path, so the stale "C:\\d\\" is gone.
  EXPECT_EQ(m_pApp->GetProfileInt("UnCompPathRecord", "UnCompPathCounts", 0), 1u);
  EXPECT_STREQ(m_pApp->GetProfileString("UnCompPathRecord", "UnCompPath0"), "C:\\new\\");
}

TEST_F(SettingsTest, AHistoryStillGrowsWhenItsSectionCannotBeWritten) {
  // The INI file's name is taken by a folder: every write fails.
  std::filesystem::create_directories(IniPosix());
  // Load must still succeed when the INI name is a folder.
  CAppSettings settings;
  settings.Load();
  // The in-memory list grows whether or not the write succeeds, so the entry is there for the rest
  // of the run.
  settings.AddPingAddress("example.org");
  ASSERT_EQ(settings.m_PingAddresses.m_nCount, 1);
  EXPECT_STREQ(settings.m_PingAddresses.m_pItems[0], "example.org");
}

}  // namespace
