// SHFileOperation on real trees: copies and moves that keep modes, times
// and links, the questions about names already taken and their answers,
// wildcards, renames that never replace, deletion, and the refusals (a
// folder into itself, a missing source).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <shellapi.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "bftest/testing.h"

namespace {

namespace fs = std::filesystem;
using bftest::ReadFileBytes;
using bftest::WinPathOf;
using bftest::WriteFileBytes;

// A double-NUL list of Windows paths.
std::string List(const std::vector<std::string>& posixPaths) {
  // Each path is converted to its Windows form and ended by its own NUL, then one more NUL ends
  // the list; an empty vector gives a lone NUL.
  std::string s;
  for (const std::string& p : posixPaths) s += WinPathOf(p) + '\0';
  return s + '\0';
}

// Return code of SHFileOperation, together with the fAnyOperationsAborted flag the call wrote
// back.
struct Result {
  int code;
  BOOL aborted;
};

// Runs one operation on POSIX paths. An empty `to` leaves pTo null, as FO_DELETE needs; otherwise
// `to` becomes a one-entry double-NUL list.
Result Operate(UINT func, const std::vector<std::string>& from, const std::string& to, FILEOP_FLAGS flags) {
  const std::string fromList = List(from);
  const std::string toList = to.empty() ? std::string() : List({to});
  SHFILEOPSTRUCT op{};
  op.wFunc = func;
  // pFrom and pTo point into fromList and toList, which live until Operate returns, so both lists
  // outlast the call.
  op.pFrom = fromList.c_str();
  op.pTo = to.empty() ? nullptr : toList.c_str();
  op.fFlags = flags;
  // Seeded with 7, neither TRUE nor FALSE, so EXPECT_FALSE(r.aborted) passes only when the call
  // really wrote FALSE back.
  op.fAnyOperationsAborted = 7;
  int code = SHFileOperation(&op);
  return {code, op.fAnyOperationsAborted};
}

// lstat reads a symlink's own time, not its target's; the whole timespec is returned so tests can
// check nanoseconds.
struct timespec MTime(const std::string& path) {
  struct stat st;
  lstat(path.c_str(), &st);
  return st.st_mtim;
}

void SetMTime(const std::string& path, time_t seconds) {
  // Index 0 is the access time and index 1 the modification time. For a.txt at 1000000000,
  // ExpectTree reads back tv_sec 1000000000 and tv_nsec 500000000, which shows that sub-second
  // precision survived.
  const struct timespec times[2] = {{seconds, 0}, {seconds, 500000000}};
  // AT_SYMLINK_NOFOLLOW stamps a link itself, as MakeTree does for inner-link.
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

unsigned Mode(const std::string& path) {
  struct stat st;
  lstat(path.c_str(), &st);
  // Masks off the file-type bits and keeps the permission, setuid, setgid and sticky bits, so 0640
  // compares directly.
  return st.st_mode & 07777;
}

class FileOperationTest : public ::testing::Test {
protected:
  // Absolute POSIX path of `rel` inside this test's temporary home.
  std::string P(const std::string& rel) const { return m_home.Dir().PosixPath(rel); }

  // src/ with a file, an empty file, a subfolder, a link inside the tree and
  // one out of it; modes and times set apart from the defaults.
  void MakeTree(const std::string& root) {
    // root and sub are never created explicitly: they exist only through these writes, which
    // create missing parent folders.
    WriteFileBytes(root + "/a.txt", "alpha");
    WriteFileBytes(root + "/empty", "");
    WriteFileBytes(root + "/sub/b.bin", std::string("\0\1\2beta", 7));
    // outside.txt sits in the home beside root, so outer-link leaves the tree through an absolute
    // path.
    WriteFileBytes(P("outside.txt"), "not to be copied");
    // inner-link is relative, so a copy that keeps it as written still points at the copy's own
    // a.txt.
    fs::create_symlink("a.txt", root + "/inner-link");
    fs::create_symlink(P("outside.txt"), root + "/outer-link");
    fs::create_directory_symlink("sub", root + "/sub-link");
    chmod((root + "/a.txt").c_str(), 0640);
    chmod((root + "/sub").c_str(), 0750);
    // Times are set after every write and link, deepest first. Adding an entry changes a folder's
    // mtime, so sub is stamped after b.bin exists, and root is stamped last, after everything in
    // it.
    SetMTime(root + "/a.txt", 1000000000);
    SetMTime(root + "/inner-link", 1000000100);
    SetMTime(root + "/sub/b.bin", 1100000000);
    SetMTime(root + "/sub", 1200000000);
    SetMTime(root, 1300000000);
  }

  // Checks a tree made by MakeTree wherever it now is. It is used on both copy and source, to show
  // that neither lost contents, modes, times or links.
  void ExpectTree(const std::string& root) {
    EXPECT_EQ("alpha", ReadFileBytes(root + "/a.txt"));
    EXPECT_EQ("", ReadFileBytes(root + "/empty"));
    EXPECT_EQ(std::string("\0\1\2beta", 7), ReadFileBytes(root + "/sub/b.bin"));
    EXPECT_EQ(0640u, Mode(root + "/a.txt"));
    EXPECT_EQ(0750u, Mode(root + "/sub"));
    EXPECT_EQ(1000000000, MTime(root + "/a.txt").tv_sec);
    EXPECT_EQ(500000000, MTime(root + "/a.txt").tv_nsec);
    EXPECT_EQ(1100000000, MTime(root + "/sub/b.bin").tv_sec);
    EXPECT_EQ(1200000000, MTime(root + "/sub").tv_sec) << "a folder's time is set after its contents";
    EXPECT_EQ(1300000000, MTime(root).tv_sec);
    // ASSERT returns from ExpectTree at once, so read_symlink below never runs on an entry that is
    // not a link.
    ASSERT_TRUE(fs::is_symlink(root + "/inner-link"));
    EXPECT_EQ("a.txt", fs::read_symlink(root + "/inner-link").string());
    EXPECT_EQ(1000000100, MTime(root + "/inner-link").tv_sec);
    ASSERT_TRUE(fs::is_symlink(root + "/outer-link")) << "a link out of the tree stays a link";
    EXPECT_EQ(P("outside.txt"), fs::read_symlink(root + "/outer-link").string());
    ASSERT_TRUE(fs::is_symlink(root + "/sub-link")) << "a link to a folder is not followed";
  }

  // Message boxes the fixture's script recorded during the test, in the order shown; tests read
  // their caption and text.
  std::vector<bftest::Script::Asked> Asked() const { return m_script.MessageBoxes(); }

  bftest::TempHome m_home;
  bftest::Script m_script;
};

// dest already exists, so the folder lands inside it as dest/src. The source is checked too, and
// no question may be asked.
TEST_F(FileOperationTest, CopyOfAFolderTreeKeepsModesTimesAndLinks) {
  MakeTree(P("src"));
  fs::create_directory(P("dest"));
  Result r = Operate(FO_COPY, {P("src")}, P("dest"), FOF_ALLOWUNDO);
  EXPECT_EQ(0, r.code);
  EXPECT_FALSE(r.aborted);
  ExpectTree(P("dest/src"));
  ExpectTree(P("src"));
  EXPECT_TRUE(Asked().empty());
}

TEST_F(FileOperationTest, MoveOfAFolderTreeLeavesNothingBehind) {
  MakeTree(P("src"));
  fs::create_directory(P("dest"));
  Result r = Operate(FO_MOVE, {P("src")}, P("dest"), FOF_ALLOWUNDO);
  EXPECT_EQ(0, r.code);
  ExpectTree(P("dest/src"));
  // symlink_status makes even a dangling link left at src count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("src"))));
}

TEST_F(FileOperationTest, MoveToAnotherFileSystemCopiesThenRemovesTheSource) {
  struct stat here, shm;
  // Runs only when /dev/shm is writable and on a different device than the home, where a move
  // cannot be a rename and must copy, then remove.
  if (stat(P("").c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "needs /dev/shm on another file system";
  // The process id keeps parallel runs from sharing a folder; the folder is removed at the end.
  const std::string dest = "/dev/shm/bfshelltest-" + std::to_string(getpid());
  fs::create_directory(dest);
  MakeTree(P("src"));
  Result r = Operate(FO_MOVE, {P("src")}, dest, 0);
  EXPECT_EQ(0, r.code);
  ExpectTree(dest + "/src");
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("src"))));
  fs::remove_all(dest);
}

TEST_F(FileOperationTest, AFolderIsNeverCopiedOrMovedIntoItself) {
  MakeTree(P("src"));
  // Both functions are refused in turn, and each refusal shows one error box, hence the two boxes
  // checked below.
  for (UINT func : {FO_COPY, FO_MOVE}) {
    Result r = Operate(func, {P("src")}, P("src/sub"), 0);
    EXPECT_NE(0, r.code);
    EXPECT_FALSE(fs::exists(P("src/sub/src")));
  }
  // ExpectTree also checks src's own mtime, so a refused operation must not have created anything
  // inside the tree.
  ExpectTree(P("src"));
  ASSERT_EQ(2u, Asked().size());
  EXPECT_EQ("ファイルまたはフォルダのコピー エラー", Asked()[0].caption);
  EXPECT_EQ("'src' をコピーできません: 転送先のフォルダは、転送元のフォルダのサブフォルダです。", Asked()[0].text);
  EXPECT_EQ("ファイルまたはフォルダの移動エラー", Asked()[1].caption);
}

TEST_F(FileOperationTest, ACopyOntoItselfGetsACopyName) {
  WriteFileBytes(P("dir/a.txt"), "alpha");
  // Copying a file into the folder it already lives in asks nothing. The first copy gets the plain
  // copy name and the second the numbered one.
  EXPECT_EQ(0, Operate(FO_COPY, {P("dir/a.txt")}, P("dir"), 0).code);
  EXPECT_EQ(0, Operate(FO_COPY, {P("dir/a.txt")}, P("dir"), 0).code);
  EXPECT_EQ("alpha", ReadFileBytes(P("dir/コピー ～ a.txt")));
  EXPECT_EQ("alpha", ReadFileBytes(P("dir/コピー (2) ～ a.txt")));
  // A move to the same place has no such way out and fails; FOF_NOERRORUI keeps the failure
  // silent.
  EXPECT_NE(0, Operate(FO_MOVE, {P("dir/a.txt")}, P("dir"), FOF_NOERRORUI).code) << "a move onto itself fails";
  EXPECT_EQ("alpha", ReadFileBytes(P("dir/a.txt")));
  EXPECT_TRUE(Asked().empty()) << "FOF_NOERRORUI shows no error";
}

// Each case answers with a script of its own.
TEST(FileOperationQuestions, ANameAlreadyTakenIsAskedAbout) {
  // One row per way of meeting the existing dest/f.txt: `inDest` is what dest/f.txt holds
  // afterwards, and `aborted` is the expected flag.
  struct Case {
    const char* what;
    FILEOP_FLAGS flags;
    int answer;  // 0: nobody answers (the headless default)
    const char* inDest;
    bool aborted;
    bool asked;
    const char* renamed;  // where the copy went when not over the old one
  } cases[] = {
      {"yes replaces", 0, IDYES, "new", false, true, nullptr},
      {"no keeps the old file", 0, IDNO, "old", true, true, nullptr},
      {"cancel keeps the old file", 0, IDCANCEL, "old", true, true, nullptr},
      {"nobody there keeps the old file", 0, 0, "old", true, true, nullptr},
      {"no confirmation replaces", FOF_NOCONFIRMATION, 0, "new", false, false, nullptr},
      {"rename on collision", FOF_RENAMEONCOLLISION, 0, "old", false, false, "コピー ～ f.txt"},
  };
  // Each case gets a fresh folder and script, so files and boxes from one case cannot reach the
  // next.
  for (const Case& c : cases) {
    bftest::TempDir dir;
    WriteFileBytes(dir.PosixPath("src/f.txt"), "new");
    WriteFileBytes(dir.PosixPath("dest/f.txt"), "old");
    bftest::Script script;
    // With answer 0 nothing is registered and the question goes unanswered; that row expects the
    // old file kept and the operation marked aborted.
    if (c.answer) script.AnswerMessageBox("ファイルの置き換えの確認", c.answer);
    Result r = Operate(FO_COPY, {dir.PosixPath("src/f.txt")}, dir.PosixPath("dest"), c.flags);
    // Declining a replacement is not an error: the code stays 0, and only the aborted flag reports
    // it.
    EXPECT_EQ(0, r.code) << c.what;
    EXPECT_EQ(c.aborted, r.aborted != FALSE) << c.what;
    EXPECT_EQ(c.inDest, ReadFileBytes(dir.PosixPath("dest/f.txt"))) << c.what;
    if (c.renamed) {
      EXPECT_EQ("new", ReadFileBytes(dir.PosixPath(std::string("dest/") + c.renamed))) << c.what;
    }
    ASSERT_EQ(c.asked ? 1u : 0u, script.MessageBoxes().size()) << c.what;
    if (c.asked) {
      EXPECT_EQ("このフォルダには既にファイル 'f.txt' が存在します。\n\n現在のファイルを置き換えますか?",
                script.MessageBoxes()[0].text);
    }
    // dest holds 1 entry, or 2 when the copy was renamed; a leftover temporary file would raise
    // the count.
    EXPECT_EQ(c.renamed ? 2 : 1, std::distance(fs::directory_iterator(dir.PosixPath("dest")), fs::directory_iterator()))
        << c.what << ": no temporary file left behind";
  }
}

TEST(FileOperationQuestions, CancelStopsTheRestWhileNoSkipsOneItem) {
  // Both answers decline 1.txt and set the aborted flag. They differ only on 2.txt, which has no
  // collision.
  for (int answer : {IDNO, IDCANCEL}) {
    bftest::TempDir dir;
    WriteFileBytes(dir.PosixPath("src/1.txt"), "new");
    WriteFileBytes(dir.PosixPath("src/2.txt"), "new");
    WriteFileBytes(dir.PosixPath("dest/1.txt"), "old");
    bftest::Script script;
    script.AnswerMessageBox("", answer);
    Result r = Operate(FO_COPY, {dir.PosixPath("src/1.txt"), dir.PosixPath("src/2.txt")}, dir.PosixPath("dest"), 0);
    EXPECT_EQ(0, r.code);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ("old", ReadFileBytes(dir.PosixPath("dest/1.txt")));
    // IDNO skips just 1.txt, so 2.txt is still copied; IDCANCEL stops the whole operation before
    // 2.txt.
    EXPECT_EQ(answer == IDNO, fs::exists(dir.PosixPath("dest/2.txt"))) << answer;
  }
}

TEST_F(FileOperationTest, FoldersMergeWhenTheUserAllowsIt) {
  WriteFileBytes(P("src/d/new.txt"), "new");
  WriteFileBytes(P("src/d/same.txt"), "new");
  WriteFileBytes(P("dest/d/old.txt"), "old");
  WriteFileBytes(P("dest/d/same.txt"), "old");
  // Yes to merging the folder, No to replacing same.txt; the chained calls register both answers
  // on one script.
  m_script.AnswerMessageBox("フォルダの置き換えの確認", IDYES).AnswerMessageBox("ファイルの置き換えの確認", IDNO);
  Result r = Operate(FO_MOVE, {P("src/d")}, P("dest"), 0);
  EXPECT_EQ(0, r.code);
  // The one declined file makes the move count as aborted, though the rest went through.
  EXPECT_TRUE(r.aborted);
  EXPECT_EQ("new", ReadFileBytes(P("dest/d/new.txt")));
  EXPECT_EQ("old", ReadFileBytes(P("dest/d/old.txt")));
  EXPECT_EQ("old", ReadFileBytes(P("dest/d/same.txt")));
  EXPECT_EQ("new", ReadFileBytes(P("src/d/same.txt"))) << "what the user kept stays in the source";
  // new.txt was moved, so it left the source; same.txt stayed because it was kept.
  EXPECT_FALSE(fs::exists(P("src/d/new.txt")));
}

TEST_F(FileOperationTest, CancelInTheProgressWindowStopsAtTheNextStep) {
  WriteFileBytes(P("src/1.txt"), "new");
  WriteFileBytes(P("src/2.txt"), "new");
  WriteFileBytes(P("dest/1.txt"), "old");
  // The question about 1.txt holds the copy until its progress window has
  // appeared (on its own thread) and been cancelled.
  HWND progress = nullptr;
  // Runs while the copy waits on the question about 1.txt: it finds the progress window, cancels
  // it, and only then answers Yes.
  m_script.OnMessageBox("ファイルの置き換えの確認", [&](HWND box) {
    progress = bftest::WaitForWindow(bftest::WindowQuery("コピーしています..."));
    if (progress) bftest::Click(progress, IDCANCEL);
    bftest::Click(box, IDYES);
  });
  Result r = Operate(FO_COPY, {P("src/1.txt"), P("src/2.txt")}, P("dest"), 0);
  // ASSERT so the later checks are skipped when the progress window never appeared within the
  // wait.
  ASSERT_NE(nullptr, progress);
  EXPECT_EQ(0, r.code);
  EXPECT_TRUE(r.aborted);
  // Even though Yes was given, the pending cancel stops the copy before 1.txt is replaced and
  // before 2.txt is reached.
  EXPECT_EQ("old", ReadFileBytes(P("dest/1.txt")));
  EXPECT_FALSE(fs::exists(P("dest/2.txt")));
  EXPECT_TRUE(bftest::WaitForWindowGone(progress)) << "the window goes with the operation";
}

TEST_F(FileOperationTest, WildcardsAndSeveralSourcesIntoANewFolder) {
  WriteFileBytes(P("src/a.txt"), "a");
  WriteFileBytes(P("src/b.TXT"), "b");
  WriteFileBytes(P("src/c.log"), "c");
  // WinPathOf converts only the folder, and the pattern is appended in Windows form; Operate would
  // pass every entry whole through WinPathOf. The list mixes a pattern with a plain file.
  const std::string list = WinPathOf(P("src")) + "\\*.txt" + '\0' + WinPathOf(P("src/c.log")) + '\0' + '\0';
  // new/deeper does not exist yet, so the copy must create both levels.
  const std::string to = WinPathOf(P("new/deeper")) + '\0' + '\0';
  SHFILEOPSTRUCT op{};
  op.wFunc = FO_COPY;
  op.pFrom = list.c_str();
  op.pTo = to.c_str();
  // Flags stay zero from the value-initialised struct.
  EXPECT_EQ(0, SHFileOperation(&op));
  EXPECT_EQ("a", ReadFileBytes(P("new/deeper/a.txt")));
  EXPECT_EQ("b", ReadFileBytes(P("new/deeper/b.TXT"))) << "wildcards ignore case, as on Windows";
  EXPECT_EQ("c", ReadFileBytes(P("new/deeper/c.log")));
  // other/ does not exist either. With a single source, a destination that names no existing entry
  // becomes the new file's name.
  EXPECT_EQ(0, Operate(FO_COPY, {P("src/a.txt")}, P("other/renamed.txt"), 0).code);
  EXPECT_EQ("a", ReadFileBytes(P("other/renamed.txt"))) << "one source to a free name takes that name";
}

TEST_F(FileOperationTest, RenameNeverReplaces) {
  WriteFileBytes(P("dir/a.txt"), "a");
  WriteFileBytes(P("dir/b.txt"), "b");
  fs::create_directory(P("elsewhere"));
  // FOF_RENAMEONCOLLISION does not help a rename: a taken name is refused, and both files stay as
  // they were.
  EXPECT_NE(0, Operate(FO_RENAME, {P("dir/a.txt")}, P("dir/b.txt"), FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION).code);
  EXPECT_EQ("a", ReadFileBytes(P("dir/a.txt")));
  EXPECT_EQ("b", ReadFileBytes(P("dir/b.txt")));
  // A rename may not move into another folder; FOF_NOERRORUI keeps this refusal out of Asked().
  EXPECT_NE(0, Operate(FO_RENAME, {P("dir/a.txt")}, P("elsewhere/a.txt"), FOF_NOERRORUI).code);
  EXPECT_EQ(0, Operate(FO_RENAME, {P("dir/a.txt")}, P("dir/名前.txt"), FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION).code);
  EXPECT_EQ("a", ReadFileBytes(P("dir/名前.txt")));
  EXPECT_FALSE(fs::exists(P("dir/a.txt")));
  // Only the first refusal shows a box: the second is silenced and the third succeeds.
  ASSERT_EQ(1u, Asked().size());
  EXPECT_EQ("ファイルまたはフォルダの名前変更エラー", Asked()[0].caption);
  EXPECT_EQ("'a.txt' の名前を変更できません: 指定されたファイル名と同じ名前のファイルが既に存在します。", Asked()[0].text);
}

TEST_F(FileOperationTest, PermanentDeleteAsksFirstAndRemovesLinksNotTargets) {
  MakeTree(P("src"));
  // An empty `to` leaves pTo null. Without flags the delete asks first, and with no answer
  // registered it is declined.
  Result r = Operate(FO_DELETE, {P("src/a.txt")}, "", 0);
  EXPECT_EQ(0, r.code);
  EXPECT_TRUE(r.aborted) << "nobody said yes";
  EXPECT_TRUE(fs::exists(P("src/a.txt")));
  ASSERT_EQ(1u, Asked().size());
  EXPECT_EQ("ファイルの削除の確認", Asked()[0].caption);
  EXPECT_EQ("'a.txt' を削除しますか?", Asked()[0].text);

  // Only the links are deleted: the folder and the file they point to must survive.
  r = Operate(FO_DELETE, {P("src/sub-link"), P("src/outer-link")}, "", FOF_NOCONFIRMATION);
  EXPECT_EQ(0, r.code);
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("src/sub-link"))));
  EXPECT_EQ(std::string("\0\1\2beta", 7), ReadFileBytes(P("src/sub/b.bin")));
  EXPECT_EQ("not to be copied", ReadFileBytes(P("outside.txt")));
  // With Yes registered, the folder question is answered and the whole tree goes. Asked().back()
  // is that question, recorded after the earlier file question.
  m_script.AnswerMessageBox("フォルダの削除の確認", IDYES);
  r = Operate(FO_DELETE, {P("src")}, "", 0);
  EXPECT_EQ(0, r.code);
  EXPECT_FALSE(r.aborted);
  EXPECT_FALSE(fs::exists(P("src")));
  EXPECT_EQ("フォルダ 'src' とその内容をすべて削除しますか?", Asked().back().text);
}

TEST_F(FileOperationTest, DeleteConfirmationTakesEscapeAndItsCloseBoxAsNo) {
  WriteFileBytes(P("keep.txt"), "kept");
  // Each way is a plain function pointer, so the lambdas capture nothing and receive the box
  // handle as an argument.
  const struct {
    const char* way;
    void (*answer)(HWND box);
  } ways[] = {
      {"Escape", [](HWND box) {
         bftest::BringToFront(box);
         bftest::PressKeys({VK_ESCAPE});
       }},
      {"the close box", [](HWND box) { ASSERT_TRUE(bftest::ClickCloseBox(box)); }},
  };
  for (const auto& w : ways) {
    bool shown = false, answered = false;
    // Registered again each round, with a handler that captures that round's shown and answered.
    m_script.OnMessageBox("ファイルの削除の確認", [&](HWND box) {
      shown = true;
      w.answer(box);
      // What the box's own loop does with the input, until it has none left.
      MSG msg;
      // Pumps the input just sent through the box the way its own loop would, with IsDialogMessage
      // giving keys to the dialog. It stops once the box hides or the queue is empty.
      while (IsWindowVisible(box) && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessage(box, &msg)) {
          TranslateMessage(&msg);
          DispatchMessage(&msg);
        }
      // The box counts as answered only if the input alone closed it. Otherwise No is clicked so
      // the operation cannot hang, and the EXPECT below reports the failure.
      answered = !IsWindowVisible(box);
      if (!answered) bftest::Click(box, IDNO);
    });
    Result r = Operate(FO_DELETE, {P("keep.txt")}, "", 0);
    EXPECT_TRUE(shown) << w.way;
    EXPECT_TRUE(answered) << w.way << " left the question open";
    EXPECT_EQ(0, r.code) << w.way;
    // Either way the answer counts as No: the file stays and the operation reports aborted.
    EXPECT_TRUE(r.aborted) << w.way;
    EXPECT_EQ("kept", ReadFileBytes(P("keep.txt"))) << w.way;
  }
}

TEST_F(FileOperationTest, AMissingSourceIsAnError) {
  fs::create_directory(P("dest"));
  Result r = Operate(FO_COPY, {P("missing.txt")}, P("dest"), 0);
  // A missing source returns ERROR_FILE_NOT_FOUND itself rather than 0, unlike a declined
  // question.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, r.code);
  ASSERT_EQ(1u, Asked().size());
  EXPECT_EQ("'missing.txt' をコピーできません: 指定されたファイルが見つかりません。", Asked()[0].text);
  // Deleting a missing file fails the same way, even with confirmation off.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Operate(FO_DELETE, {P("missing.txt")}, "", FOF_NOCONFIRMATION).code);
  // A function code outside the FO_ values is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, Operate(99, {P("dest")}, "", 0).code);
}

}  // namespace
