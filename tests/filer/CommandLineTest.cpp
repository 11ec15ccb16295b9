// Items dropped on the program: the first phase of the command line run in this
// process on the dialog object, as the start-up runs it before the program ends.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "GcaFixtureCredential.h"
#include "JobDispatch.h"
#include "window/MainFilerDlg.h"
#include "ProgramParts.h"
#include "bftest/testing.h"
#include "win/process.h"
#include "win/text.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using filertest::StoredZip;
using filertest::TreeOf;
using filertest::ZipEntryNames;

const char kFolderFailed[] =
    "フォルダの作成に失敗しました。\r\n出力先と同一名のファイルが存在している可能性があります。\r\n"
    "出力先を変更してみてください。";
const char kOutputIsSource[] =
    "入力ファイル名と出力ファイル名が同じため上書きできません。\r\n圧縮ファイル名を変更するか出力先を変更してください。";

const std::string kTwoFiles = StoredZip({{"a.txt", "alpha"}, {"b.txt", "bravo"}});

class CommandLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings as a fresh installation reads them, from an INI that is not there.
    m_profile.emplace(m_dir);
    m_settings.Load();
    m_settings.m_strDragAndDropMakeFolder = (Win("out") + "\\").c_str();
    m_settings.m_strDragAndDropMakeFolderCompress = (Win("outc") + "\\").c_str();
    m_settings.m_bDragAndDropAfterOpen = FALSE;
    Inside(m_dlg).m_pSettings = &m_settings;
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    m_script.OnDialog(bftest::Target::Dialog(IDD_ERROR_LOG), [this](HWND dlg) {
      ++m_errorLogsShown;
      ::PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
  }
  void TearDown() override { m_profile.reset(); }

  std::string Posix(const std::string& rel) const { return m_dir.PosixPath(rel); }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  void Put(const std::string& rel, const std::string& bytes) { bftest::WriteFileBytes(Posix(rel), bytes); }

  // The arguments as the program gets them: Windows paths after the program's own.
  int Drop(const std::vector<std::string>& items) {
    std::vector<std::string> args{Win("BrineFarrow")};
    for (const std::string& item : items) args.push_back(item);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return m_dlg.ExtractAndCompressDropped(static_cast<int>(args.size()), argv.data());
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : m_script.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  bftest::TempDir m_dir;
  std::optional<filertest::ProfileScope> m_profile;
  CAppSettings m_settings;
  CMainFilerDlg m_dlg;
  bftest::Script m_script;
  int m_errorLogsShown = 0;
};

TEST_F(CommandLineTest, ArchiveIsExtractedAndTextFileIgnored) {
  Put("in/arc.zip", kTwoFiles);
  Put("in/notes.txt", "just text");
  EXPECT_EQ(Drop({Win("in/arc.zip"), Win("in/notes.txt")}), 0);
  EXPECT_EQ(TreeOf(Posix("out")), (std::set<std::string>{"arc/", "arc/a.txt", "arc/b.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(Posix("out/arc/b.txt")), "bravo");
  EXPECT_FALSE(fs::exists(Posix("outc")));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(m_errorLogsShown, 0);
}

TEST_F(CommandLineTest, TwoFoldersBecomeTwoArchivesNamedAfterThem) {
  Put("alpha/top.txt", "top");
  Put("alpha/sub/deeper/leaf.txt", "leaf");
  fs::create_directories(Posix("alpha/empty"));
  Put("beta/one.txt", "one");
  // A trailing separator, as some shells complete a folder, names the same folder.
  EXPECT_EQ(Drop({Win("alpha"), Win("beta") + "\\"}), 0);
  EXPECT_EQ(TreeOf(Posix("outc")), (std::set<std::string>{"alpha.zip", "beta.zip"}));
  const std::vector<std::string> alpha = ZipEntryNames(Posix("outc/alpha.zip"));
  EXPECT_EQ(std::set<std::string>(alpha.begin(), alpha.end()),
            (std::set<std::string>{"alpha/", "alpha/sub/", "alpha/sub/deeper/", "alpha/sub/deeper/leaf.txt",
                                   "alpha/empty/", "alpha/top.txt"}));
  EXPECT_EQ(alpha.back(), "alpha/top.txt") << "the subfolders' trees come before the folder's own files";
  EXPECT_EQ(ZipEntryNames(Posix("outc/beta.zip")), (std::vector<std::string>{"beta/", "beta/one.txt"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandLineTest, ArchivesAreExtractedBeforeFoldersAreCompressed) {
  // The archive is extracted into the folder given after it: only when the
  // extraction comes first does the folder's archive hold what it extracted.
  Put("box/own.txt", "own");
  Put("in/arc.zip", kTwoFiles);
  m_settings.m_strDragAndDropMakeFolder = (Win("box") + "\\").c_str();
  EXPECT_EQ(Drop({Win("box"), Win("in/arc.zip")}), 0);
  const std::vector<std::string> names = ZipEntryNames(Posix("outc/box.zip"));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"box/", "box/arc/", "box/arc/a.txt", "box/arc/b.txt", "box/own.txt"}));
}

TEST_F(CommandLineTest, OnlyFilesThatAreNoArchivesDoNothing) {
  Put("in/notes.txt", "text");
  Put("in/data.bin", std::string(300, '\x01'));
  EXPECT_EQ(Drop({Win("in/notes.txt"), Win("in/data.bin")}), 0);
  EXPECT_FALSE(fs::exists(Posix("out")));
  EXPECT_FALSE(fs::exists(Posix("outc")));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(m_errorLogsShown, 0);
}

// Archives dropped from several folders (a search result, a command line) are
// each read where they lie, not looked for in the first one's folder.
TEST_F(CommandLineTest, ArchivesFromSeveralFoldersAreEachFoundWhereTheyLie) {
  Put("one/first.zip", kTwoFiles);
  Put("two/second.zip", StoredZip({{"c.txt", "charlie"}, {"d.txt", "delta"}}));
  EXPECT_EQ(Drop({Win("one/first.zip"), Win("two/second.zip")}), 0);
  EXPECT_EQ(TreeOf(Posix("out")), (std::set<std::string>{"first/", "first/a.txt", "first/b.txt", "second/",
                                                         "second/c.txt", "second/d.txt"}));
  EXPECT_EQ(m_errorLogsShown, 0);
}

TEST_F(CommandLineTest, BesideTheArchiveMeansBesideEachArchive) {
  Put("one/first.zip", kTwoFiles);
  Put("two/second.zip", StoredZip({{"c.txt", "charlie"}, {"d.txt", "delta"}}));
  m_settings.m_bDragAndDropSamePath = TRUE;
  EXPECT_EQ(Drop({Win("one/first.zip"), Win("two/second.zip")}), 0);
  EXPECT_TRUE(fs::exists(Posix("one/first/b.txt")));
  EXPECT_TRUE(fs::exists(Posix("two/second/d.txt")));
  EXPECT_FALSE(fs::exists(Posix("one/second")));
  EXPECT_FALSE(fs::exists(Posix("out")));
}

TEST_F(CommandLineTest, BesideTheFolderPutsItsArchiveInTheParent) {
  Put("in/box/x.txt", "x");
  m_settings.m_bDragAndDropSamePathCompress = TRUE;
  EXPECT_EQ(Drop({Win("in/box")}), 0);
  EXPECT_EQ(ZipEntryNames(Posix("in/box.zip")), (std::vector<std::string>{"box/", "box/x.txt"}));
  EXPECT_FALSE(fs::exists(Posix("outc")));
}

// Arguments that name nothing are left out and named in the error log; the rest
// of the drop goes on.
TEST_F(CommandLineTest, ArgumentsThatNameNothingAreLoggedAndSkipped) {
  Put("in/arc.zip", kTwoFiles);
  EXPECT_EQ(Drop({Win("in/gone.zip"), Win("in/arc.zip"), Win("in/gone-folder")}), 1) << "a failure ends with 1";
  EXPECT_TRUE(fs::exists(Posix("out/arc/a.txt")));
  EXPECT_FALSE(fs::exists(Posix("outc")));
  EXPECT_EQ(m_errorLogsShown, 1);
  const std::string log = (LPCTSTR)Inside(m_dlg).m_job.m_context.log.GetText();
  EXPECT_NE(log.find(Win("in/gone.zip") + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(Win("in/gone-folder") + "\r\n"), std::string::npos) << log;
}

// A file named as an archive that no reader takes is named in the error log; a file
// named otherwise was never meant as an archive.
TEST_F(CommandLineTest, FilesNamedAsArchivesThatNoReaderTakesAreLogged) {
  Put("in/arc.zip", kTwoFiles);
  const std::vector<std::string> broken = {"in/broken.zip", "in/empty.lzh", "in/text.tar.gz", "in/words.HQX"};
  for (const std::string& name : broken) Put(name, name == "in/empty.lzh" ? "" : "plain words, nothing encoded");
  Put("in/notes.txt", "just text");
  std::vector<std::string> items{Win("in/notes.txt"), Win("in/arc.zip")};
  for (const std::string& name : broken) items.push_back(Win(name));
  EXPECT_EQ(Drop(items), 1);
  EXPECT_TRUE(fs::exists(Posix("out/arc/a.txt")));
  EXPECT_EQ(m_errorLogsShown, 1);
  const std::string log = (LPCTSTR)Inside(m_dlg).m_job.m_context.log.GetText();
  for (const std::string& name : broken)
    EXPECT_NE(log.find("[書庫として認識できません]->" + Win(name) + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("notes.txt"), std::string::npos) << log;
  EXPECT_EQ(log.find("arc.zip"), std::string::npos) << log;
}

// An archive of a format the program has no reader for is named in the error log.
// Every format the classifier knows has a reader today, so the drop runs under
// tables that lack them.
JobDispatch::ReaderLine NoReader(int) { return NULL; }
JobDispatch::JobLine NoLine(int) { return NULL; }
JobDispatch::JobLine NoRelease() { return NULL; }

TEST_F(CommandLineTest, ArchivesOfFormatsWithoutAReaderAreLogged) {
  Put("in/a.gca", std::string("GCA0") + std::string(40, '\0'));
  Put("in/b.zip", bftest::ReadFileBytes(bftest::FixturePath("zip/filename_cp932.zip")));
  JobDispatch::SetTables(JobDispatch::JobTables{&NoLine, &NoReader, &NoLine, &NoRelease});
  const int nResult = Drop({Win("in/a.gca"), Win("in/b.zip")});
  InstallJobTables();
  EXPECT_EQ(nResult, 1);
  EXPECT_EQ(m_errorLogsShown, 1);
  EXPECT_EQ(std::string((LPCTSTR)Inside(m_dlg).m_job.m_context.log.GetText()),
            "[未対応の書庫形式]->" + Win("in/a.gca") + "\r\n[未対応の書庫形式]->" + Win("in/b.zip") + "\r\n");
}

// Whatever system made an LZH archive and whatever its header level, and however a
// BinHex writer words its introductory line, the drop extracts it.
TEST_F(CommandLineTest, LzhOfEverySystemAndLevelAndBinHexOfEveryWriterAreExtracted) {
  const struct {
    const char* fixture;
    const char* file;  // below out/
  } cases[] = {
      // A single file goes straight into the destination.
      {"lzh/amiga_lh4.lzh", "gpl-2"},
      {"lzh/os2_h3_lh5.lzh", "GPL-2"},
      {"lzh/os2_eas.lzh", "os2_eas/hello.txt"},
      {"lzh/morphos_h1_metadata.lzh", "metadata.txt"},
      {"binhex/sample_zip_macutils.hqx", "sample.zip"},
  };
  std::vector<std::string> items;
  for (const auto& c : cases) {
    const std::string name = fs::path(c.fixture).filename().string();
    Put("in/" + name, bftest::ReadFileBytes(bftest::FixturePath(c.fixture)));
    items.push_back(Win("in/" + name));
  }
  EXPECT_EQ(Drop(items), 0);
  for (const auto& c : cases) EXPECT_TRUE(fs::is_regular_file(Posix(std::string("out/") + c.file))) << c.file;
  EXPECT_EQ(m_errorLogsShown, 0) << (LPCTSTR)Inside(m_dlg).m_job.m_context.log.GetText();
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandLineTest, ArchiveThatWouldOverwriteAFileInsideTheFolderIsRefused) {
  Put("box/box.zip", "an older archive, kept");
  Put("box/x.txt", "x");
  Put("other/y.txt", "y");
  m_settings.m_strDragAndDropMakeFolderCompress = (Win("box") + "\\").c_str();
  EXPECT_EQ(Drop({Win("box"), Win("other")}), 1) << "a folder left uncompressed is a failure";
  EXPECT_EQ(Messages(), std::vector<std::string>{kOutputIsSource});
  EXPECT_EQ(bftest::ReadFileBytes(Posix("box/box.zip")), "an older archive, kept");
  EXPECT_EQ(ZipEntryNames(Posix("box/other.zip")), (std::vector<std::string>{"other/", "other/y.txt"}))
      << "the next folder is still compressed";
}

// Cancel at a same-name question stops the extraction of the archives after it,
// as the extract command does; the folders are still compressed. The file left
// unwritten makes the run end with 1, as a question nobody answers does.
TEST_F(CommandLineTest, CancelAtASameNameQuestionStopsTheRemainingArchives) {
  m_settings.m_bDragAndDropAutoFolder = FALSE;
  Put("in/a.zip", StoredZip({{"x.txt", "new"}, {"y.txt", "new"}}));
  Put("in/b.zip", StoredZip({{"z.txt", "zulu"}, {"w.txt", "whiskey"}}));
  Put("out/x.txt", "old");
  Put("box/k.txt", "k");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_CANCEL_BATCH);  // the same-name question's cancel
  EXPECT_EQ(Drop({Win("in/a.zip"), Win("in/b.zip"), Win("box")}), 1);
  EXPECT_EQ(std::string((LPCTSTR)Inside(m_dlg).m_job.m_context.log.GetText()), "[同名ﾌｧｲﾙのため中止]->x.txt\r\n");
  EXPECT_EQ(TreeOf(Posix("out")), std::set<std::string>{"x.txt"});
  EXPECT_EQ(bftest::ReadFileBytes(Posix("out/x.txt")), "old");
  EXPECT_TRUE(fs::exists(Posix("outc/box.zip")));
}

// A folder whose archive would replace a file nobody agreed to replace makes
// nothing, and that is no success: the run says so and ends with 1.
TEST_F(CommandLineTest, AnArchiveNameAlreadyTakenIsLoggedAndFails) {
  Put("outc/box.zip", "an older archive, kept");
  Put("box/k.txt", "k");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_SKIP);
  EXPECT_EQ(Drop({Win("box")}), 1);
  EXPECT_EQ(std::string((LPCTSTR)Inside(m_dlg).m_job.m_context.log.GetText()), "[同名ﾌｧｲﾙのため未作成]->box.zip\r\n");
  EXPECT_EQ(bftest::ReadFileBytes(Posix("outc/box.zip")), "an older archive, kept");
  EXPECT_EQ(m_errorLogsShown, 1);
}

// The first phase acts only in mode 1; in mode 2 the dropped items are the
// filer's to open once it has started. Either way the last run's error log goes.
TEST_F(CommandLineTest, FirstPhaseLeavesTheArgumentsAloneInModeTwo) {
  Put("in/arc.zip", kTwoFiles);
  std::string program = Win("BrineFarrow"), archive = Win("in/arc.zip");
  char* argv[] = {&program[0], &archive[0], nullptr};
  const int oldArgc = __argc;
  char** const oldArgv = __argv;
  __argc = 2;
  __argv = argv;
  m_settings.m_nDragAndDropMode = 2;
  Inside(m_dlg).m_job.m_context.log.Add("[an earlier run]\r\n");
  m_dlg.ProcessCommandLine(1);
  __argc = oldArgc;
  __argv = oldArgv;
  EXPECT_FALSE(fs::exists(Posix("out")));
  EXPECT_TRUE(Inside(m_dlg).m_job.m_context.log.IsEmpty());
  EXPECT_TRUE(Inside(m_dlg).m_job.m_context.log.GetText().IsEmpty());
}

// An output folder that cannot be made (a file lies where one of its folders
// would be) ends the whole drop with -1, before anything is written there.
TEST_F(CommandLineTest, OutputFolderThatCannotBeMadeEndsWithMinusOne) {
  struct Case {
    const char* label;
    bool extractTo;  // the extraction's destination is the unusable one, else the compression's
  } cases[] = {{"extraction", true}, {"compression", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bftest::TempDir dir;
    const std::string blocked = bftest::WinPathOf(dir.PosixPath("file")) + "\\sub\\";
    bftest::WriteFileBytes(dir.PosixPath("file"), "a file, not a folder");
    bftest::WriteFileBytes(dir.PosixPath("in/arc.zip"), kTwoFiles);
    bftest::WriteFileBytes(dir.PosixPath("box/x.txt"), "x");
    (c.extractTo ? m_settings.m_strDragAndDropMakeFolder : m_settings.m_strDragAndDropMakeFolderCompress) =
        blocked.c_str();
    const size_t nAskedBefore = Messages().size();
    EXPECT_EQ(Drop({bftest::WinPathOf(dir.PosixPath("in/arc.zip")), bftest::WinPathOf(dir.PosixPath("box"))}), -1);
    const std::vector<std::string> texts = Messages();
    ASSERT_EQ(texts.size(), nAskedBefore + 1);
    EXPECT_EQ(texts.back(), kFolderFailed);
    EXPECT_FALSE(fs::exists(dir.PosixPath("box.zip")));
    if (c.extractTo) {
      EXPECT_FALSE(fs::exists(Posix("outc"))) << "nothing compressed after the failure";
    }
    m_settings.m_strDragAndDropMakeFolder = (Win("out") + "\\").c_str();
    m_settings.m_strDragAndDropMakeFolderCompress = (Win("outc") + "\\").c_str();
  }
}

// Every GCA fixture (normal, solid, the three head forms, self-extracting, enciphered
// with a password or a key file) comes out byte for byte, the credential through the
// dialog.
TEST_F(CommandLineTest, GcaArchivesOfEveryFormAreExtractedByteForByte) {
  const std::vector<gcatest::Fixture> set = gcatest::FixtureSet();
  std::vector<std::string> items;
  for (const gcatest::Fixture& f : set) {
    if (f.file == "bad-crc.gca") continue;
    Put("in/" + f.file, bftest::ReadFileBytes(bftest::FixturePath("gca/" + f.file)));
    items.push_back(Win("in/" + f.file));
    gcatest::ScriptCredential(m_script, f);
  }
  m_script.CancelUnscriptedDialogs();
  EXPECT_EQ(Drop(items), 0);
  for (const gcatest::Fixture& f : set) {
    if (f.file == "bad-crc.gca") continue;
    // Several top items: each archive into a folder of its name.
    const std::string folder = "out/" + fs::path(f.file).stem().string() + "/";
    for (const gcatest::Entry& e : f.entries) {
      if (e.bFolder) continue;
      std::string name = bfwin::NameFromArchive(e.name, false);
      for (char& c : name)
        if (c == '\\') c = '/';
      EXPECT_TRUE(bftest::ReadFileBytes(Posix(folder + name)) == std::string(e.data.begin(), e.data.end()))
          << f.file << ": " << name;
    }
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(m_errorLogsShown, 0);
}

}  // namespace

// With nothing on PATH that opens folders, the message after an extraction
// says which folder stayed closed and why.
TEST_F(CommandLineTest, FolderThatCannotBeOpenedIsNamedWithTheReason) {
  Put("in/arc.zip", kTwoFiles);
  Put("bin/placeholder", "");
  m_settings.m_bDragAndDropAfterOpen = TRUE;
  const char* path = getenv("PATH");
  const std::string savedPath = path ? path : "";
  setenv("PATH", Posix("bin").c_str(), 1);
  const int result = Drop({Win("in/arc.zip")});
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(result, 0);
  const std::vector<std::string> texts = Messages();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "フォルダを開けません。\r\n" + Win("out") + "\\arc\\\r\n\r\n"
                      "フォルダを開くプログラム (xdg-open) が見つかりません。");
}

// A dropped archive that writes nothing (cut before its first entry, or its password
// cancelled) leaves no folder behind, so no folder is opened afterwards and no
// message says one was not found; the log tells what happened.
TEST_F(CommandLineTest, AnArchiveThatWroteNothingOpensNoFolder) {
  Put("in/placeholder", "");
  std::filesystem::copy_file(bftest::FixturePath("rar") + "/rar_encrypted_data.rar", Posix("in/sealed.rar"));
  std::filesystem::copy_file(bftest::FixturePath("rar") + "/rar_subblock_cut.rar", Posix("in/cut.rar"));
  Put("bin/placeholder", "");
  m_settings.m_bDragAndDropAfterOpen = TRUE;
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_PASSWORD), IDCANCEL, bftest::Repeat::Always);
  const char* path = getenv("PATH");
  const std::string savedPath = path ? path : "";
  setenv("PATH", Posix("bin").c_str(), 1);
  const int result = Drop({Win("in/sealed.rar"), Win("in/cut.rar")});
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m_errorLogsShown, 1);
  EXPECT_FALSE(std::filesystem::exists(Posix("out/sealed")));
  EXPECT_FALSE(std::filesystem::exists(Posix("out/cut")));
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
}
