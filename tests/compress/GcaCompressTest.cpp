// The GCA writer against a recording stand-in for the outside archiver on PATH: the
// argument vector of each source kind and mode, the credential, the folder the child
// runs in, and a failing or missing program reported, never taken for success.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "WriterCall.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "gca/GcaCompress.h"
#include "../../res/resource.h"

namespace {

namespace fs = std::filesystem;

// Writes its folder, then each argument on a line, then "--", and ends with $EXIT;
// a line on its standard input is written down too, which the null device never gives.
const char kRecorder[] =
    "#!/bin/sh\n"
    "pwd >> \"$RECORD\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD\"; done\n"
    "echo -- >> \"$RECORD\"\n"
    "read line && echo stdin-was-not-empty >> \"$RECORD\"\n"
    "exit ${EXIT:-0}\n";

using ArgRun = std::vector<std::string>;

// Each test builds a fresh temporary folder: bin holds the recorder as gcac, placed first on PATH;
// cur holds doc.txt and an empty folder; out is empty; key.bin is a key file. The settings point
// the writer at cur and out in Windows form. The program path is left empty, and the expected runs
// show the child found through PATH.
class GcaCompressTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(m_dir.PosixPath("bin"));
    fs::create_directories(m_dir.PosixPath("cur/folder"));
    fs::create_directories(m_dir.PosixPath("out"));
    bftest::WriteFileBytes(m_dir.PosixPath("cur/doc.txt"), "d");
    bftest::WriteFileBytes(m_dir.PosixPath("key.bin"), "key");
    bftest::WriteFileBytes(m_dir.PosixPath("bin/gcac"), kRecorder);
    // owner_all gives the script its execute bit; without it the recorder could not be started as
    // a program.
    fs::permissions(m_dir.PosixPath("bin/gcac"), fs::perms::owner_all);
    // getenv returns null when PATH is unset; keeping "" then still gives TearDown a value to put
    // back.
    m_oldPath = getenv("PATH") ? getenv("PATH") : "";
    // Prepending bin makes the recorder shadow any other gcac further along PATH.
    setenv("PATH", (m_dir.PosixPath("bin") + ":" + m_oldPath).c_str(), 1);
    setenv("RECORD", m_dir.PosixPath("record").c_str(), 1);
    // An EXIT left over from another test would make the recorder fail; unset, it exits 0 through
    // ${EXIT:-0}.
    unsetenv("EXIT");
    m_settings.m_strGcacPath = "";
    m_settings.m_nGcaMode = 2;
    m_settings.m_bGcaOptimize = 1;
    m_settings.m_bGcaHeader = 1;
    m_settings.m_bGcaPassword = 0;
    m_settings.m_strSettingSelectedFolder = (Win("cur") + "\\").c_str();
    m_settings.output.strFolder = (Win("out") + "\\").c_str();
    m_settings.output.strName = "doc.txt";
  }
  void TearDown() override {
    setenv("PATH", m_oldPath.c_str(), 1);
    unsetenv("RECORD");
    unsetenv("EXIT");
  }
  std::string Win(const std::string& rel) { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  std::string P(const std::string& rel) { return m_dir.PosixPath(rel); }
  // Each run: the folder it ran in, then its arguments.
  std::vector<ArgRun> Runs() {
    // Starts with one open run so the lines before the first "--" have a place. Every "--" opens
    // another, so the element opened after the last marker is dropped at the end. For
    // "cur\na\n--\n" this gives [[cur, a], []] and then [[cur, a]]; with no record file the single
    // open run is dropped and the result is empty.
    std::vector<ArgRun> runs(1);
    const std::string text = fs::exists(P("record")) ? bftest::ReadFileBytes(P("record")) : "";
    size_t at = 0;
    // Only lines ended by a newline are taken; text after the last newline is ignored.
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
      const std::string line = text.substr(at, nl - at);
      if (line == "--")
        runs.emplace_back();
      else
        runs.back().push_back(line);
    }
    runs.pop_back();
    return runs;
  }
  // A new writer for each call, so nothing carries over from an earlier call on the same fixture.
  void EachFile(std::vector<CString> names) {
    CGcaCompress writer;
    bftest::Writing(writer).CompressEachFile(&m_settings, names.data(), static_cast<int>(names.size()));
  }

  bftest::TempDir m_dir;
  bftest::JobSettings m_settings;
  std::string m_oldPath;
};

// All four calls append to one record file, so their five runs are compared in call order. The
// expected vectors tie the flags to the settings: "-v" goes with m_bGcaOptimize and "-h" with
// m_bGcaHeader.
TEST_F(GcaCompressTest, EachSourceKindAndModeGivesItsArgumentVector) {
  bftest::Script script;
  // Mode 2 with both flags on gives "a -v -h", and the archive is named after the file, inside
  // out.
  EachFile({"doc.txt"});
  m_settings.m_nGcaMode = 1;
  m_settings.m_bGcaOptimize = 0;
  {
    CGcaCompress writer;
    CString names[] = {"doc.txt"};
    // With source kind 2 the single run archives the folder cur itself with "n -h", still naming
    // the archive after doc.txt.
    bftest::Writing(writer).CompressAll(&m_settings, names, 1, 2);
  }
  m_settings.m_nGcaMode = 3;
  m_settings.m_bGcaHeader = 0;
  {
    CGcaCompress writer;
    CString names[] = {"doc.txt", "folder"};
    // Source kind 3 with two names gives one run per name, each archive named after its item; with
    // the header flag off there is no "-h".
    bftest::Writing(writer).CompressAll(&m_settings, names, 2, 3);
  }
  m_settings.m_nGcaMode = 0;
  {
    CGcaCompress writer;
    CString names[] = {"folder"};
    // Mode 0 gives no command letter, and the target is out/folder with no .gca.
    bftest::Writing(writer).CompressEachFolder(&m_settings, names, 1);
  }
  // Each run starts with the POSIX folder the child ran in, cur every time, and its paths are
  // POSIX although the settings held Windows ones.
  EXPECT_EQ(Runs(), (std::vector<ArgRun>{
                        {P("cur"), "a", "-v", "-h", P("out/doc.gca"), P("cur/doc.txt")},
                        {P("cur"), "n", "-h", P("out/doc.gca"), P("cur")},
                        {P("cur"), "s", P("out/doc.gca"), P("cur/doc.txt")},
                        {P("cur"), "s", P("out/folder.gca"), P("cur/folder")},
                        {P("cur"), P("out/folder"), P("cur/folder")},
                    }));
  EXPECT_TRUE(script.MessageBoxes().empty());
}

TEST_F(GcaCompressTest, CredentialIsAskedOnceAndPassedAsItsOwnArguments) {
  m_settings.m_bGcaPassword = 1;
  const std::string key = Win("key.bin");
  bftest::Script script;
  // The text holds a space, a quote and a semicolon; the expected runs show it arriving as one
  // argument after "-p", unchanged. This one answer serves both items of the next call.
  script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [](HWND d) {
    bftest::SetText(d, IDC_GCA_PASSWORD, "pass word\"; rm -rf x");
    bftest::Click(d, IDOK);
  });
  // The second dialog is answered with an empty password. That is refused with the message
  // answered at 139, and the dialog opens a third time.
  script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [](HWND d) { bftest::Click(d, IDOK); });
  script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [key](HWND d) {
    bftest::Click(d, IDC_GCA_KEYFILE_MODE);
    bftest::SetText(d, IDC_GCA_KEYFILE, key.c_str());
    bftest::Click(d, IDOK);
  });
  script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  // Two items give two runs but only one dialog: the credential is asked once per call.
  EachFile({"doc.txt", "folder"});
  // The empty password is refused and the dialog comes again.
  EachFile({"doc.txt"});
  // The key-file run passes "-k" and the key's POSIX path, though the dialog was given the Windows
  // path.
  EXPECT_EQ(Runs(), (std::vector<ArgRun>{
                        {P("cur"), "a", "-v", "-h", "-p", "pass word\"; rm -rf x", P("out/doc.gca"), P("cur/doc.txt")},
                        {P("cur"), "a", "-v", "-h", "-p", "pass word\"; rm -rf x", P("out/folder.gca"), P("cur/folder")},
                        {P("cur"), "a", "-v", "-h", "-k", P("key.bin"), P("out/doc.gca"), P("cur/doc.txt")},
                    }));
  ASSERT_EQ(script.MessageBoxes().size(), 1u);
  EXPECT_EQ(script.MessageBoxes()[0].text, "パスワードが入力されていません。");
}

TEST_F(GcaCompressTest, FailuresAreReportedAndCancelRunsNothing) {
  bftest::Script script;
  script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  // The recorder exits with 7 for every run from here on, until the variable is removed.
  setenv("EXIT", "7", 1);
  EachFile({"doc.txt", "folder"});
  // Two items were given, yet only the first ran.
  EXPECT_EQ(Runs().size(), 1u) << "the run stops at the first failure";
  ASSERT_EQ(script.MessageBoxes().size(), 1u);
  // The message carries the child's exit code, 7.
  EXPECT_EQ(script.MessageBoxes()[0].text, "GCA書庫の作成に失敗しました。(終了コード 7)\r\n処理を中断します。");

  // The record is removed so that Runs() shows only what the next calls do.
  fs::remove(P("record"));
  // This path names a file that does not exist in bin; nothing runs, and a second message box
  // appears, answered by the Repeat::Always rule.
  m_settings.m_strGcacPath = (Win("bin") + "\\missing").c_str();
  EachFile({"doc.txt"});
  EXPECT_TRUE(Runs().empty());
  EXPECT_EQ(script.MessageBoxes().size(), 2u);

  m_settings.m_strGcacPath = "";
  m_settings.m_bGcaPassword = 1;
  // Cancelling the password dialog stops the call before any child is started.
  script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [](HWND d) { bftest::Click(d, IDCANCEL); });
  EachFile({"doc.txt"});
  EXPECT_TRUE(Runs().empty());
}

}  // namespace
