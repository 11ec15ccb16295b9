// Archives made by `7zz a` come out of our 7z reader (which runs 7zz) byte for byte,
// whatever their names hold; a damaged or encrypted archive ends with the failure
// message and no result folder; nothing is written through a link planted in the
// destination, nor above it.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "sevenzip/Un7z.h"

namespace fs = std::filesystem;
using bftest::NeedTool;
using bftest::Quote;
using bftest::RunQuiet;

namespace {

class SevenZipReaderPeerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(NeedTool("7zz"));
    fs::create_directories(m_dir.PosixPath("src/dir one/-sub"));
    fs::create_directories(m_dir.PosixPath("src/空のフォルダ"));
    bftest::WriteFileBytes(m_dir.PosixPath("src/a b.txt"), "blank in the name\n");
    bftest::WriteFileBytes(m_dir.PosixPath("src/-dash.txt"), "a name like a switch\n");
    bftest::WriteFileBytes(m_dir.PosixPath("src/日本語の名前.txt"), "日本語\n");
    bftest::WriteFileBytes(m_dir.PosixPath("src/dir one/-sub/deep.bin"), std::string(100000, '\x5a') + "end");
    ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.PosixPath("src")) + " && 7zz a -bd ../made.7z . >/dev/null"), 0);
    fs::create_directories(m_dir.PosixPath("out"));
  }

  void Prepare(bftest::JobSettings& settings) {
    settings.m_bUnCompressAutoFolder = FALSE;
    settings.m_bUnitUnCompressAutoFolder = FALSE;
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.Posix()) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
  }

  std::string ExtractAll(const char* name) {
    bftest::JobSettings settings;
    Prepare(settings);
    CUn7z reader;
    reader.ExtractAll(bftest::WholeRequestFor(settings, name), m_job.m_context);
    return std::string(reader.GetResultFolder());
  }

  bftest::TempDir m_dir;
  CArchiveJob m_job;
  bftest::Script m_script;
};

TEST_F(SevenZipReaderPeerTest, ExtractsWhatWasPackedByteForByte) {
  EXPECT_EQ(ExtractAll("made.7z"), bftest::WinPathOf(m_dir.PosixPath("out")) + "\\");
  bftest::ExpectSameTree(bftest::FileTree(m_dir.PosixPath("src")), bftest::FileTree(m_dir.PosixPath("out")));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

TEST_F(SevenZipReaderPeerTest, ChosenEntriesWhoseNamesLookLikeSwitches) {
  bftest::JobSettings settings;
  Prepare(settings);
  CArchiveJob job;
  CUn7z reader;
  CString names[] = {"-dash.txt", "dir one\\-sub\\deep.bin"};
  reader.ExtractSelected(bftest::ChosenRequestFor(settings, names, 2, "made.7z", 2), m_job.m_context);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/-dash.txt")), "a name like a switch\n");
  EXPECT_TRUE(fs::exists(m_dir.PosixPath("out/dir one/-sub/deep.bin")));
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("out/a b.txt")));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

TEST_F(SevenZipReaderPeerTest, ChosenNamesAnArchiveReplacedSinceItsListingLacksAreLoggedAsDamage) {
  // made.7z was listed; another archive without -dash.txt took its place.
  ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.PosixPath("src")) + " && 7zz d -bd ../made.7z -- -dash.txt >/dev/null"), 0);
  bftest::JobSettings settings;
  Prepare(settings);
  CUn7z reader;
  CString names[] = {"-dash.txt", "a b.txt"};
  reader.ExtractSelected(bftest::ChosenRequestFor(settings, names, 2, "made.7z", 2), m_job.m_context);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/a b.txt")), "blank in the name\n");
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("out/-dash.txt")));
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[書庫破損]->-dash.txt\r\n");
  EXPECT_FALSE(m_job.m_context.log.IsEmpty());
}

TEST_F(SevenZipReaderPeerTest, DamagedAndEncryptedArchivesFailWithAMessage) {
  std::string bytes = bftest::ReadFileBytes(m_dir.PosixPath("made.7z"));
  bytes.resize(bytes.size() / 2);
  bftest::WriteFileBytes(m_dir.PosixPath("half.7z"), bytes);
  bftest::WriteFileBytes(m_dir.PosixPath("secret.txt"), "secret\n");
  ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.Posix()) + " && 7zz a -bd -pword locked.7z secret.txt >/dev/null"), 0);
  struct Case {
    const char* name;
    const char* message;
  } const cases[] = {
      // The listing already fails: nothing is run.
      {"half.7z", "フォルダ情報の参照に失敗しました。"},
      // Nobody answers the password question: the program gives up.
      {"locked.7z", "外部アーカイバがエラーで終了しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bftest::Script script;
    EXPECT_EQ(ExtractAll(c.name), "") << "no result folder is opened";
    ASSERT_EQ(script.MessageBoxes().size(), 1u);
    EXPECT_EQ(script.MessageBoxes()[0].text.rfind(c.message, 0), 0u) << script.MessageBoxes()[0].text;
  }
}

// A link standing in the output folder, planted before the run where an entry's
// folder or the automatic folder goes, is never written through: the entries below
// it are refused with their log line and left out of the program's run, and the
// others are written.
TEST_F(SevenZipReaderPeerTest, LinksPlantedInTheDestinationAreNeverWrittenThrough) {
  fs::create_directories(m_dir.PosixPath("elsewhere"));
  fs::create_directory_symlink(m_dir.PosixPath("elsewhere"), m_dir.PosixPath("out/dir one"));
  bftest::JobSettings settings;
  Prepare(settings);
  CUn7z reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, "made.7z"), m_job.m_context);
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("elsewhere")));
  const std::string log(m_job.m_context.log.GetText());
  for (const char* refused : {"dir one", "dir one\\-sub", "dir one\\-sub\\deep.bin"})
    EXPECT_NE(log.find(std::string("[不正なﾊﾟｽ]->") + refused + "\r\n"), std::string::npos) << refused;
  EXPECT_EQ(log.find("[不正なﾊﾟｽ]->a b.txt"), std::string::npos);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/a b.txt")), "blank in the name\n");

  bftest::JobSettings chosen;
  Prepare(chosen);
  CArchiveJob job;
  CUn7z selected;
  CString names[] = {"dir one\\-sub\\deep.bin"};
  selected.ExtractSelected(bftest::ChosenRequestFor(chosen, names, 1, "made.7z", 2), job.m_context);
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("elsewhere")));
  EXPECT_EQ(std::string(job.m_context.log.GetText()), "[不正なﾊﾟｽ]->dir one\\-sub\\deep.bin\r\n");
  EXPECT_EQ(std::string(selected.GetResultFolder()), "");

  // The automatic folder's place.
  fs::create_directories(m_dir.PosixPath("out2"));
  fs::create_directory_symlink(m_dir.PosixPath("elsewhere"), m_dir.PosixPath("out2/made"));
  bftest::JobSettings automatic;
  Prepare(automatic);
  automatic.m_bUnCompressAutoFolder = TRUE;
  automatic.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out2")) + "\\").c_str();
  CUn7z folder;
  folder.ExtractAll(bftest::WholeRequestFor(automatic, "made.7z"), m_job.m_context);
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("elsewhere")));
  EXPECT_NE(std::string(m_job.m_context.log.GetText()).find("[不正なﾊﾟｽ]->a b.txt\r\n"), std::string::npos);
  EXPECT_EQ(std::string(folder.GetResultFolder()), "");
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A link planted in the destination while the program runs, after the run looked at
// the destination, is not written through either: the program writes into the run's
// private work folder, and each entry comes into the destination through the run's
// checks.
TEST_F(SevenZipReaderPeerTest, ALinkPlantedWhileTheProgramRunsIsNeverWrittenThrough) {
  fs::create_directories(m_dir.PosixPath("elsewhere"));
  const std::string standIn = m_dir.PosixPath("planting-7zz");
  bftest::WriteFileBytes(standIn, "#!/bin/sh\nif [ \"$1\" = x ]; then ln -s " + Quote(m_dir.PosixPath("elsewhere")) +
                                      " " + Quote(m_dir.PosixPath("out/dir one")) + "; fi\nexec 7zz \"$@\"\n");
  fs::permissions(standIn, fs::perms::owner_all);
  bftest::JobSettings settings;
  Prepare(settings);
  settings.m_str7zPath = bftest::WinPathOf(standIn).c_str();
  CUn7z reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, "made.7z"), m_job.m_context);
  ASSERT_TRUE(fs::is_symlink(m_dir.PosixPath("out/dir one"))) << "the stand-in planted its link";
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("elsewhere")));
  const std::string log(m_job.m_context.log.GetText());
  for (const char* refused : {"dir one", "dir one\\-sub", "dir one\\-sub\\deep.bin"})
    EXPECT_NE(log.find(std::string("[不正なﾊﾟｽ]->") + refused + "\r\n"), std::string::npos) << refused;
  EXPECT_FALSE(m_job.m_context.log.IsEmpty());
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/a b.txt")), "blank in the name\n");
  // Nothing of the run's work folder is left behind.
  std::set<std::string> left;
  for (const auto& item : fs::directory_iterator(m_dir.PosixPath("out"))) left.insert(item.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"-dash.txt", "a b.txt", "dir one", "日本語の名前.txt", "空のフォルダ"}));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A link the archive holds is not made: 7zz would make it as a link, which could
// lead later entries out of the destination.
TEST_F(SevenZipReaderPeerTest, LinksTheArchiveHoldsAreNotMade) {
  fs::create_directories(m_dir.PosixPath("links"));
  bftest::WriteFileBytes(m_dir.PosixPath("links/f.txt"), "file\n");
  fs::create_symlink("/etc", m_dir.PosixPath("links/lnk"));
  ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.PosixPath("links")) + " && 7zz a -snl -bd ../links.7z . >/dev/null"), 0);
  bftest::JobSettings settings;
  Prepare(settings);
  CUn7z reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, "links.7z"), m_job.m_context);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/f.txt")), "file\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir.PosixPath("out/lnk"))));
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[ﾘﾝｸ未作成]->lnk\r\n");
  EXPECT_FALSE(m_job.m_context.log.IsEmpty());
}

// The automatic folder's name is a name of one level: "...7z" would make it "..".
TEST_F(SevenZipReaderPeerTest, AnArchiveWhoseNameGivesNoFolderNameIsRefused) {
  fs::copy_file(m_dir.PosixPath("made.7z"), m_dir.PosixPath("...7z"));
  bftest::JobSettings settings;
  Prepare(settings);
  settings.m_bUnCompressAutoFolder = TRUE;
  CUn7z reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, "...7z"), m_job.m_context);
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[不正なﾊﾟｽ]->...7z\r\n");
  EXPECT_EQ(std::string(reader.GetResultFolder()), "");
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("out")));
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("a b.txt")));
}

TEST_F(SevenZipReaderPeerTest, NoProgramMeansTheMissingArchiverMessage) {
  bftest::JobSettings settings;
  Prepare(settings);
  settings.m_str7zPath = bftest::WinPathOf(m_dir.PosixPath("no-such-7zz")).c_str();
  CUn7z reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, "made.7z"), m_job.m_context);
  ASSERT_EQ(m_script.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_script.MessageBoxes()[0].text, "外部アーカイバが見つかりません。\r\n処理を中断します。");
  EXPECT_EQ(std::string(reader.GetResultFolder()), "");
}

}  // namespace
