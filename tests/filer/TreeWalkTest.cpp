// The folder walks that turn a folder into a job's names.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

// The dialog is never shown; only its panes' walks are called. SetUp makes the temp folder, with a
// trailing backslash, the current folder, and the collected names are relative to it.
class TreeWalkTest : public ::testing::Test {
protected:
  void SetUp() override { Inside(m_dlg).m_strCurFolder = (bftest::WinPathOf(m_dir.Posix()) + "\\").c_str(); }
  // For an empty rel, no backslash is added to the folder's path.
  CString Folder(const std::string& rel) const {
    return (bftest::WinPathOf(m_dir.PosixPath(rel)) + (rel.empty() ? "" : "\\")).c_str();
  }
  void Put(const std::string& rel, const std::string& bytes = "x") { bftest::WriteFileBytes(m_dir.PosixPath(rel), bytes); }

  // The count, and the names the collector stores into an array of that size.
  std::set<std::string> Collect(const std::string& rel, int* pCount) {
    // An empty rel walks the current folder itself.
    const CString strFolder = rel.empty() ? Inside(m_dlg).m_strCurFolder : Folder(rel);
    *pCount = Inside(m_dlg).m_panes.CountTreeEntries(strFolder);
    // The array gets exactly as many slots as the count reported. The collector stores from slot
    // next onwards and is given the count as its limit.
    std::vector<CString> names(*pCount);
    int next = 0;
    Inside(m_dlg).m_panes.CollectTreeEntries(strFolder, names.data(), &next, *pCount);
    std::set<std::string> result;
    // Only the first next slots were filled, so only those are read.
    for (int i = 0; i < next; ++i) result.insert((LPCTSTR)names[i]);
    EXPECT_EQ(next, *pCount) << "the collector fills what the count made room for";
    return result;
  }

  bftest::TempDir m_dir;
  CMainFilerDlg m_dlg;
};

TEST_F(TreeWalkTest, FilesAndEmptyFoldersRelativeToTheCurrentFolder) {
  Put("top/a.txt");
  Put("top/only/deepest/leaf.txt");
  fs::create_directories(m_dir.PosixPath("top/empty/inner"));
  int count = 0;
  EXPECT_EQ(Collect("top", &count),
            (std::set<std::string>{"top/a.txt", "top/only/deepest/leaf.txt", "top/empty/inner/"}));
  // Three entries: the two files, and top/empty/inner/ with a trailing slash. top/only and
  // top/empty get no entry of their own.
  EXPECT_EQ(count, 3) << "no entry for folders above files, one for the innermost empty folder";
}

TEST_F(TreeWalkTest, EmptyFolderIsOneEntryOfItsOwn) {
  fs::create_directories(m_dir.PosixPath("sub/hollow"));
  int count = 0;
  EXPECT_EQ(Collect("sub/hollow", &count), std::set<std::string>{"sub/hollow/"});
  EXPECT_EQ(count, 1);
}

// A link back up the tree would walk for ever; a link to a folder is not walked.
TEST_F(TreeWalkTest, LinksToFoldersAreNotWalked) {
  Put("tree/file.txt");
  // tree/loop points back at tree, so walking through it would never end.
  fs::create_directory_symlink(m_dir.PosixPath("tree"), m_dir.PosixPath("tree/loop"));
  int count = 0;
  EXPECT_EQ(Collect("tree", &count), std::set<std::string>{"tree/file.txt"});
}

TEST_F(TreeWalkTest, CollectorStopsAtTheRoomItWasGiven) {
  for (int i = 0; i < 5; ++i) Put("many/f" + std::to_string(i));
  std::vector<CString> names(3);
  int next = 0;
  // Five files but room for three: the walk stops with next at 3.
  Inside(m_dlg).m_panes.CollectTreeEntries(Folder("many"), names.data(), &next, 3);
  EXPECT_EQ(next, 3);
  // The limit is the array's size, not the number of names to add. Starting at slot 1 leaves room
  // for only two more names, and next ends at 3.
  next = 1;
  Inside(m_dlg).m_panes.CollectFolderFiles(Folder("many"), names.data(), &next, 3);
  EXPECT_EQ(next, 3);
}

TEST_F(TreeWalkTest, FlatWalkGivesBareNamesOfFilesOnly) {
  Put("flat/one.txt");
  Put("flat/two.bin");
  Put("flat/sub/three.txt");
  // The subfolder and its file are not counted; the flat walk counts only the two files directly
  // inside.
  EXPECT_EQ(Inside(m_dlg).m_panes.CountFolderFiles(Folder("flat")), 2);
  std::vector<CString> names(2);
  int next = 0;
  Inside(m_dlg).m_panes.CollectFolderFiles(Folder("flat"), names.data(), &next, 2);
  ASSERT_EQ(next, 2);
  EXPECT_EQ((std::set<std::string>{(LPCTSTR)names[0], (LPCTSTR)names[1]}), (std::set<std::string>{"one.txt", "two.bin"}));
  // A folder that does not exist counts as 0.
  EXPECT_EQ(Inside(m_dlg).m_panes.CountFolderFiles(Folder("missing")), 0);
}

}  // namespace
