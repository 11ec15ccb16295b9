// Archives made by `7zz a` come out of our 7z reader (which runs 7zz) byte for byte,
// whatever their names hold; a damaged archive ends with the failure message and no
// result folder; an encrypted one asks for its password, which 7zz gets on its input,
// never on its command line; a file already there meets the same-name question;
// nothing is written through a link planted in the destination or held in the
// archive, nor above the destination.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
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

  // A whole-archive run of made.7z with a shell script in 7zz's place (which runs 7zz
  // itself as it likes), into outFolder (a POSIX path; the fixture's "out" when
  // empty), logging into job: the result folder.
  std::string ExtractWithStandIn(const std::string& script, CArchiveJob& job, const std::string& outFolder = "") {
    const std::string standIn = m_dir.PosixPath("stand-in-7zz");
    bftest::WriteFileBytes(standIn, "#!/bin/sh\n" + script);
    fs::permissions(standIn, fs::perms::owner_all);
    bftest::JobSettings settings;
    Prepare(settings);
    if (!outFolder.empty()) settings.output.strFolder = (bftest::WinPathOf(outFolder) + "\\").c_str();
    settings.m_str7zPath = bftest::WinPathOf(standIn).c_str();
    CUn7z reader;
    reader.ExtractAll(bftest::WholeRequestFor(settings, "made.7z"), job.m_context);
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

TEST_F(SevenZipReaderPeerTest, SelectedEntriesWhoseNamesLookLikeSwitches) {
  bftest::JobSettings settings;
  Prepare(settings);
  CArchiveJob job;
  CUn7z reader;
  CString names[] = {"-dash.txt", "dir one\\-sub\\deep.bin"};
  reader.ExtractSelected(bftest::SelectedRequestFor(settings, names, 2, "made.7z", 2), m_job.m_context);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/-dash.txt")), "a name like a switch\n");
  EXPECT_TRUE(fs::exists(m_dir.PosixPath("out/dir one/-sub/deep.bin")));
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("out/a b.txt")));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A chosen folder brings what lies in it, never what lies in a folder beside it whose
// name begins with the chosen one's.
TEST_F(SevenZipReaderPeerTest, ASelectedFolderTakesNothingOfASiblingSharingItsNamesStart) {
  fs::create_directories(m_dir.PosixPath("pair/a"));
  fs::create_directories(m_dir.PosixPath("pair/ab"));
  bftest::WriteFileBytes(m_dir.PosixPath("pair/a/x.txt"), "in a\n");
  bftest::WriteFileBytes(m_dir.PosixPath("pair/ab/y.txt"), "in ab\n");
  bftest::WriteFileBytes(m_dir.PosixPath("pair/a.txt"), "beside a\n");
  ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.PosixPath("pair")) + " && 7zz a -bd ../pair.7z a ab a.txt >/dev/null"), 0);
  const struct {
    const char* chosen;
    std::map<std::string, std::string> written;
  } cases[] = {
      {"a", {{"a/", ""}, {"a/x.txt", "in a\n"}}},
      {"ab", {{"ab/", ""}, {"ab/y.txt", "in ab\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    bftest::TempDir out;
    bftest::JobSettings settings;
    Prepare(settings);
    settings.m_bUnitUnCompressNotFolder = FALSE;
    settings.output.strFolder = (bftest::WinPathOf(out.Posix()) + "\\").c_str();
    CArchiveJob job;
    CUn7z reader;
    CString names[] = {c.chosen};
    reader.ExtractSelected(bftest::SelectedRequestFor(settings, names, 1, "pair.7z", 2), job.m_context);
    EXPECT_EQ(std::string(job.m_context.log.GetText()), "");
    EXPECT_EQ(bftest::FileTree(out.Posix()), c.written);
  }
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

TEST_F(SevenZipReaderPeerTest, SelectedNamesAnArchiveReplacedSinceItsListingLacksAreLoggedAsDamage) {
  // made.7z was listed; another archive without -dash.txt took its place.
  ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.PosixPath("src")) + " && 7zz d -bd ../made.7z -- -dash.txt >/dev/null"), 0);
  bftest::JobSettings settings;
  Prepare(settings);
  CUn7z reader;
  CString names[] = {"-dash.txt", "a b.txt"};
  reader.ExtractSelected(bftest::SelectedRequestFor(settings, names, 2, "made.7z", 2), m_job.m_context);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/a b.txt")), "blank in the name\n");
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("out/-dash.txt")));
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[書庫破損]->-dash.txt\r\n");
  EXPECT_FALSE(m_job.m_context.log.IsEmpty());
}

TEST_F(SevenZipReaderPeerTest, DamagedArchivesFailWithAMessage) {
  std::string bytes = bftest::ReadFileBytes(m_dir.PosixPath("made.7z"));
  bytes.resize(bytes.size() / 2);
  bftest::WriteFileBytes(m_dir.PosixPath("half.7z"), bytes);
  bftest::Script script;
  EXPECT_EQ(ExtractAll("half.7z"), "") << "no result folder is opened";
  ASSERT_EQ(script.MessageBoxes().size(), 1u);
  EXPECT_EQ(script.MessageBoxes()[0].text.rfind("フォルダ情報の参照に失敗しました。", 0), 0u)
      << script.MessageBoxes()[0].text;
}

// ---------------------------------------------------------------------------
// Encrypted archives.

class SevenZipPasswordPeerTest : public SevenZipReaderPeerTest {
protected:
  // locked.7z: secret.txt under the password, its headers encrypted where bHeaders;
  // with plain.txt beside it, unencrypted, where bMixed (headers plain).
  void MakeLocked(const std::string& password, bool bHeaders, bool bMixed = false) {
    bftest::WriteFileBytes(m_dir.PosixPath("secret.txt"), "secret\n");
    bftest::WriteFileBytes(m_dir.PosixPath("plain.txt"), "plain\n");
    fs::remove(m_dir.PosixPath("locked.7z"));
    const std::string cd = "cd " + Quote(m_dir.Posix()) + " && ";
    ASSERT_EQ(RunQuiet(cd + "7zz a -bd " + Quote("-p" + password) + (bHeaders ? " -mhe=on" : " -mhe=off") +
                       " locked.7z secret.txt >/dev/null"),
              0);
    if (bMixed) { ASSERT_EQ(RunQuiet(cd + "7zz a -bd locked.7z plain.txt >/dev/null"), 0); }
  }

  // Each answer goes to one password prompt, in order, and the prompts' texts are
  // kept; prompts beyond them are cancelled.
  void AnswerPasswords(bftest::Script& script, const std::vector<std::string>& answers) {
    script.CancelUnscriptedDialogs();
    for (const std::string& answer : answers)
      script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [this, answer](HWND dlg) {
        m_prompts.push_back(bftest::GetText(dlg, IDC_PASSWORD_PROMPT));
        bftest::SetText(dlg, IDC_PASSWORD, answer.c_str());
        bftest::Click(dlg, IDOK);
      });
  }

  // The run goes through a stand-in that writes down each command line it is given
  // before it runs 7zz.
  std::string ExtractAllRecorded(const char* name) {
    const std::string standIn = m_dir.PosixPath("recording-7zz");
    bftest::WriteFileBytes(standIn, "#!/bin/sh\nprintf '%s\\n' \"$*\" >>" + Quote(m_dir.PosixPath("command-lines")) +
                                        "\nexec 7zz \"$@\"\n");
    fs::permissions(standIn, fs::perms::owner_all);
    bftest::JobSettings settings;
    Prepare(settings);
    settings.m_str7zPath = bftest::WinPathOf(standIn).c_str();
    CUn7z reader;
    reader.ExtractAll(bftest::WholeRequestFor(settings, name), m_job.m_context);
    return std::string(reader.GetResultFolder());
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : m_script.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  std::vector<std::string> m_prompts;
};

// The password typed opens the data, and the headers where they are encrypted too;
// it is asked once, naming the archive, and goes to 7zz on its input alone.
TEST_F(SevenZipPasswordPeerTest, EncryptedArchivesAreReadWithThePasswordTyped) {
  const struct {
    const char* password;
    bool bHeaders;
  } cases[] = {{"word", false}, {"word", true}, {"日本語の合言葉", true}, {" spaced out ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password) + (c.bHeaders ? " headers" : " data"));
    MakeLocked(c.password, c.bHeaders);
    fs::remove_all(m_dir.PosixPath("out"));
    fs::create_directories(m_dir.PosixPath("out"));
    fs::remove(m_dir.PosixPath("command-lines"));
    m_prompts.clear();
    m_job.m_context.log.Clear();
    AnswerPasswords(m_script, {c.password});
    EXPECT_EQ(ExtractAllRecorded("locked.7z"), bftest::WinPathOf(m_dir.PosixPath("out")) + "\\");
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/secret.txt")), "secret\n");
    EXPECT_EQ(m_prompts, std::vector<std::string>{"ﾊﾟｽﾜｰﾄﾞを入力してください\r\n->locked.7z"});
    EXPECT_EQ(m_script.Pending(), 0u);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "");
    const std::string commandLines = bftest::ReadFileBytes(m_dir.PosixPath("command-lines"));
    EXPECT_NE(commandLines.find("\nx -bd "), std::string::npos) << commandLines;
    EXPECT_EQ(commandLines.find(c.password), std::string::npos) << commandLines;
    EXPECT_EQ(commandLines.find("-p"), std::string::npos) << commandLines;
  }
}

// A selected-entry run of an archive whose headers are encrypted asks once: the password
// that opened the listing extracts the entry.
TEST_F(SevenZipPasswordPeerTest, ASelectedEntryRunAsksOnceForTheListingAndTheData) {
  MakeLocked("word", true, false);
  AnswerPasswords(m_script, {"word"});
  bftest::JobSettings settings;
  Prepare(settings);
  CUn7z reader;
  CString names[] = {"secret.txt"};
  reader.ExtractSelected(bftest::SelectedRequestFor(settings, names, 1, "locked.7z", 2), m_job.m_context);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/secret.txt")), "secret\n");
  EXPECT_EQ(m_prompts.size(), 1u);
  EXPECT_EQ(m_script.Pending(), 0u);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "");
}

// A wrong password is said so and asked again; the third gives up, and what was not
// written is logged: the encrypted entry, or the archive whose headers stayed shut.
TEST_F(SevenZipPasswordPeerTest, WrongPasswordsAreAskedAgainThenGivenUp) {
  const std::string kWrong = "パスワードが違います。";
  const std::string kGivingUp = "パスワード不一致のため強制終了します。";
  const struct {
    bool bHeaders;
    std::vector<std::string> answers;
    std::vector<std::string> boxes;
    const char* log;
  } cases[] = {
      {false, {"wrong", "word"}, {kWrong}, ""},
      {true, {"wrong", "word"}, {kWrong}, ""},
      {false, {"wrong", "worse", "worst"}, {kWrong, kWrong, kGivingUp}, "[ﾊﾟｽﾜｰﾄﾞ入力中止]->secret.txt\r\n"},
      {true, {"wrong", "worse", "worst"}, {kWrong, kWrong, kGivingUp}, "[ﾊﾟｽﾜｰﾄﾞ入力中止]->locked.7z\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.answers.size()) + (c.bHeaders ? " headers" : " data"));
    MakeLocked("word", c.bHeaders);
    fs::remove_all(m_dir.PosixPath("out"));
    fs::create_directories(m_dir.PosixPath("out"));
    m_job.m_context.log.Clear();
    bftest::Script script;
    AnswerPasswords(script, c.answers);
    const std::string result = ExtractAll("locked.7z");
    std::vector<std::string> boxes;
    for (const auto& box : script.MessageBoxes()) boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(std::string(m_job.m_context.log.GetText()), c.log);
    const bool bWritten = std::string(c.log).empty();
    EXPECT_EQ(fs::exists(m_dir.PosixPath("out/secret.txt")), bWritten);
    EXPECT_EQ(result.empty(), !bWritten);
    if (bWritten) { EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/secret.txt")), "secret\n"); }
    // Nothing a wrong password gave, nor the run's work folder, is left.
    std::set<std::string> left;
    for (const auto& item : fs::directory_iterator(m_dir.PosixPath("out"))) left.insert(item.path().filename().string());
    EXPECT_EQ(left, bWritten ? std::set<std::string>{"secret.txt"} : std::set<std::string>{});
  }
}

// Nobody types a password (a cancel, or a run without a screen): the plain entries are
// written, each encrypted one is logged, or the archive whose headers stay shut, and
// the run fails.
TEST_F(SevenZipPasswordPeerTest, PasswordNotGivenLeavesTheEncryptedEntriesLogged) {
  const struct {
    bool bHeaders;
    bool bMixed;
    const char* log;
    std::set<std::string> written;
  } cases[] = {
      {false, true, "[ﾊﾟｽﾜｰﾄﾞ入力中止]->secret.txt\r\n", {"plain.txt"}},
      {true, false, "[ﾊﾟｽﾜｰﾄﾞ入力中止]->locked.7z\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    MakeLocked("word", c.bHeaders, c.bMixed);
    fs::remove_all(m_dir.PosixPath("out"));
    fs::create_directories(m_dir.PosixPath("out"));
    m_job.m_context.log.Clear();
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    EXPECT_EQ(ExtractAll("locked.7z"), "");
    EXPECT_EQ(std::string(m_job.m_context.log.GetText()), c.log);
    EXPECT_TRUE(script.MessageBoxes().empty());
    std::set<std::string> written;
    for (const auto& item : fs::directory_iterator(m_dir.PosixPath("out")))
      written.insert(item.path().filename().string());
    EXPECT_EQ(written, c.written);
    if (c.bMixed) { EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/plain.txt")), "plain\n"); }
  }
}

// ---------------------------------------------------------------------------
// Files already there.

// A file already there that the answer replaces stays as it was where the entry
// fails: its password not given, the archive damaged, the disk full (7zz writes no
// more than the file size limit lets it).
TEST_F(SevenZipPasswordPeerTest, AFailedEntryLeavesTheFileItWouldReplaceWhole) {
  MakeLocked("word", false, true);
  std::string damaged = bftest::ReadFileBytes(m_dir.PosixPath("made.7z"));
  for (size_t i = 64; i < 96; ++i) damaged[i] ^= 0x55;
  bftest::WriteFileBytes(m_dir.PosixPath("damaged.7z"), damaged);
  const struct {
    const char* archive;
    const char* entry;
    rlim_t nLimit;  // RLIM_INFINITY: no limit
  } cases[] = {
      {"locked.7z", "secret.txt", RLIM_INFINITY},
      {"damaged.7z", "a b.txt", RLIM_INFINITY},
      {"made.7z", "a b.txt", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    fs::remove_all(m_dir.PosixPath("out"));
    bftest::WriteFileBytes(m_dir.PosixPath("out/") + c.entry, "old");
    m_job.m_context.log.Clear();
    m_job.m_context.OverwriteAll = m_job.m_context.SkipAll = m_job.m_context.CancelAll = 0;
    bftest::Script script;
    script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE, bftest::Repeat::Always);
    script.CancelUnscriptedDialogs();
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    limit.rlim_cur = c.nLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    ExtractAll(c.archive);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/") + c.entry), "old");
    // Told in the log, or by the message of the program's failure.
    EXPECT_TRUE(!m_job.m_context.log.IsEmpty() || !script.MessageBoxes().empty());
    for (const auto& item : fs::recursive_directory_iterator(m_dir.PosixPath("out")))
      EXPECT_EQ(item.path().filename().string().find("~bf"), std::string::npos) << item.path();
  }
}

// Each file 7zz extracted meets the same-name question as it moves in; the answers
// for all hold for the rest of the run, and what stays unwritten is logged.
TEST_F(SevenZipReaderPeerTest, AFileAlreadyThereMeetsTheSameNameQuestion) {
  const struct {
    int answer;
    const char* aContent;      // out/a b.txt afterwards
    const char* dashContent;   // out/-dash.txt afterwards
    const char* log;
    bool bCancelled;
  } cases[] = {
      {IDC_OVERWRITE_ALL, "blank in the name\n", "a name like a switch\n", "", false},
      {IDC_SKIP_ALL, "old a", "old dash", "[同名ﾌｧｲﾙのため未作成]->-dash.txt\r\n[同名ﾌｧｲﾙのため未作成]->a b.txt\r\n",
       false},
      {IDC_CANCEL_BATCH, "old a", "old dash", "[同名ﾌｧｲﾙのため中止]->-dash.txt\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    fs::remove_all(m_dir.PosixPath("out"));
    bftest::WriteFileBytes(m_dir.PosixPath("out/a b.txt"), "old a");
    bftest::WriteFileBytes(m_dir.PosixPath("out/-dash.txt"), "old dash");
    m_job.m_context.log.Clear();
    m_job.m_context.OverwriteAll = 0;
    m_job.m_context.SkipAll = 0;
    m_job.m_context.CancelAll = 0;
    bftest::Script script;
    int nAsked = 0;
    script.OnDialog(bftest::Target::Dialog(IDD_SAME_NAME), [&nAsked, c](HWND dlg) {
      ++nAsked;
      bftest::Click(dlg, c.answer);
    });
    script.CancelUnscriptedDialogs();
    ExtractAll("made.7z");
    EXPECT_EQ(nAsked, 1) << "an answer for all is asked once";
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/a b.txt")), c.aContent);
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/-dash.txt")), c.dashContent);
    EXPECT_EQ(std::string(m_job.m_context.log.GetText()), c.log);
    EXPECT_EQ(m_job.m_context.CancelAll.load(), c.bCancelled ? 1 : 0);
    // The entries after a cancel are not written; the others are, and no renamed copy is made.
    EXPECT_EQ(fs::exists(m_dir.PosixPath("out/日本語の名前.txt")), !c.bCancelled);
    for (const auto& item : fs::recursive_directory_iterator(m_dir.PosixPath("out")))
      EXPECT_EQ(item.path().filename().string().find("_1"), std::string::npos) << item.path();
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
  selected.ExtractSelected(bftest::SelectedRequestFor(chosen, names, 1, "made.7z", 2), job.m_context);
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
  ExtractWithStandIn("if [ \"$1\" = x ]; then ln -s " + Quote(m_dir.PosixPath("elsewhere")) + " " +
                         Quote(m_dir.PosixPath("out/dir one")) + "; fi\nexec 7zz \"$@\"\n",
                     m_job);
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

// The walk moves in each file 7zz has finished while 7zz goes on; a 7zz that fails
// at its end (after extracting all of it) leaves what it leaves when it fails at once:
// its message, no result folder and nothing in the destination, where a file that
// was there before stays as it was.
TEST_F(SevenZipReaderPeerTest, FilesMovedInBeforeTheProgramFailsAreTakenBack) {
  // The stand-in fails only once the walk has moved in a file (of two that cannot
  // both be the last), so the failure meets files already in the destination.
  const std::string out = Quote(m_dir.PosixPath("out"));
  fs::create_directories(m_dir.PosixPath("out/dir one"));
  bftest::WriteFileBytes(m_dir.PosixPath("out/dir one/mine.txt"), "mine\n");
  EXPECT_EQ(ExtractWithStandIn("7zz \"$@\"\nstatus=$?\nif [ \"$1\" = x ]; then\n  i=0\n"
                               "  while [ $i -lt 1000 ] && [ ! -e " + out + "/'a b.txt' ] && [ ! -e " + out +
                                   "/-dash.txt ]; do sleep 0.01; i=$((i + 1)); done\n  exit 2\nfi\nexit $status\n",
                               m_job),
            "");
  ASSERT_EQ(m_script.MessageBoxes().size(), 1u);
  std::set<std::string> left;
  for (const auto& item : fs::recursive_directory_iterator(m_dir.PosixPath("out")))
    left.insert(fs::relative(item.path(), m_dir.PosixPath("out")).string());
  EXPECT_EQ(left, (std::set<std::string>{"dir one", "dir one/mine.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/dir one/mine.txt")), "mine\n");
}

// A folder not yet in the destination is moved in whole, but only where 7zz's copy
// holds nothing beyond what the listing names: an archive swapped between the listing
// and the extraction could have 7zz write a link or a file of its own there. Then the
// listed files come in one by one and the rest goes with the work folder.
TEST_F(SevenZipReaderPeerTest, AFolderHoldingWhatTheListingLacksIsNotMovedInWhole) {
  fs::create_directories(m_dir.PosixPath("elsewhere"));
  const struct {
    const char* name;
    const char* plant;  // run in the work folder once 7zz has extracted into it
  } cases[] = {
      {"a link", "ln -s ../../elsewhere 'dir one/-sub/planted'"},
      {"a file", "echo planted > 'dir one/planted'"},
      {"a folder", "mkdir 'dir one/planted'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bftest::TempDir out;
    CArchiveJob job;
    ExtractWithStandIn(std::string("7zz \"$@\" || exit $?\nif [ \"$1\" = x ]; then\n"
                                   "  for a; do case \"$a\" in -o*) work=\"${a#-o}\";; esac; done\n"
                                   "  cd \"$work\" && ") + c.plant + "\nfi\n",
                       job, out.Posix());
    EXPECT_EQ(std::string(job.m_context.log.GetText()), "");
    bftest::ExpectSameTree(bftest::FileTree(m_dir.PosixPath("src")), bftest::FileTree(out.Posix()));
    EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("elsewhere")));
  }
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A folder is moved in whole only once 7zz has ended well: a 7zz that fails at its
// end leaves nothing of it in the destination.
TEST_F(SevenZipReaderPeerTest, AFolderIsNotMovedInWholeAfterTheProgramFails) {
  EXPECT_EQ(ExtractWithStandIn("7zz \"$@\"\nstatus=$?\n[ \"$1\" = x ] && exit 2\nexit $status\n", m_job), "");
  EXPECT_EQ(m_script.MessageBoxes().size(), 1u);
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("out")));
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

// A hostile archive: a link leading out of the destination with an entry below it,
// and a name that climbs out. The link is not made (7zz would leave an empty file in
// its place), what lies below it is refused, the climbing name too, and the rest is
// written; nothing is written outside the destination.
TEST_F(SevenZipReaderPeerTest, HostileEntriesNeverLeaveTheDestination) {
  fs::create_directories(m_dir.PosixPath("hostile/links"));
  fs::create_directories(m_dir.PosixPath("hostile/below/rel"));
  fs::create_directories(m_dir.PosixPath("hostile/deep"));
  fs::create_directories(m_dir.PosixPath("target"));
  bftest::WriteFileBytes(m_dir.PosixPath("hostile/links/ok.txt"), "ok\n");
  fs::create_symlink("../../target", m_dir.PosixPath("hostile/links/rel"));
  bftest::WriteFileBytes(m_dir.PosixPath("hostile/below/rel/x.txt"), "through the link\n");
  bftest::WriteFileBytes(m_dir.PosixPath("hostile/up.txt"), "climbed out\n");
  const std::string archive = Quote(m_dir.PosixPath("hostile.7z"));
  const std::string cd = "cd " + Quote(m_dir.PosixPath("hostile"));
  ASSERT_EQ(RunQuiet(cd + "/links && 7zz a -snl -bd " + archive + " . >/dev/null"), 0);
  ASSERT_EQ(RunQuiet(cd + "/below && 7zz a -bd " + archive + " rel/x.txt >/dev/null"), 0);
  ASSERT_EQ(RunQuiet(cd + "/deep && 7zz a -spf -bd " + archive + " ../up.txt >/dev/null"), 0);
  std::string listing;
  bftest::RunTool("7zz l -slt " + archive, &listing);
  ASSERT_NE(listing.find("Path = ../up.txt"), std::string::npos) << listing;

  fs::create_directories(m_dir.PosixPath("out/inner"));
  bftest::JobSettings settings;
  Prepare(settings);
  settings.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out/inner")) + "\\").c_str();
  CUn7z reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, "hostile.7z"), m_job.m_context);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/inner/ok.txt")), "ok\n");
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("target")));
  std::set<std::string> outside, inside;
  for (const auto& item : fs::directory_iterator(m_dir.PosixPath("out"))) outside.insert(item.path().filename().string());
  EXPECT_EQ(outside, std::set<std::string>{"inner"});
  for (const auto& item : fs::recursive_directory_iterator(m_dir.PosixPath("out/inner")))
    inside.insert(item.path().lexically_relative(m_dir.PosixPath("out/inner")).string());
  EXPECT_EQ(inside, std::set<std::string>{"ok.txt"});
  std::set<std::string> lines;
  std::istringstream log{std::string(m_job.m_context.log.GetText())};
  for (std::string line; std::getline(log, line);) lines.insert(line);
  EXPECT_EQ(lines, (std::set<std::string>{"[ﾘﾝｸ未作成]->rel\r", "[不正なﾊﾟｽ]->rel\\x.txt\r", "[不正なﾊﾟｽ]->..\\up.txt\r"}));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A name holding U+F05C, the private-use character that stands for '\\' in the
// program's Windows names, names another file to the program than the one 7-Zip would
// write: the entry is refused aloud as a name the system cannot write (the archive is
// whole), and no work folder stays.
TEST_F(SevenZipReaderPeerTest, ANamePrivateUseCharactersCannotReachLeavesNoWorkFolder) {
  bftest::WriteFileBytes(m_dir.PosixPath("pu/x\xEF\x81\x9Cy.txt"), "private use\n");
  bftest::WriteFileBytes(m_dir.PosixPath("pu/plain.txt"), "plain\n");
  ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.PosixPath("pu")) + " && 7zz a -bd ../pu.7z . >/dev/null"), 0);
  ExtractAll("pu.7z");
  std::set<std::string> written;
  for (const auto& item : fs::recursive_directory_iterator(m_dir.PosixPath("out")))
    written.insert(item.path().lexically_relative(m_dir.PosixPath("out")).string());
  EXPECT_EQ(written, std::set<std::string>{"plain.txt"});
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[不正なﾌｧｲﾙ名]->x\xEF\x81\x9Cy.txt\r\n");
}

// Every folder gets its stored time once its files are in, nested ones that hold
// files too (7zz's copies in the work folder lose theirs to the files moved out after
// 7zz set them), in a zone whose summer time the stored dates straddle.
TEST_F(SevenZipReaderPeerTest, EveryFolderKeepsItsStoredTime) {
  const bftest::InZone zone("Europe/Berlin");
  const struct {
    const char* folder;
    const char* stamp;
  } folders[] = {{"top/a/b", "2003-02-05 06:07:08"}, {"top/a", "2002-07-04 05:06:07"},
                 {"top/empty", "2004-08-06 07:08:09"}, {"top/z", "2005-03-07 08:09:10"},
                 {"top", "2001-01-03 04:05:06"}};
  for (const char* file : {"top/f0", "top/a/f1", "top/a/b/f2", "top/z/y1", "top/z/y2", "top/z/y3"})
    bftest::WriteFileBytes(m_dir.PosixPath(std::string("timed/") + file), std::string(1000, 'x') + file);
  fs::create_directories(m_dir.PosixPath("timed/top/empty"));
  for (const auto& f : folders)
    ASSERT_EQ(RunQuiet("touch -d '" + std::string(f.stamp) + " UTC' " + Quote(m_dir.PosixPath(std::string("timed/") + f.folder))), 0);
  ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.PosixPath("timed")) + " && 7zz a -bd ../timed.7z top >/dev/null"), 0);
  ExtractAll("timed.7z");
  EXPECT_TRUE(m_job.m_context.log.IsEmpty()) << m_job.m_context.log.GetText();
  for (const auto& f : folders) {
    SCOPED_TRACE(f.folder);
    EXPECT_EQ(fs::last_write_time(m_dir.PosixPath(std::string("out/") + f.folder)),
              fs::last_write_time(m_dir.PosixPath(std::string("timed/") + f.folder)));
  }
}

// The work folder's folders go as the walk empties them, while 7zz still extracts
// the later ones, some at a time: a tree of many folders comes out whole, a file the
// same-name question kept out of the destination stays where 7zz wrote it until the
// run's end, and nothing of the work folder is left.
TEST_F(SevenZipReaderPeerTest, AManyFolderTreeComesOutWholeAndLeavesNoWorkFolder) {
  std::set<std::string> expected = {"tree"};
  for (int i = 0; i < 150; ++i) {
    const std::string folder = "tree/d" + std::to_string(i / 10) + "/e" + std::to_string(i);
    for (const std::string& level : {"tree/d" + std::to_string(i / 10), folder}) expected.insert(level);
    for (int j = 0; j < 2; ++j) {
      const std::string file = folder + "/f" + std::to_string(j);
      bftest::WriteFileBytes(m_dir.PosixPath("many/" + file), file + std::string(i * 10, 'q'));
      expected.insert(file);
    }
  }
  ASSERT_EQ(RunQuiet("cd " + Quote(m_dir.PosixPath("many")) + " && 7zz a -bd ../many.7z tree >/dev/null"), 0);
  // Kept by the same-name question: its copy in the work folder is never moved out.
  bftest::WriteFileBytes(m_dir.PosixPath("out/tree/d7/e75/f1"), "mine");
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(IDD_SAME_NAME), [](HWND dlg) { bftest::Click(dlg, IDC_SKIP_ALL); });
  script.CancelUnscriptedDialogs();
  ExtractAll("many.7z");
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[同名ﾌｧｲﾙのため未作成]->tree\\d7\\e75\\f1\r\n");
  std::set<std::string> left;
  for (const auto& item : fs::recursive_directory_iterator(m_dir.PosixPath("out")))
    left.insert(fs::relative(item.path(), m_dir.PosixPath("out")).string());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/tree/d7/e75/f1")), "mine");
  for (const char* file : {"tree/d0/e0/f0", "tree/d7/e75/f0", "tree/d14/e149/f1"})
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath(std::string("out/") + file)), bftest::ReadFileBytes(m_dir.PosixPath(std::string("many/") + file)));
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
