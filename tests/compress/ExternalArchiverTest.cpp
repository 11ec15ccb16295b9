// The outside archivers: found where configured or on PATH, refused with the
// writer's message when missing, and started with exactly the arguments given,
// none of which a shell ever sees.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppSettings.h"
#include "ExternalArchiver.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace {

namespace fs = std::filesystem;

// A stand-in archiver that writes its folder and each argument on a line of
// its own, then says "listed" and ends with exit code 3.
const char kRecorder[] =
    "#!/bin/sh\n"
    "pwd > \"$RECORD\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD\"; done\n"
    "echo listed\n"
    "exit 3\n";

// Each test gets a temporary folder holding the recorder as bin/7zz and a "work dir" whose name
// has a space, with RECORD naming the file the recorder writes.
class ExternalArchiverTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Every message box is answered OK, so CheckProgram's refusals never wait on the user; the
    // tests count the boxes afterwards.
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    fs::create_directories(m_dir.PosixPath("bin"));
    fs::create_directories(m_dir.PosixPath("work dir"));
    bftest::WriteFileBytes(m_dir.PosixPath("bin/7zz"), kRecorder);
    // Without execute permission the recorder could not start and Run would give -1.
    fs::permissions(m_dir.PosixPath("bin/7zz"), fs::perms::owner_all);
    // The recorder takes $RECORD from the environment the child inherits.
    setenv("RECORD", m_dir.PosixPath("record").c_str(), 1);
  }
  // Unset so that RECORD does not leak into later tests.
  void TearDown() override { unsetenv("RECORD"); }

  CString Program() { return bftest::WinPathOf(m_dir.PosixPath("bin/7zz")).c_str(); }

  bftest::TempDir m_dir;
  bftest::Script m_script;
};

TEST_F(ExternalArchiverTest, ArgumentsArriveExactlyAsGivenAndNoShellRunsThem) {
  // Each entry would be split, expanded or run by a shell: spaces, ';', $() and backticks, an
  // inner quote, a trailing backslash, non-ASCII text, and an empty string that must still arrive
  // as its own empty line.
  const char* const kArgs[] = {"a", "-mx=9", "name with spaces.7z", "semi;colon", "$(touch pwned)", "`touch pwned`",
                               "quote\"inside", "back\\slash\\", "日本語 ﾌｧｲﾙ.txt", ""};
  CStringArray args;
  for (const char* a : kArgs) args.Add(a);
  const CString strFolder = bftest::WinPathOf(m_dir.PosixPath("work dir")).c_str();
  EXPECT_EQ(CExternalArchiver::Run(Program(), args, strFolder), 3);

  // The first recorded line is pwd, which shows the Windows-form folder was turned into its POSIX
  // path and the child ran there.
  std::string expected = m_dir.PosixPath("work dir") + "\n";
  for (const char* a : kArgs) expected += std::string(a) + "\n";
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("record")), expected);
  // No "pwned" file means no command substitution ran in the working folder.
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("work dir/pwned")));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

TEST_F(ExternalArchiverTest, OutputIsCollectedWhenAsked) {
  CStringArray args;
  args.Add("l");
  CString strOutput;
  // With NULL as the folder, the child's standard output is gathered into strOutput.
  EXPECT_EQ(CExternalArchiver::RunForOutput(Program(), args, NULL, strOutput), 3);
  EXPECT_EQ(std::string(strOutput), "listed\n");
}

TEST_F(ExternalArchiverTest, MissingProgramIsRefusedWithTheWritersMessage) {
  const CString strMissing = bftest::WinPathOf(m_dir.PosixPath("bin/rar")).c_str();
  EXPECT_FALSE(CExternalArchiver::CheckProgram(strMissing));
  EXPECT_FALSE(CExternalArchiver::CheckProgram(""));
  EXPECT_TRUE(CExternalArchiver::CheckProgram(Program()));
  // Two boxes, one for the missing path and one for the empty name; the found program raises none.
  ASSERT_EQ(m_script.MessageBoxes().size(), 2u);
  EXPECT_EQ(m_script.MessageBoxes()[0].text, "外部アーカイバが見つかりません。\r\n処理を中断します。");
  CStringArray args;
  EXPECT_EQ(CExternalArchiver::Run(strMissing, args), -1) << "a program that cannot start gives no exit code";
}

TEST_F(ExternalArchiverTest, ConfiguredPathComesFirstThenPath) {
  CAppSettings settings;
  const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  // A relative entry comes first, and the 7zz found is still the one under the absolute bin entry.
  setenv("PATH", ("relative/bin:" + m_dir.PosixPath("bin")).c_str(), 1);
  settings.m_str7zPath = "";
  EXPECT_EQ(std::string(CExternalArchiver::FindProgram(&settings, CExternalArchiver::k7z)), std::string(Program()));
  // Nothing named for gca is on PATH, so the result is empty.
  EXPECT_TRUE(CExternalArchiver::FindProgram(&settings, CExternalArchiver::kGca).IsEmpty());
  settings.m_strRarPath = "C:\\opt\\rar\\rar";
  // A configured path is returned as given, even though no such file exists.
  EXPECT_EQ(std::string(CExternalArchiver::FindProgram(&settings, CExternalArchiver::kRar)), "C:\\opt\\rar\\rar");
  setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(ExternalArchiverTest, PathsAreHandedOverInTheSystemsOwnForm) {
  const std::string posix = m_dir.PosixPath("work dir/a b.7z");
  // Round trip: "work dir/a b.7z" in Windows form comes back as the same POSIX path.
  EXPECT_EQ(std::string(CExternalArchiver::PathArgument(bftest::WinPathOf(posix).c_str())), posix);
}

}  // namespace
