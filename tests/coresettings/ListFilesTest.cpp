// The list files of the folder "設定": read at start-up (bookmarks and launcher
// entries that point nowhere dropped), rewritten whole, their write failures
// shown, and kept in the user's configuration folder when the program's folder
// cannot be written.
#include <bftest/testing.h>

#include "SettingsFixture.h"

namespace {

using settingstest::SettingsTest;

// Texts of every message box the script saw, in the order they were asked.
std::vector<std::string> MessageTexts(const bftest::Script& script) {
  std::vector<std::string> texts;
  for (const auto& asked : script.MessageBoxes()) texts.push_back(asked.text);
  return texts;
}

TEST_F(SettingsTest, EveryListFileIsReadFromTheFolderBesideTheIniFile) {
  std::filesystem::create_directories(Posix("books/a"));
  bftest::WriteFileBytes(Posix("tool.exe"), "x");
  // Both bookmarks point to the same folder, and the test expects both kept, so duplicates are not
  // merged.
  const std::string folderA = WinPath("books/a"), tool = WinPath("tool.exe");
  // Bookmark titles as Windows wrote them, in code page 932 ("資料" and "ﾒﾓ").
  WriteList("bookmark_list.ini", "[BookmarkList]\r\nBookmarkCounts=2\r\nBookmarkTitle0=\x8e\x91\x97\xbf\r\n"
                                 "BookmarkPath0=" + folderA + "\r\nBookmarkTitle1=\xd2\xd3\r\nBookmarkPath1=" +
                                     folderA + "\r\n");
  // This file uses bare newlines while the bookmark file uses CR LF, and both are read. Only the
  // second launcher has an attribute.
  WriteList("launcher_list.ini", "[LauncherList]\nLauncherCounts=2\nLauncherTitle0=Tool\nLauncherPath0=" + tool +
                                     "\nLauncherTitle1=Books\nLauncherPath1=" + folderA +
                                     "\nLauncherAttribute1=2\n");
  WriteList("url_list.ini", "[URLList]\nURLCounts=1\nURLTitle0=Home\nURLPath0=http://example.org/\n");
  WriteList("7z_command_list.ini",
            "[7zCommandList]\nAdd7zCommandCounts=1\nAdd7zName0=Ultra\nAdd7zCommand0=a -mx=9\n");
  WriteList("zip_command_list.ini",
            "[ZipCommandList]\nAddZipCommandCounts=1\nAddZipName0=Store\nAddZipCommand0=a -tzip -mx=0\n");
  // One list holds three tool paths, and each key maps to its own setting.
  WriteList("archiver_list.ini", "[ArchiverList]\nWinRAR=C:\\rar\\Rar.exe\ngcac=C:\\gca\\gcac.exe\n7z=/usr/bin/7z\n");
  // Key number 2 lands in index 1 of the open-file arrays, so index 0 stays empty.
  WriteList("open_file_list.ini",
            "[OpenFileList]\nOpenFile2=C:\\edit.exe\nOpenFileTitle2=エディタ\n");
  // Filter keys missing from the file keep their defaults, as the executable filter check below
  // shows.
  WriteList("filter_list.ini", "[FilterList]\nImageFilter=*.png/\nUser3Filter=*.x/\n");
  WriteList("non_compress_list.ini", "[NonCompressList]\nFilter=*.zip/*.7z/\n");

  CAppSettings settings;
  settings.Load();

  ASSERT_EQ(settings.m_nBookmarkCount, 2);
  EXPECT_STREQ(settings.m_pBookmarks[0].strTitle, "資料");
  EXPECT_STREQ(settings.m_pBookmarks[0].strPath, folderA.c_str());
  EXPECT_STREQ(settings.m_pBookmarks[1].strTitle, "ﾒﾓ");
  ASSERT_EQ(settings.m_nLauncherCount, 2);
  EXPECT_STREQ(settings.m_pLaunchers[0].strPath, tool.c_str());
  EXPECT_EQ(settings.m_pLaunchers[0].nAttribute, 1) << "a missing attribute is a file";
  EXPECT_EQ(settings.m_pLaunchers[1].nAttribute, 2);
  ASSERT_EQ(settings.m_nUrlCount, 1);
  EXPECT_STREQ(settings.m_pUrls[0].strPath, "http://example.org/");
  EXPECT_STREQ(settings.m_pUrls[0].strTitle, "Home");
  ASSERT_EQ(settings.m_n7zCommandCount, 1);
  EXPECT_STREQ(settings.m_p7zCommands[0].strName, "Ultra");
  EXPECT_STREQ(settings.m_p7zCommands[0].strCommand, "a -mx=9");
  ASSERT_EQ(settings.m_nZipCommandCount, 1);
  EXPECT_STREQ(settings.m_pZipCommands[0].strCommand, "a -tzip -mx=0");
  EXPECT_STREQ(settings.m_strRarPath, "C:\\rar\\Rar.exe");
  EXPECT_STREQ(settings.m_strGcacPath, "C:\\gca\\gcac.exe");
  EXPECT_STREQ(settings.m_str7zPath, "/usr/bin/7z");
  EXPECT_STREQ(settings.m_strOpenFile[0], "");
  EXPECT_STREQ(settings.m_strOpenFile[1], "C:\\edit.exe");
  EXPECT_STREQ(settings.m_strOpenFileTitle[1], "エディタ");
  EXPECT_STREQ(settings.m_strImageFilter, "*.png/");
  EXPECT_STREQ(settings.m_strUser3Filter, "*.x/");
  EXPECT_STREQ(settings.m_strExeFilter, "*.exe/*.dll/*.ocx/*.scr/*.cpl/") << "a missing key keeps its default";
  EXPECT_STREQ(settings.m_strNonCompressList, "*.zip/*.7z/");
}

TEST_F(SettingsTest, EntriesThatPointNowhereAreDroppedAtStartAndTheFileRewritten) {
  std::filesystem::create_directories(Posix("kept"));
  bftest::WriteFileBytes(Posix("file.txt"), "x");
  // gone is never created, so entries that name it point nowhere.
  const std::string kept = WinPath("kept"), file = WinPath("file.txt"), gone = WinPath("gone");
  // Four bookmarks: two missing, one a folder, one a file. Only the folder is kept.
  WriteList("bookmark_list.ini", "[BookmarkList]\nBookmarkCounts=4\n"
                                 "BookmarkTitle0=Gone\nBookmarkPath0=" + gone + "\n"
                                 "BookmarkTitle1=Kept\nBookmarkPath1=" + kept + "\n"
                                 "BookmarkTitle2=File\nBookmarkPath2=" + file + "\n"
                                 "BookmarkTitle3=Gone too\nBookmarkPath3=" + gone + "\n");
  // Three launchers: a file, a missing path and a folder. Both existing ones are kept in their
  // order.
  WriteList("launcher_list.ini", "[LauncherList]\nLauncherCounts=3\n"
                                 "LauncherTitle0=File\nLauncherPath0=" + file + "\nLauncherAttribute0=1\n"
                                 "LauncherTitle1=Gone\nLauncherPath1=" + gone + "\nLauncherAttribute1=1\n"
                                 "LauncherTitle2=Kept\nLauncherPath2=" + kept + "\nLauncherAttribute2=2\n");
  {
    CAppSettings settings;
    settings.Load();
    ASSERT_EQ(settings.m_nBookmarkCount, 1) << "a bookmark must name a folder";
    EXPECT_STREQ(settings.m_pBookmarks[0].strTitle, "Kept");
    ASSERT_EQ(settings.m_nLauncherCount, 2) << "a launcher entry may name a file or a folder";
    EXPECT_STREQ(settings.m_pLaunchers[0].strTitle, "File");
    EXPECT_STREQ(settings.m_pLaunchers[1].strTitle, "Kept");
    EXPECT_EQ(settings.m_pLaunchers[1].nAttribute, 2);
  }
  // GetPrivateProfileInt returns UINT, hence 1u; the default of -1 would read as a huge number if
  // the key were absent.
  EXPECT_EQ(GetPrivateProfileInt("BookmarkList", "BookmarkCounts", -1, WinPath("設定/bookmark_list.ini").c_str()),
            1u);
  EXPECT_EQ(GetPrivateProfileInt("LauncherList", "LauncherCounts", -1, WinPath("設定/launcher_list.ini").c_str()),
            2u);

  // With the file gone, the file launcher is dropped too at the next start, leaving only the
  // folder.
  std::filesystem::remove(Posix("file.txt"));
  CAppSettings settings;
  settings.Load();
  EXPECT_EQ(settings.m_nBookmarkCount, 1);
  ASSERT_EQ(settings.m_nLauncherCount, 1);
  EXPECT_STREQ(settings.m_pLaunchers[0].strTitle, "Kept");
}

TEST_F(SettingsTest, AShorterListLeavesTheOldKeysButOnlyItsOwnCountIsRead) {
  std::filesystem::create_directories(Posix("f"));
  const CString folder = WinPath("f").c_str();
  {
    CAppSettings settings;
    settings.Load();
    for (int i = 0; i < 5; ++i) {
      CString strTitle;
      strTitle.Format("Bookmark %d", i);
      // AddBookmark fails when the list cannot be written, so each success here is also a save;
      // the entries are Bookmark 0 to Bookmark 4.
      ASSERT_TRUE(settings.AddBookmark(strTitle, folder));
    }
    ASSERT_EQ(settings.m_nBookmarkCount, 5);
    EXPECT_STREQ(settings.m_pBookmarks[4].strTitle, "Bookmark 4");
    EXPECT_STREQ(settings.m_pBookmarks[4].strPath, folder);

    // The organiser replaces the array whole and saves it.
    TitledPath* pKept = new TitledPath[2];
    // Entries 3 and 1, in that order; the reload below shows the saved list keeps the array's
    // order.
    pKept[0] = settings.m_pBookmarks[3];
    pKept[1] = settings.m_pBookmarks[1];
    // The old array is freed with delete[], and the settings take the new[] array in its place.
    delete[] settings.m_pBookmarks;
    settings.m_pBookmarks = pKept;
    settings.m_nBookmarkCount = 2;
    ASSERT_TRUE(settings.SaveBookmarkList());
  }
  const std::string text = ListText("bookmark_list.ini");
  EXPECT_NE(text.find("BookmarkCounts=2"), std::string::npos);
  EXPECT_NE(text.find("BookmarkTitle4=Bookmark 4"), std::string::npos) << "stale keys stay in the file";
  EXPECT_LT(text.find("BookmarkTitle0"), text.find("BookmarkPath0")) << "title before path";

  CAppSettings settings;
  settings.Load();
  // Only BookmarkCounts decides how many entries load, so the stale Bookmark 4 keys are ignored.
  ASSERT_EQ(settings.m_nBookmarkCount, 2);
  EXPECT_STREQ(settings.m_pBookmarks[0].strTitle, "Bookmark 3");
  EXPECT_STREQ(settings.m_pBookmarks[1].strTitle, "Bookmark 1");
}

TEST_F(SettingsTest, EveryListIsRewrittenAndReadBack) {
  std::filesystem::create_directories(Posix("dir"));
  const CString dir = WinPath("dir").c_str();
  {
    CAppSettings settings;
    settings.Load();
    // AddLauncher saves the launcher list itself; the other lists are set by hand and saved one by
    // one.
    ASSERT_TRUE(settings.AddLauncher("ランチャー", dir, 2));
    settings.m_pUrls = new TitledPath[1];
    settings.m_pUrls[0].strPath = "https://example.org/";
    settings.m_pUrls[0].strTitle = "例";
    settings.m_nUrlCount = 1;
    ASSERT_TRUE(settings.SaveUrlList());
    settings.m_p7zCommands = new CommandTemplate[1];
    settings.m_p7zCommands[0].strName = "Fast";
    settings.m_p7zCommands[0].strCommand = "a -mx=1";
    settings.m_n7zCommandCount = 1;
    ASSERT_TRUE(settings.Save7zCommandList());
    // Two zip commands with only the second filled in. The first is saved with an empty name and
    // command and reads back empty.
    settings.m_pZipCommands = new CommandTemplate[2];
    settings.m_pZipCommands[1].strName = "Deflate";
    settings.m_pZipCommands[1].strCommand = "a -tzip";
    settings.m_nZipCommandCount = 2;
    ASSERT_TRUE(settings.SaveZipCommandList());
    settings.m_strRarPath = "C:\\rar\\Rar.exe";
    settings.m_str7zPath = "/usr/bin/7zz";
    // The third tool path is never set, so it is saved empty and reads back empty.
    ASSERT_TRUE(settings.SaveArchiverList());
    settings.m_strOpenFile[2] = "C:\\viewer.exe";
    settings.m_strOpenFileTitle[2] = "ﾋﾞｭｰｱ";
    ASSERT_TRUE(settings.SaveOpenFileList());
    settings.m_strMusicFilter = "*.ogg/*.flac/";
    settings.m_strUser2Filter = "*.日本/";
    // SaveFilterList also writes the filters left at their defaults, such as the image filter
    // checked below.
    ASSERT_TRUE(settings.SaveFilterList());
    settings.m_strNonCompressList = "*.xz/";
    ASSERT_TRUE(settings.SaveNonCompressList());
  }
  const std::string zipCommands = ListText("zip_command_list.ini");
  EXPECT_LT(zipCommands.find("AddZipName1"), zipCommands.find("AddZipCommand1")) << "name before command";
  EXPECT_NE(ListText("launcher_list.ini").find("LauncherAttribute0=2"), std::string::npos);

  CAppSettings settings;
  settings.Load();
  ASSERT_EQ(settings.m_nLauncherCount, 1);
  EXPECT_STREQ(settings.m_pLaunchers[0].strTitle, "ランチャー");
  EXPECT_EQ(settings.m_pLaunchers[0].nAttribute, 2);
  ASSERT_EQ(settings.m_nUrlCount, 1);
  EXPECT_STREQ(settings.m_pUrls[0].strTitle, "例");
  ASSERT_EQ(settings.m_n7zCommandCount, 1);
  EXPECT_STREQ(settings.m_p7zCommands[0].strCommand, "a -mx=1");
  ASSERT_EQ(settings.m_nZipCommandCount, 2);
  EXPECT_STREQ(settings.m_pZipCommands[0].strName, "");
  EXPECT_STREQ(settings.m_pZipCommands[1].strCommand, "a -tzip");
  EXPECT_STREQ(settings.m_strRarPath, "C:\\rar\\Rar.exe");
  EXPECT_STREQ(settings.m_strGcacPath, "");
  EXPECT_STREQ(settings.m_str7zPath, "/usr/bin/7zz");
  EXPECT_STREQ(settings.m_strOpenFile[2], "C:\\viewer.exe");
  EXPECT_STREQ(settings.m_strOpenFileTitle[2], "ﾋﾞｭｰｱ");
  EXPECT_STREQ(settings.m_strMusicFilter, "*.ogg/*.flac/");
  EXPECT_STREQ(settings.m_strUser2Filter, "*.日本/");
  EXPECT_STREQ(settings.m_strImageFilter.Left(6), "*.bmp/") << "saved defaults read back as they were";
  EXPECT_STREQ(settings.m_strNonCompressList, "*.xz/");
}

TEST_F(SettingsTest, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
  // The settings lie below a regular file, so "設定" cannot be made.
  bftest::WriteFileBytes(Posix("plain"), "x");
  // The application object frees this string with free, so the old one is freed and the new one is
  // made with strdup.
  std::free(const_cast<char*>(m_pApp->m_pszProfileName));
  // The settings folder would sit inside plain, which is a regular file, so no folder can be made
  // there.
  m_pApp->m_pszProfileName = ::strdup(WinPath("plain/BrineFarrow.ini").c_str());
  std::filesystem::create_directories(Posix("dir"));

  CAppSettings settings;
  settings.Load();
  bftest::Script script;
  // A failed AddBookmark leaves no entry and no array behind.
  EXPECT_FALSE(settings.AddBookmark("Title", WinPath("dir").c_str()));
  EXPECT_EQ(settings.m_nBookmarkCount, 0) << "the bookmark is not added";
  EXPECT_EQ(settings.m_pBookmarks, nullptr);
  EXPECT_FALSE(settings.AddLauncher("Title", WinPath("dir").c_str(), 2));
  EXPECT_EQ(settings.m_nLauncherCount, 0);
  EXPECT_FALSE(settings.SaveUrlList());
  EXPECT_FALSE(settings.SaveArchiverList());
  EXPECT_FALSE(settings.SaveFilterList());
  // One message per call, in call order. The archiver list reports a file failure instead of a
  // folder failure, and the first message is worded slightly differently from the rest.
  const std::vector<std::string> expected = {
      "ディレクトリの作成に失敗しました。\r\n設定ファイルへの書き込みができません。",
      "ディレクトリ作成に失敗しました。\r\n設定ファイルへの書き込みができません。",
      "ディレクトリ作成に失敗しました。\r\n設定ファイルへの書き込みができません。",
      "ファイル作成に失敗しました。\r\n設定ファイルへの書き込みができません。",
      "ディレクトリ作成に失敗しました。\r\n設定ファイルへの書き込みができません。",
  };
  EXPECT_EQ(MessageTexts(script), expected);
}

TEST_F(SettingsTest, AKeyThatCannotBeWrittenIsNamedAndTheListKeepsItsState) {
  std::filesystem::create_directories(Posix("dir"));
  // Each list file's name is taken by a folder, so its first key cannot be written.
  for (const char* name : {"bookmark_list.ini", "launcher_list.ini", "url_list.ini", "7z_command_list.ini",
                           "zip_command_list.ini", "filter_list.ini"})
    std::filesystem::create_directories(ListPosix(name));

  // Loads with folders in place of the list files, so each write that follows fails.
  CAppSettings settings;
  settings.Load();
  bftest::Script script;
  EXPECT_FALSE(settings.AddBookmark("Title", WinPath("dir").c_str()));
  EXPECT_EQ(settings.m_nBookmarkCount, 0);
  EXPECT_FALSE(settings.AddLauncher("Title", WinPath("dir").c_str(), 2));
  EXPECT_EQ(settings.m_nLauncherCount, 0);
  EXPECT_FALSE(settings.SaveUrlList());
  EXPECT_FALSE(settings.Save7zCommandList());
  EXPECT_FALSE(settings.SaveZipCommandList());
  EXPECT_FALSE(settings.SaveFilterList()) << "reported to the caller, though not shown";
  // Five messages for six failed calls; each names the count key it could not write.
  const std::vector<std::string> expected = {
      "BookmarkCountsキーへの書き込みに失敗しました。",
      "LauncherCountsキーへの書き込みに失敗しました。",
      "URLCountsキーへの書き込みに失敗しました。",
      "Add7zCommandCountsキーへの書き込みに失敗しました。",
      "AddZipCommandCountsキーへの書き込みに失敗しました。",
  };
  EXPECT_EQ(MessageTexts(script), expected);
}

// The layer's profile functions take this program folder as not writable and
// keep its files under this configuration folder.
class RedirectedProgramFolder {
public:
  // Whether the variable was set is kept apart from its value, so the destructor can either
  // restore it or unset it.
  RedirectedProgramFolder(const std::string& program, const std::string& config) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_oldConfig = old;
    m_hadConfig = std::getenv("XDG_CONFIG_HOME") != nullptr;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    bfwin::SetProgramFolderForProfileTesting(program.c_str(), false);
  }
  ~RedirectedProgramFolder() {
    bfwin::SetProgramFolderForProfileTesting(nullptr, true);
    if (m_hadConfig)
      ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }

private:
  std::string m_oldConfig;
  bool m_hadConfig = false;
};

// CI runs as root, who may write anywhere: a program folder below a regular
// file is one that nobody can write.
TEST_F(SettingsTest, AProgramFolderThatCannotBeWrittenKeepsItsSettingsInTheConfigurationFolder) {
  bftest::WriteFileBytes(Posix("plain"), "x");
  // plain/prog lies below a regular file, so it can be neither made nor written, even by root.
  const std::string program = Posix("plain/prog");
  RedirectedProgramFolder redirect(program, Posix("config"));
  std::free(const_cast<char*>(m_pApp->m_pszProfileName));
  // The profile name points into the unwritable program folder, so every write has to go to the
  // configuration folder instead.
  m_pApp->m_pszProfileName = ::strdup((bftest::WinPathOf(program) + "\\BrineFarrow.ini").c_str());
  std::filesystem::create_directories(Posix("dir"));
  const CString dir = WinPath("dir").c_str();

  {
    CAppSettings settings;
    settings.Load();
    bftest::Script script;
    EXPECT_TRUE(settings.AddBookmark("しおり", dir));
    settings.AddCompPath("C:\\out\\");
    settings.m_strNonCompressList = "*.cab/";
    EXPECT_TRUE(settings.SaveNonCompressList());
    // No message box appears, because every write succeeded in the configuration folder.
    EXPECT_TRUE(script.MessageBoxes().empty());
  }
  // The ini file and the list folder both land under the configuration folder, in a subfolder
  // named after the program.
  EXPECT_TRUE(std::filesystem::exists(Posix("config/BrineFarrow/BrineFarrow.ini")));
  EXPECT_TRUE(std::filesystem::exists(Posix("config/BrineFarrow/設定/bookmark_list.ini")));
  {
    CAppSettings settings;
    // A fresh load reads the bookmark, the compression path and the filter back from there.
    settings.Load();
    ASSERT_EQ(settings.m_nBookmarkCount, 1);
    EXPECT_STREQ(settings.m_pBookmarks[0].strTitle, "しおり");
    ASSERT_EQ(settings.m_CompPaths.m_nCount, 1);
    EXPECT_STREQ(settings.m_strNonCompressList, "*.cab/");
  }
}

}  // namespace
