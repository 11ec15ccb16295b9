// The RAR reader: what it writes and says for solid, multi-volume, linked,
// encrypted and damaged archives, and its listing texts.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../codecs/rar/Rar15CipherArchive.h"
#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "RarRun.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "rar/UnRar.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace {

using RunResult = readertest::RarRun;

RunResult ExtractAll(const std::string& folderPosix, const std::string& name, const std::string& outPosix) {
  return readertest::ExtractRar(folderPosix, name, outPosix);
}

std::vector<std::string> Texts(const bftest::Script& script) {
  std::vector<std::string> texts;
  for (const auto& box : script.MessageBoxes()) texts.push_back(box.text);
  return texts;
}

bool IsLink(const std::string& posix) {
  struct stat st;
  return lstat(posix.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class UnRarTest : public ::testing::Test {
protected:
  std::string Fixtures() { return bftest::FixturePath("rar"); }
  bftest::TempDir m_dir;
  bftest::Script m_script;
};

// The archive keeps its folders' times, from 2011: the folders have them once what
// they hold is written.
TEST_F(UnRarTest, FoldersTakeTheTimesTheArchiveKeeps) {
  ExtractAll(Fixtures(), "rar20_basic.rar", m_dir.Posix());
  for (const char* folder : {"rar20_basic/testdir", "rar20_basic/testemptydir"}) {
    struct stat st;
    ASSERT_EQ(stat(m_dir.PosixPath(folder).c_str(), &st), 0) << folder;
    EXPECT_LT(st.st_mtime, 1325376000) << folder;  // 2012-01-01
  }
}

TEST_F(UnRarTest, SolidAndVolumeArchivesExtractWhole) {
  struct Case {
    const char* archive;
    std::vector<std::pair<const char*, uintmax_t>> files;
  } const cases[] = {
      {"rar5_solid.rar", {{"test.bin", 1200}, {"test1.bin", 4096}, {"test6.bin", 4096}}},
      {"rar5_multiple_files_solid.rar", {{"test1.bin", 4096}, {"test4.bin", 4096}}},
      {"rf_rar3-vols.part1.rar", {{"vols/bigfile.txt", 205000}, {"vols/smallfile.txt", 2050}}},
      {"rf_rar5-vols.part1.rar", {{"vols/bigfile.txt", 205000}, {"vols/smallfile.txt", 2050}}},
      {"rf_rar3-old.rar", {{"vols/bigfile.txt", 205000}, {"vols/smallfile.txt", 2050}}},
      {"rar5_multiarchive.rar", {{"bin/bsdcat_test", 144608}, {"bin/bsdtar_test", 365672}}},
      {"rar_vol_single_file.part1.rar", {{"LibarchiveAddingTest.html", 20111}}},
      {"rar_unicode.rar", {{"表だよ/漢字長いファイル名long-filename-in-漢字.txt", 5}, {"abcdefghijklmnopqrsテスト.txt", 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::TempDir out;
    const RunResult run = ExtractAll(Fixtures(), c.archive, out.Posix());
    EXPECT_FALSE(run.result.empty());
    // Archives of one top folder or of several items go into a folder of the archive's name.
    for (const auto& file : c.files) {
      bool bFound = false;
      for (const auto& entry : fs::recursive_directory_iterator(out.Posix())) {
        const std::string path = entry.path().string();
        if (path.size() >= strlen(file.first) && path.compare(path.size() - strlen(file.first), std::string::npos,
                                                              file.first) == 0) {
          bFound = true;
          EXPECT_EQ(fs::file_size(entry.path()), file.second) << path;
        }
      }
      EXPECT_TRUE(bFound) << file.first;
    }
  }
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// Names stored in code page 932, not as Unicode (older RAR for Windows): the
// second bytes 0x5C of 表, 十 and ソ stay theirs, and each entry holds its name.
TEST_F(UnRarTest, NamesInCodePage932ComeOutWhole) {
  bftest::TempDir out;
  const RunResult run = readertest::ExtractRar(Fixtures(), "rar4_cp932_names.rar", out.Posix(), false);
  EXPECT_EQ(run.log, "");
  EXPECT_EQ(bftest::FileTree(out.Posix()),
            (std::map<std::string, std::string>{{"表/", ""},
                                                {"表/十.txt", "表\\十.txt"},
                                                {"ソ", "ソ"},
                                                {"ポ竹タ.txt", "ポ竹タ.txt"},
                                                {"データ表", "データ表"}}));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

TEST_F(UnRarTest, LinksAreNeverMadeAndNothingLeavesTheDestination) {
  fs::create_directories(m_dir.PosixPath("out"));
  const RunResult run = ExtractAll(Fixtures(), "rar5_symlink.rar", m_dir.PosixPath("out"));
  EXPECT_NE(run.log.find("[ﾘﾝｸ]->symlink.txt\r\n"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("[ﾘﾝｸ]->dirlink\r\n"), std::string::npos) << run.log;
  for (const auto& entry : fs::recursive_directory_iterator(m_dir.PosixPath("out")))
    EXPECT_FALSE(IsLink(entry.path().string())) << entry.path();

  // A link "up" pointing out, and a file "up/pwned.txt" to be written through it:
  // the file lands in a plain folder "up" of the destination.
  fs::create_directories(m_dir.PosixPath("deep/out"));
  ExtractAll(Fixtures(), "rf_rar5-evil-symlink-traversal.rar", m_dir.PosixPath("deep/out"));
  for (const auto& entry : fs::recursive_directory_iterator(m_dir.Posix())) {
    EXPECT_FALSE(IsLink(entry.path().string())) << entry.path();
    if (entry.path().filename() == "pwned.txt") {
      EXPECT_EQ(entry.path().string().rfind(m_dir.PosixPath("deep/out/"), 0), 0u) << entry.path();
    }
  }
}

// Each answer goes to one password prompt, in order; prompts beyond them are cancelled.
void AnswerPasswords(bftest::Script& script, const std::vector<const char*>& answers) {
  script.CancelUnscriptedDialogs();
  for (const char* answer : answers)
    script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [answer](HWND dlg) {
      bftest::SetText(dlg, IDC_PASSWORD, answer);
      bftest::Click(dlg, IDOK);
    });
}

// The password typed opens the encrypted entries and headers; it is given again
// without a prompt, and an entry of another password asks for that one.
TEST_F(UnRarTest, EncryptedArchivesAreReadWithThePasswordsTyped) {
  struct Case {
    const char* archive;
    std::vector<const char*> answers;
  } const cases[] = {
      {"rar4_encrypted.rar", {"password", "password2"}},
      {"rar5_encrypted.rar", {"password", "password2"}},
      {"rar4_encrypted_filenames.rar", {"password"}},
      {"rar5_encrypted_filenames.rar", {"password"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::Script script;
    AnswerPasswords(script, c.answers);
    bftest::TempDir out;
    const RunResult run = readertest::ExtractRar(Fixtures(), c.archive, out.Posix(), false);
    EXPECT_EQ(run.log, "");
    EXPECT_FALSE(run.result.empty());
    EXPECT_EQ(script.Pending(), 0u) << "every answer was asked for";
    EXPECT_TRUE(Texts(script).empty());
    for (const char* name : {"a", "b", "c", "d"})
      EXPECT_EQ(bftest::ReadFileBytes(out.PosixPath(std::string(name) + ".txt")),
                std::string("This is from ") + name + ".txt")
          << name;
  }
}

// A wrong password is said so and asked again; the third gives up, and what was not
// written is logged.
TEST_F(UnRarTest, WrongPasswordsAreAskedAgainThenGivenUp) {
  const char kWrong[] = "パスワードが違います。";
  struct Case {
    std::vector<const char*> answers;
    std::vector<std::string> boxes;
    bool bWritten;
  } const cases[] = {
      {{"wrong", "password"}, {kWrong}, true},
      {{"wrong", "worse", "worst"}, {kWrong, kWrong, "パスワード不一致のため強制終了します。"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    bftest::Script script;
    AnswerPasswords(script, c.answers);
    bftest::TempDir out;
    const RunResult run = readertest::ExtractRar(Fixtures(), "rar5_encrypted_filenames.rar", out.Posix(), false);
    EXPECT_EQ(Texts(script), c.boxes);
    EXPECT_EQ(fs::is_regular_file(out.PosixPath("a.txt")), c.bWritten);
    EXPECT_EQ(run.log.empty(), c.bWritten) << run.log;
  }
}

// Nobody there to type a password: each entry left unwritten is logged, the plain
// ones are written, and the run fails.
TEST_F(UnRarTest, PasswordNotGivenLeavesTheEncryptedEntriesLogged) {
  struct Case {
    const char* archive;
    const char* log;
    std::vector<const char*> written;
  } const cases[] = {
      {"rar4_encrypted.rar", "[ﾊﾟｽﾜｰﾄﾞ入力中止]->b.txt\r\n[ﾊﾟｽﾜｰﾄﾞ入力中止]->d.txt\r\n", {"a.txt", "c.txt"}},
      {"rar5_encrypted_filenames.rar", "[ﾊﾟｽﾜｰﾄﾞ入力中止]->rar5_encrypted_filenames.rar\r\n", {}},
      {"rar_encrypted_header.rar", "[ﾊﾟｽﾜｰﾄﾞ入力中止]->rar_encrypted_header.rar\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    bftest::TempDir out;
    const RunResult run = readertest::ExtractRar(Fixtures(), c.archive, out.Posix(), false);
    EXPECT_EQ(run.log, c.log);
    EXPECT_TRUE(run.result.empty());
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(out.Posix()))
      files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, std::vector<std::string>(c.written.begin(), c.written.end()));
  }
}

// What a password prompt showed, and whether it was right on screen.
struct Prompt {
  std::vector<std::string> lines;
  std::vector<std::string> clipped;  // texts that do not fit their controls
  bool bLaidOut = false;             // the edit below the prompt, the buttons inside the dialog
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t nStart = 0;;) {
    const size_t nEnd = text.find("\r\n", nStart);
    lines.push_back(text.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
    if (nEnd == std::string::npos) return lines;
    nStart = nEnd + 2;
  }
}

RECT RectInDialog(HWND dlg, int id) {
  RECT rc;
  GetWindowRect(GetDlgItem(dlg, id), &rc);
  MapWindowPoints(NULL, dlg, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// Up to nPrompts prompts are recorded and answered from answers in turn (cancelled
// past them); the first is drawn into pngName in the test output for a look.
void RecordPrompts(bftest::Script& script, size_t nPrompts, const std::vector<const char*>& answers,
                   std::vector<Prompt>& prompts, const std::string& pngName) {
  for (size_t n = 0; n < nPrompts; ++n)
    script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [&prompts, n, answers, pngName](HWND dlg) {
      Prompt prompt;
      prompt.lines = Lines(bftest::GetText(dlg, IDC_PASSWORD_PROMPT));
      prompt.clipped = bftest::ClippedStaticTexts(dlg);
      RECT rcClient;
      GetClientRect(dlg, &rcClient);
      const RECT rcPrompt = RectInDialog(dlg, IDC_PASSWORD_PROMPT), rcEdit = RectInDialog(dlg, IDC_PASSWORD),
                 rcOk = RectInDialog(dlg, IDOK);
      prompt.bLaidOut = rcEdit.top >= rcPrompt.bottom && rcOk.bottom <= rcClient.bottom;
      if (n == 0) {
        fs::create_directories(TEST_OUTPUT_DIR);
        bftest::WritePng(dlg, std::string(TEST_OUTPUT_DIR) + "/" + pngName);
      }
      prompts.push_back(prompt);
      if (n < answers.size()) {
        bftest::SetText(dlg, IDC_PASSWORD, answers[n]);
        bftest::Click(dlg, IDOK);
      } else {
        bftest::Click(dlg, IDCANCEL);
      }
    });
}

// The prompt names the archive by its file name, never the folders before it, and
// under it the entry that asks, as entries of one archive may have passwords of
// their own; a name too long for its line loses its middle, and every text fits.
TEST_F(UnRarTest, PasswordPromptNamesTheArchiveAndTheEntryAndFits) {
  const std::string strLong = "暗号化された書庫の名前がとても長いときでも拡張子まで読める_2026年12月版.rar";
  fs::copy_file(Fixtures() + "/rar4_encrypted.rar", m_dir.PosixPath(strLong));
  fs::copy_file(Fixtures() + "/rar4_encrypted.rar", m_dir.PosixPath("short.rar"));
  struct Case {
    const char* png;
    std::string archive;
    bool bSelected;  // a selected-entry run, which names the archive by its whole path
    std::vector<const char*> answers;
    std::vector<std::string> entries;  // named by each prompt
    bool bCut;     // the archive's line loses its middle
  } const cases[] = {
      {"rar-password-prompt.png", strLong, false, {"password", "password2"}, {"b.txt", "d.txt"}, true},
      {"rar-password-prompt-short.png", "short.rar", false, {"password", "password2"}, {"b.txt", "d.txt"}, false},
      {"rar-password-prompt-chosen.png", strLong, true, {"password2"}, {"d.txt"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.png);
    bftest::Script script;
    std::vector<Prompt> prompts;
    RecordPrompts(script, 3, c.answers, prompts, c.png);
    bftest::TempDir out;
    if (c.bSelected) {
      bftest::JobSettings settings;
      settings.m_bUnitUnCompressAutoFolder = FALSE;
      settings.m_bUnitUnCompressAfterOpen = FALSE;
      settings.output.strFolder = (bftest::WinPathOf(out.Posix()) + "\\").c_str();
      CArchiveJob job;
      CUnRar reader;
      CString names[] = {"d.txt"};
      reader.ExtractSelected(
          bftest::SelectedRequestFor(settings, names, 1, bftest::WinPathOf(m_dir.PosixPath(c.archive)).c_str(), 2),
          job.m_context);
      EXPECT_EQ(std::string(job.m_context.log.GetText()), "");
    } else {
      EXPECT_EQ(readertest::ExtractRar(m_dir.Posix(), c.archive, out.Posix(), false).log, "");
    }
    ASSERT_EQ(prompts.size(), c.entries.size());
    for (size_t i = 0; i < prompts.size(); ++i) {
      const Prompt& p = prompts[i];
      ASSERT_EQ(p.lines.size(), 3u);
      EXPECT_EQ(p.lines[0], "ﾊﾟｽﾜｰﾄﾞを入力してください");
      const std::string& line = p.lines[1];
      EXPECT_EQ(line.rfind("->", 0), 0u) << line;
      if (c.bCut) {
        EXPECT_EQ(line.rfind("->暗号化", 0), 0u) << line;
        EXPECT_NE(line.find("..."), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 4), ".rar") << line;
      } else {
        EXPECT_EQ(line, "->" + c.archive);
      }
      EXPECT_EQ(p.lines[2], "    " + c.entries[i]);
      EXPECT_TRUE(p.clipped.empty()) << p.clipped[0];
      EXPECT_TRUE(p.bLaidOut);
    }
  }
}

// Cancelling the password stops the run and nothing more is asked: each encrypted
// entry after it is logged unasked.
TEST_F(UnRarTest, ACancelledPromptIsNotShownAgain) {
  struct Case {
    const char* archive;
    const char* log;
  } const cases[] = {
      {"rar4_encrypted.rar", "[ﾊﾟｽﾜｰﾄﾞ入力中止]->b.txt\r\n[ﾊﾟｽﾜｰﾄﾞ入力中止]->d.txt\r\n"},
      {"rar_encrypted_data.rar", "[ﾊﾟｽﾜｰﾄﾞ入力中止]->foo.txt\r\n[ﾊﾟｽﾜｰﾄﾞ入力中止]->bar.txt\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::Script script;
    std::vector<Prompt> prompts;
    RecordPrompts(script, 3, {}, prompts, "rar-password-cancelled.png");
    bftest::TempDir out;
    EXPECT_EQ(readertest::ExtractRar(Fixtures(), c.archive, out.Posix(), false).log, c.log);
    EXPECT_EQ(prompts.size(), 1u);
  }
}

// A run that writes nothing because the password was cancelled takes away the
// folders it made for the archive; folders that were there before stay.
TEST_F(UnRarTest, ACancelledPasswordLeavesNoFolderOfTheRunBehind) {
  struct Case {
    const char* before;  // a folder made before the run, below the output folder's parent
    std::vector<const char*> left;
  } const cases[] = {
      {nullptr, {}},
      {"out", {"out"}},
      {"out/rar_encrypted_data", {"out", "out/rar_encrypted_data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "nothing");
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    bftest::TempDir dir;
    if (c.before) fs::create_directories(dir.PosixPath(c.before));
    const RunResult run = readertest::ExtractRar(Fixtures(), "rar_encrypted_data.rar", dir.PosixPath("out"), true);
    EXPECT_TRUE(run.result.empty());
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Posix()))
      left.push_back(fs::relative(entry.path(), dir.Posix()).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>(c.left.begin(), c.left.end()));
  }
}

// The password typed is kept for the next run from the same shown archive, unless
// an error message of the reader came after it: that run asks again.
TEST_F(UnRarTest, AnErrorMessageForgetsThePasswordForTheNextRun) {
  // Two entries of one password; cut inside the second's header.
  const std::string whole = bftest::ReadFileBytes(Fixtures() + "/rar_encrypted_data.rar");
  bftest::WriteFileBytes(m_dir.PosixPath("whole.rar"), whole);
  bftest::WriteFileBytes(m_dir.PosixPath("cut.rar"), whole.substr(0, 99 + 20));
  struct Case {
    const char* archive;
    std::vector<std::string> messages;  // of the first run
    size_t nAskedAgain;                 // prompts of the second run
  } const cases[] = {
      {"whole.rar", {}, 0},
      {"cut.rar", {"ファイルヘッダが壊れています。"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    CredentialCache cache;
    for (int nRun = 0; nRun < 2; ++nRun) {
      bftest::Script script;
      std::vector<Prompt> prompts;
      RecordPrompts(script, 3, {"12345678"}, prompts, "rar-password-again.png");
      bftest::TempDir out;
      readertest::ExtractRar(m_dir.Posix(), c.archive, out.Posix(), false, &cache);
      EXPECT_EQ(fs::file_size(out.PosixPath("foo.txt")), 16u) << nRun;
      if (nRun == 0) {
        EXPECT_EQ(prompts.size(), 1u);
        EXPECT_EQ(Texts(script), c.messages);
        EXPECT_EQ(cache.strRarPassword.IsEmpty(), !c.messages.empty());
      } else {
        EXPECT_EQ(prompts.size(), c.nAskedAgain);
      }
    }
  }
}

// The ciphers of RAR 2.x (the fixture) and RAR 1.5 (an archive made here) are read
// with the password typed. They keep no check value: a wrong password is told by the
// entry's CRC, said so and asked again as for the later ciphers, and what it decoded
// is never left as a file.
TEST_F(UnRarTest, EntriesOfTheOldCiphersAreReadWithThePasswordTyped) {
  const std::string plain15 = "Stored under RAR 1.5's own cipher.\r\n";
  bftest::WriteFileBytes(m_dir.PosixPath("rar15.rar"), rartest::Rar15EncryptedArchive(plain15, "password"));
  const char kWrong[] = "パスワードが違います。";
  const std::map<std::string, std::string> kFiles20 = {{"FILE1.TXT", "file1\r\n"}, {"FILE2.TXT", "file2\r\n"}};
  struct Case {
    std::string folder, archive;
    std::vector<const char*> answers;
    std::vector<std::string> boxes;
    const char* log;
    std::map<std::string, std::string> files;
  } const cases[] = {
      {Fixtures(), "rf_rar202-comment-psw.rar", {"password"}, {}, "", kFiles20},
      {Fixtures(), "rf_rar202-comment-psw.rar", {"wrong", "password"}, {kWrong}, "", kFiles20},
      {m_dir.Posix(), "rar15.rar", {"password"}, {}, "", {{"secret.txt", plain15}}},
      // What the wrong password decoded is written over, not left before the text.
      {m_dir.Posix(), "rar15.rar", {"wrong", "password"}, {kWrong}, "", {{"secret.txt", plain15}}},
      {m_dir.Posix(),
       "rar15.rar",
       {"wrong", "worse", "worst"},
       {kWrong, kWrong, "パスワード不一致のため強制終了します。"},
       "[ﾊﾟｽﾜｰﾄﾞ入力中止]->secret.txt\r\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive + " " + c.answers[0]);
    bftest::Script script;
    AnswerPasswords(script, c.answers);
    bftest::TempDir out;
    const RunResult run = readertest::ExtractRar(c.folder, c.archive, out.Posix(), false);
    EXPECT_EQ(run.log, c.log);
    EXPECT_EQ(run.result.empty(), c.files.empty());
    EXPECT_EQ(Texts(script), c.boxes);
    EXPECT_EQ(bftest::FileTree(out.Posix()), c.files);
  }
}

TEST_F(UnRarTest, DamagedArchivesGiveAMessageAndLeaveNoPartialFile) {
  const std::string strHuff = bftest::WinPathOf(Fixtures() + "/rar5_truncated_huff.rar");
  struct Case {
    const char* archive;
    std::vector<std::string> messages;
    const char* log;
  } const cases[] = {
      {"rar5_truncated_huff.rar", {strHuff + ": archive header broken", "RARファイルオープンに失敗しました。"}, ""},
      // An entry's data that cannot be decoded is logged, and the walk goes on.
      {"rar_invalid1.rar", {}, "[書庫破損]->test\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::Script script;
    bftest::TempDir out;
    const RunResult run = ExtractAll(Fixtures(), c.archive, out.Posix());
    EXPECT_EQ(Texts(script), c.messages);
    EXPECT_EQ(run.log.substr(0, strlen(c.log)), c.log);
    EXPECT_TRUE(run.result.empty());
    for (const auto& entry : fs::recursive_directory_iterator(out.Posix()))
      EXPECT_FALSE(entry.is_regular_file()) << entry.path();
  }

  // A header whose fields claim bytes it does not have is refused, never read past.
  {
    bftest::Script script;
    bftest::TempDir out;
    const RunResult run = ExtractAll(Fixtures(), "rar5_name_into_extra.rar", out.Posix());
    EXPECT_FALSE(Texts(script).empty());
    EXPECT_TRUE(run.result.empty());
  }

  bftest::WriteFileBytes(m_dir.PosixPath("plain.rar"), "no archive here");
  bftest::Script script;
  ExtractAll(m_dir.Posix(), "plain.rar", m_dir.PosixPath("out"));
  const std::string strPath = bftest::WinPathOf(m_dir.PosixPath("plain.rar"));
  EXPECT_EQ(Texts(script),
            (std::vector<std::string>{strPath + " is not RAR archive", "RARファイルオープンに失敗しました。"}));
}

// An entry whose bytes differ from its header's check value is written, named by a
// CRC line, and the entries after it are written too; an archive cut short after an
// entry says so once. Either way the log tells the run failed, and no box stops it.
TEST_F(UnRarTest, DamagedEntriesAndArchivesCutShortAreLogged) {
  struct Case {
    const char* archive;
    const char* line;
    std::vector<const char*> written;  // below the automatic folder
  } const cases[] = {
      {"rar20_flipped_data.rar", "[CRCｴﾗｰ]->test.txt\r\n", {"test.txt", "testdir/test.txt"}},
      {"rar5_flipped_data.rar", "[CRCｴﾗｰ]->helloworld.txt\r\n", {"helloworld.txt"}},
      {"rar5_blake2_flipped_data.rar", "[CRCｴﾗｰ]->stored.txt\r\n", {"stored.txt"}},
      {"rar5_cut_after_entry.rar", "[書庫破損]->rar5_cut_after_entry.rar\r\n", {"test1.bin", "test2.bin"}},
      {"rar29_cut_after_entry.rar", "[書庫破損]->rar29_cut_after_entry.rar\r\n",
       {"LibarchiveAddingTest.html", "testdir/test.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::Script script;
    bftest::TempDir out;
    const RunResult run = readertest::ExtractRar(Fixtures(), c.archive, out.Posix(), false);
    EXPECT_NE(run.log.find(c.line), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("[CRCｴﾗｰ]", run.log.find(c.line) + 1), std::string::npos) << "one line: " << run.log;
    for (const char* name : c.written) EXPECT_TRUE(fs::is_regular_file(out.PosixPath(name))) << name;
    EXPECT_TRUE(Texts(script).empty());
  }
}

// Archives that read whole say nothing: RAR 2 could leave the end header out, and
// a stored entry's BLAKE2sp is its own.
TEST_F(UnRarTest, SoundArchivesLeaveTheLogEmpty) {
  struct Case {
    const char* archive;
    std::vector<std::pair<const char*, const char*>> files;  // name below the output folder, contents
  } const cases[] = {
      {"rar_noeof.rar", {{"test.txt", "test text document\r\n"}}},
      {"rar5_blake2_stored.rar", {{"stored.txt", nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::Script script;
    bftest::TempDir out;
    const RunResult run = ExtractAll(Fixtures(), c.archive, out.Posix());
    EXPECT_EQ(run.log, "");
    EXPECT_TRUE(Texts(script).empty()) << Texts(script)[0];
    EXPECT_FALSE(run.result.empty());
    for (const auto& file : c.files) {
      EXPECT_TRUE(fs::is_regular_file(out.PosixPath(file.first))) << file.first;
      if (file.second) { EXPECT_EQ(bftest::ReadFileBytes(out.PosixPath(file.first)), file.second); }
    }
  }
}

// The second entry of this RAR 3 archive goes on from the first (a solid archive).
TEST_F(UnRarTest, SolidOldArchiveComesOutWhole) {
  const RunResult run = readertest::ExtractRar(Fixtures(), "rf_unicode.rar", m_dir.PosixPath("out"), false);
  EXPECT_EQ(run.log, "");
  EXPECT_TRUE(Texts(m_script).empty());
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/уииоотивл.txt")).size(), 2u);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/𝐀𝐁𝐁𝐂.txt")).size(), 2u);
  EXPECT_FALSE(run.result.empty());
}

TEST_F(UnRarTest, MissingVolumeIsAskedWithRetryOrCancel) {
  for (const char* part : {"rf_rar5-vols.part1.rar", "rf_rar5-vols.part2.rar"})
    fs::copy_file(bftest::FixturePath("rar/") + part, m_dir.PosixPath(part));
  const RunResult run = ExtractAll(m_dir.Posix(), "rf_rar5-vols.part1.rar", m_dir.PosixPath("out"));
  const auto boxes = m_script.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Insert disk with " + bftest::WinPathOf(m_dir.PosixPath("rf_rar5-vols.part3.rar")) +
                               " and press Retry, or Cancel to stop.");
  EXPECT_EQ(boxes[0].type & 0xF, UINT{MB_RETRYCANCEL});
  EXPECT_EQ(boxes[1].text, "Volume open error");
  EXPECT_TRUE(run.result.empty());
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("out/vols/bigfile.txt")));
}

// A RAR 2.9 archive keeps DOS times: date in the high half, time in the low.
TEST_F(UnRarTest, ExtractedFilesKeepTheirStoredTimes) {
  bftest::InZone zone("UTC0");
  fs::create_directories(m_dir.PosixPath("out"));
  const RunResult run = readertest::ExtractRar(Fixtures(), "rar29_best.rar", m_dir.PosixPath("out"), false);
  EXPECT_EQ(run.log, "[ﾘﾝｸ]->testlink\r\n");
  const struct {
    const char* file;
    time_t stored;
  } cases[] = {
      {"LibarchiveAddingTest.html", 1309127144},  // 2011-06-26 22:25:44
      {"testdir/test.txt", 1309100346},           // 2011-06-26 14:59:06
  };
  for (const auto& c : cases) {
    struct stat st {};
    ASSERT_EQ(stat(m_dir.PosixPath(std::string("out/") + c.file).c_str(), &st), 0) << c.file;
    EXPECT_EQ(st.st_mtime, c.stored) << c.file;
  }
}

TEST_F(UnRarTest, ListingTexts) {
  // The archive of encrypted headers asks for its password, which nobody gives.
  m_script.CancelUnscriptedDialogs();
  struct Case {
    const char* archive;
    const char* kind;
    const char* version;
    const char* methods;
  } const cases[] = {
      {"rar29_best.rar", "ﾉｰﾏﾙ 書庫", "Version 2.9", "無圧縮/最高圧縮"},
      {"rar5_solid.rar", "ｿﾘｯﾄﾞ 書庫", "Version 5.0", "最高圧縮"},
      {"rf_rar5-vols.part1.rar", "ﾏﾙﾁ 書庫(Main)", "Version 5.0", "無圧縮"},
      {"rf_rar5-vols.part2.rar", "ﾏﾙﾁ 書庫(Sub)", "Version 5.0", "無圧縮"},
      {"rar_encrypted_header.rar", "暗号化書庫", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    CUnRar reader;
    RarListing listing;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(bftest::FixturePath("rar/") + c.archive).c_str(), listing));
    EXPECT_EQ(std::string(listing.strKind), c.kind);
    EXPECT_EQ(std::string(listing.strVersion), c.version);
    EXPECT_EQ(std::string(listing.strMethods), c.methods);
  }
  CUnRar reader;
  RarListing listing;
  reader.ListArchive(bftest::WinPathOf(bftest::FixturePath("rar/rar29_best.rar")).c_str(), listing);
  std::vector<std::string> names;
  std::vector<std::pair<ULONGLONG, ULONGLONG>> sizes;  // unpacked, packed
  for (const auto& e : listing.entries) {
    names.push_back(std::string(e.strName));
    sizes.emplace_back(e.nSize, e.nPackedSize);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"fLibarchiveAddingTest.html", "ftestlink", "ftestdir\\test.txt",
                                             "ftestdir\\LibarchiveAddingTest.html", "dtestdir", "dtestemptydir"}));
  // As the file headers give them; the small text file grew when packed.
  EXPECT_EQ(sizes, (std::vector<std::pair<ULONGLONG, ULONGLONG>>{
                       {20111, 5874}, {0, 25}, {20, 33}, {20111, 5874}, {0, 0}, {0, 0}}));
  EXPECT_EQ(listing.nTotalPacked, 5874u + 25 + 33 + 5874);
  EXPECT_EQ(listing.nTotalSize, 20111u + 20 + 20111);
}

}  // namespace

namespace {

TEST(UnRarSelectedTest, SelectedEntriesGoFlatOrWithTheirFolders) {
  struct Case {
    BOOL bNotFolder;
    const char* written;  // below the output folder
  } const cases[] = {
      {TRUE, "test.txt"},
      {FALSE, "testdir/test.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    bftest::Script script;
    bftest::TempDir out;
    bftest::JobSettings settings;
    settings.m_bUnitUnCompressNotFolder = c.bNotFolder;
    settings.m_bUnitUnCompressAutoFolder = FALSE;
    settings.m_bUnitUnCompressAfterOpen = FALSE;
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(bftest::FixturePath("rar")) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(out.Posix()) + "\\").c_str();
    CArchiveJob job;
    CUnRar reader;
    CString names[] = {"testdir\\test.txt"};
    reader.ExtractSelected(bftest::SelectedRequestFor(settings, names, 1, "rar29_normal.rar", 2), job.m_context);
    EXPECT_EQ(bftest::ReadFileBytes(out.PosixPath(c.written)).size(), 20u);
    size_t nFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out.Posix())) nFiles += entry.is_regular_file();
    EXPECT_EQ(nFiles, 1u) << "only the selected entry";
    EXPECT_TRUE(script.MessageBoxes().empty());
  }
}

}  // namespace
