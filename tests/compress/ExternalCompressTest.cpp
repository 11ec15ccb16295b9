// The RAR and 7z writers: the argument vector each source kind and option gives
// the archiver program (a recording stand-in on PATH), the password prompt, and
// the exit code's verdict. With a screen 7-Zip is asked for its progress lines,
// which its window shows.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "WriterCall.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "external/ExternalCompress.h"

namespace {

namespace fs = std::filesystem;

// Writes its folder and each argument on a line of its own; ends with $EXIT.
const char kRecorder[] =
    "#!/bin/sh\n"
    "pwd > \"$RECORD\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD\"; done\n"
    "exit ${EXIT:-0}\n";

class ExternalCompressTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(m_dir.PosixPath("bin"));
    fs::create_directories(m_dir.PosixPath("cur/sub"));
    fs::create_directories(m_dir.PosixPath("out"));
    for (const char* name : {"rar", "7zz"}) {
      bftest::WriteFileBytes(m_dir.PosixPath(std::string("bin/") + name), kRecorder);
      fs::permissions(m_dir.PosixPath(std::string("bin/") + name), fs::perms::owner_all);
    }
    m_oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (m_dir.PosixPath("bin") + ":" + m_oldPath).c_str(), 1);
    setenv("RECORD", m_dir.PosixPath("record").c_str(), 1);
    Prepare(m_settings);
  }
  void Prepare(bftest::JobSettings& settings) {
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("cur")) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
    settings.output.strName = "pack.zip";
  }
  void TearDown() override {
    setenv("PATH", m_oldPath.c_str(), 1);
    unsetenv("RECORD");
    unsetenv("EXIT");
  }

  // The folder the program ran in, then its arguments.
  std::vector<std::string> Recorded() {
    std::vector<std::string> lines;
    const std::string text = bftest::ReadFileBytes(m_dir.PosixPath("record"));
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = text.substr(start, end - start);
      // The archive is written under a name of the run's own beside it, "~bf" and
      // eight random hexadecimal digits.
      const std::string beside = Out("~bf");
      if (line.compare(0, beside.size(), beside) == 0 && line.size() >= beside.size() + 8 &&
          line.find_first_not_of("0123456789abcdef", beside.size()) >= beside.size() + 8)
        line.replace(beside.size(), 8, "*");
      lines.push_back(line);
    }
    fs::remove(m_dir.PosixPath("record"));
    return lines;
  }
  std::string Cur(const std::string& rel = "") { return m_dir.PosixPath("cur") + (rel.empty() ? "" : "/" + rel); }
  std::string Out(const std::string& name) { return m_dir.PosixPath("out/" + name); }
  // The name the program writes the archive under, as Recorded() gives it.
  std::string Beside(const std::string& extension) { return Out("~bf*" + extension); }

  bftest::TempDir m_dir;
  bftest::Script m_script;
  bftest::JobSettings m_settings;
  std::string m_oldPath;
};

using Args = std::vector<std::string>;

TEST_F(ExternalCompressTest, RarOptionsBecomeSwitches) {
  struct Case {
    const char* label;
    void (*set)(bftest::JobSettings&);
    Args switches;  // between "-ep" and "--"
  } const cases[] = {
      {"level 4, 4096 KB dictionary", [](bftest::JobSettings& s) { s.m_nRarLevel = 4; }, {"-m3", "-md4096k"}},
      {"stored, solid, 64 KB", [](bftest::JobSettings& s) { s.m_nRarLevel = 1; s.m_bRarSolid = TRUE; s.m_nRarDicMode = 1; },
       {"-m0", "-s", "-md64k"}},
      {"recovery automatic", [](bftest::JobSettings& s) { s.m_bRarRecovery = TRUE; s.m_nRarRecMode = 1; },
       {"-m5", "-md4096k", "-rr"}},
      {"recovery 3 per cent", [](bftest::JobSettings& s) { s.m_bRarRecovery = TRUE; s.m_nRarRecMode = 2; s.m_nRarRecPer = 3; },
       {"-m5", "-md4096k", "-rr3%"}},
      {"lock and volumes of 650 MB", [](bftest::JobSettings& s) { s.m_bRarLock = TRUE; s.m_bRarMulti = TRUE; s.m_nRarMultiSize = 650; s.m_nRarMultiUnit = 3; },
       {"-m5", "-md4096k", "-k", "-v650m"}},
      {"volumes of 100 KB", [](bftest::JobSettings& s) { s.m_bRarMulti = TRUE; s.m_nRarMultiSize = 100; s.m_nRarMultiUnit = 2; },
       {"-m5", "-md4096k", "-v100k"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bftest::JobSettings settings;
    Prepare(settings);
    c.set(settings);
    CRarCompress writer;
    CString names[] = {"a.txt"};
    bftest::Writing(writer).CompressAll(&settings, names, 1, 1);
    Args expected = {Cur(), "a", "-ep"};
    expected.insert(expected.end(), c.switches.begin(), c.switches.end());
    expected.insert(expected.end(), {"--", Beside(".rar"), Cur("a.txt")});
    EXPECT_EQ(Recorded(), expected);
  }
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// The archive and its volumes are written under names of the run's own and take
// their final names once the program has ended well: the volumes first, the
// archive itself last, so that an archive under its final name always has its
// volumes whole beside it. The renames are watched as the folder sees them.
TEST_F(ExternalCompressTest, TheVolumesTakeTheirNamesBeforeTheArchiveBesideThem) {
  // The archive after "--", and two old-style volumes beside it.
  bftest::WriteFileBytes(m_dir.PosixPath("bin/rar"),
                         "#!/bin/sh\n"
                         "next=0; for a in \"$@\"; do [ $next = 1 ] && arc=$a; [ \"$a\" = -- ] && next=1 || next=0; done\n"
                         "base=${arc%.rar}; printf r > \"$arc\"; printf 0 > \"$base.r00\"; printf 1 > \"$base.r01\"\n");
  m_settings.m_bRarMulti = TRUE;
  m_settings.m_nRarMultiSize = 100;
  m_settings.m_nRarMultiUnit = 2;
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, m_dir.PosixPath("out").c_str(), IN_MOVED_TO), 0);
  CRarCompress writer;
  CString names[] = {"a.txt"};
  bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
  std::vector<std::string> renamed;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
    for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
      renamed.emplace_back(reinterpret_cast<inotify_event*>(p)->name);
  close(watch);
  ASSERT_EQ(renamed.size(), 3u);
  EXPECT_EQ(std::set<std::string>(renamed.begin(), renamed.end() - 1), (std::set<std::string>{"pack.r00", "pack.r01"}));
  EXPECT_EQ(renamed.back(), "pack.rar") << "the archive last";
  EXPECT_EQ(bftest::ReadFileBytes(Out("pack.rar")), "r");
  EXPECT_EQ(bftest::ReadFileBytes(Out("pack.r01")), "1");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.PosixPath("out")), fs::directory_iterator()), 3);
}

TEST_F(ExternalCompressTest, RarSourceKinds) {
  CString names[] = {"-a.txt", "sub/b.txt", "c d.txt"};
  {
    CRarCompress writer;
    m_settings.m_bCompressAutoFolder = TRUE;
    bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
    EXPECT_EQ(Recorded(), (Args{Cur(), "a", "-ep", "-m5", "-md4096k", "-appack", "--", Beside(".rar"), Cur("-a.txt")}));
  }
  {
    CRarCompress writer;
    bftest::Writing(writer).CompressAll(&m_settings, names, 3, 2);
    EXPECT_EQ(Recorded(), (Args{Cur(), "a", "-ep1", "-m5", "-md4096k", "--", Beside(".rar"), Cur()}));
  }
  {
    CRarCompress writer;
    bftest::Writing(writer).CompressAll(&m_settings, names, 3, 3);
    EXPECT_EQ(Recorded(), (Args{Cur(), "a", "-ep1", "-m5", "-md4096k", "--", Beside(".rar"), Cur("-a.txt"),
                                Cur("sub"), Cur("c d.txt")}));
  }
  {
    CRarCompress writer;
    m_settings.m_bCompressAutoFolder = FALSE;
    CString two[] = {"-a.txt", "c d.txt"};
    bftest::Writing(writer).CompressEachFile(&m_settings, two, 2);
    EXPECT_EQ(Recorded(), (Args{Cur(), "a", "-ep", "-m5", "-md4096k", "--", Beside(".rar"), Cur("c d.txt")}))
        << "the record holds the last run";
  }
  {
    CRarCompress writer;
    bftest::Writing(writer).CompressEachFolder(&m_settings, names, 3);
    EXPECT_EQ(Recorded(), (Args{Cur(), "a", "-ep1", "-m5", "-md4096k", "--", Beside(".rar"), Cur("sub")}));
  }
}

// rar is asked for the password on its standard input, twice as its prompt confirms
// it, and never given it on the command line.
TEST_F(ExternalCompressTest, RarPasswordIsTypedIntoRarAndHeaderEncryptionUsesHp) {
  bftest::WriteFileBytes(m_dir.PosixPath("bin/rar"), std::string(kRecorder).insert(10, "cat > \"$RECORD.in\"\n"));
  fs::permissions(m_dir.PosixPath("bin/rar"), fs::perms::owner_all);
  for (BOOL bHeaders : {FALSE, TRUE}) {
    bftest::Script script;
    script.OnDialog(bftest::Target::Dialog(144), [](HWND dlg) {
      bftest::SetText(dlg, 1039, "pass word");
      bftest::Click(dlg, IDOK);
    });
    bftest::JobSettings settings;
    Prepare(settings);
    settings.m_bRarPassword = TRUE;
    settings.m_bRarFileNameCrypt = bHeaders;
    CRarCompress writer;
    CString names[] = {"a.txt"};
    bftest::Writing(writer).CompressAll(&settings, names, 1, 1);
    const Args args = Recorded();
    EXPECT_EQ(args, (Args{Cur(), "a", "-ep", "-m5", "-md4096k", bHeaders ? "-hp" : "-p", "--", Beside(".rar"), Cur("a.txt")}));
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("record.in")), "pass word\npass word\n");
  }
  // Cancel runs nothing.
  bftest::Script script;
  script.AnswerDialog(bftest::Target::Dialog(144), IDCANCEL);
  m_settings.m_b7zPassword = TRUE;
  C7zCompress writer;
  CString names[] = {"a.txt"};
  bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("record")));
}

// The 7z writer's password goes to 7-Zip's prompt on its standard input, twice
// as the prompt confirms it, and never onto the command line; 7-Zip's archive
// then opens with that password alone.
TEST_F(ExternalCompressTest, SevenZipPasswordIsTypedIntoSevenZipNeverAnArgument) {
  const auto typed = [](HWND dlg) {
    bftest::SetText(dlg, 1039, "pass word");
    bftest::Click(dlg, IDOK);
  };
  {
    bftest::Script script;
    script.OnDialog(bftest::Target::Dialog(144), typed);
    bftest::WriteFileBytes(m_dir.PosixPath("bin/7zz"), std::string(kRecorder).insert(10, "cat > \"$RECORD.in\"\n"));
    fs::permissions(m_dir.PosixPath("bin/7zz"), fs::perms::owner_all);
    m_settings.m_b7zPassword = TRUE;
    C7zCompress writer;
    CString names[] = {"a.txt"};
    bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
    const Args args = Recorded();
    EXPECT_EQ(args, (Args{Cur(), "a", "-mx", "-bsp1", "-bb1", "-p", "--", Beside(".7z"), "a.txt"}));
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("record.in")), "pass word\npass word\n");
  }
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  fs::remove(m_dir.PosixPath("bin/7zz"));
  bftest::WriteFileBytes(Cur("a.txt"), "alpha");
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(144), typed);
  C7zCompress writer;
  CString names[] = {"a.txt"};
  bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
  std::string out;
  EXPECT_EQ(bftest::RunTool("7zz t -bd '-ppass word' '" + Out("pack.7z") + "'", &out), 0) << out;
  EXPECT_NE(bftest::RunTool("7zz t -bd -pwrong '" + Out("pack.7z") + "'", &out), 0) << out;
}

// 7-Zip adds to an archive that is there through a copy beside it, which takes the
// archive's name once 7-Zip has ended well; a failing 7-Zip leaves the archive as it
// was and nothing beside it.
TEST_F(ExternalCompressTest, AnArchiveAddedToIsReplacedOnlyOnceTheNewOneIsWhole) {
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  std::string real;
  ASSERT_EQ(bftest::RunTool("PATH='" + m_oldPath + "' command -v 7zz", &real), 0);
  real = real.substr(0, real.find('\n'));
  fs::remove(m_dir.PosixPath("bin/7zz"));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) bftest::WriteFileBytes(Cur(name), name);
  std::string made0;
  ASSERT_EQ(bftest::RunTool("cd '" + Cur() + "' && 7zz a -bd '" + Out("pack.7z") + "' a.txt", &made0), 0);
  const auto outFiles = [this] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir.PosixPath("out"))) names.push_back(e.path().filename().string());
    return names;
  };
  const auto listed = [this] {
    std::string listing;
    bftest::RunTool("7zz l -slt '" + Out("pack.7z") + "' | grep '^Path = ' | sort", &listing);
    return listing;
  };
  {
    C7zCompress writer;
    CString names[] = {"b.txt"};
    bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
  }
  EXPECT_EQ(outFiles(), std::vector<std::string>{"pack.7z"});
  const std::string both = "Path = " + Out("pack.7z") + "\nPath = a.txt\nPath = b.txt\n";
  EXPECT_EQ(listed(), both);
  const std::string made = bftest::ReadFileBytes(Out("pack.7z"));

  bftest::WriteFileBytes(m_dir.PosixPath("bin/7zz"), "#!/bin/sh\n'" + real + "' \"$@\" >/dev/null\nexit 2\n");
  fs::permissions(m_dir.PosixPath("bin/7zz"), fs::perms::owner_all);
  {
    C7zCompress writer;
    CString names[] = {"c.txt"};
    bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
  }
  EXPECT_EQ(m_script.MessageBoxes().size(), 1u);
  EXPECT_EQ(outFiles(), std::vector<std::string>{"pack.7z"});
  EXPECT_EQ(bftest::ReadFileBytes(Out("pack.7z")), made);
}

TEST_F(ExternalCompressTest, SevenZipSourceKindsAndFormats) {
  CString names[] = {"-a.txt", "sub/b.txt"};
  m_settings.m_str7zCommand = "a -mx -ms=off";
  {
    C7zCompress writer;
    bftest::Writing(writer).CompressAll(&m_settings, names, 2, 1);
    EXPECT_EQ(Recorded(), (Args{Cur(), "a", "-mx", "-ms=off", "-bsp1", "-bb1", "--", Beside(".7z"), "-a.txt", "sub"}));
  }
  {
    C7zCompress writer;
    m_settings.m_n7zMode = 2;
    m_settings.m_str7zCommand = "a -tzip -mm=Deflate64";
    bftest::Writing(writer).CompressAll(&m_settings, names, 2, 2);
    EXPECT_EQ(Recorded(), (Args{m_dir.Posix(), "a", "-tzip", "-mm=Deflate64", "-bsp1", "-bb1", "--", Beside(".zip"), "cur"}))
        << "the folder itself, from its parent";
  }
  {
    C7zCompress writer;
    bftest::Writing(writer).CompressEachFolder(&m_settings, names, 2);
    EXPECT_EQ(Recorded(), (Args{Cur(), "a", "-tzip", "-mm=Deflate64", "-bsp1", "-bb1", "--", Beside(".zip"), "sub"}));
  }
}

// A '*' or '?' in a name (a character the file system layer keeps in a private
// form) would be a pattern to the program: such a source is left out and logged,
// and with no source left nothing runs, since both programs would take the
// whole folder.
TEST_F(ExternalCompressTest, NamesThatWouldBePatternsAreLeftOut) {
  fs::create_directories(Cur("pat"));
  bftest::WriteFileBytes(Cur("a*b.txt"), "x");
  bftest::WriteFileBytes(Cur("ok.txt"), "x");
  // The program's names of the two files, as the folder lists them.
  std::string starName;
  for (const auto& e : fs::directory_iterator(Cur()))
    if (e.path().filename() != "ok.txt" && e.is_regular_file()) starName = e.path().filename().string();
  const std::string winStar = bftest::WinPathOf(Cur(starName));
  const CString strStar = winStar.substr(winStar.rfind('\\') + 1).c_str();
  {
    CString names[] = {strStar, "ok.txt"};
    C7zCompress writer;
    CRunContext context;
    CErrorLog& log = context.log;
    bftest::WriterCall<decltype(writer)>(writer, context).CompressAll(&m_settings, names, 2, 1);
    EXPECT_EQ(Recorded(), (Args{Cur(), "a", "-mx", "-bsp1", "-bb1", "--", Beside(".7z"), "ok.txt"}));
    EXPECT_EQ(std::string(log.GetText()), "[ﾜｲﾙﾄﾞｶｰﾄﾞを含む名前]->" + std::string(strStar) + "\r\n");
  }
  {
    CString names[] = {strStar};
    CRarCompress writer;
    bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
    EXPECT_FALSE(fs::exists(m_dir.PosixPath("record"))) << "nothing runs";
  }
}

// The program stores a source that another process cuts short while it reads it as
// it finds it, and ends well; the run sees the change afterwards and keeps nothing, as
// the writers that read their own sources do.
TEST_F(ExternalCompressTest, ASourceThatChangedWhileSevenZipRanFailsTheArchive) {
  // Writes the archive it is given, then does to the sources what the case asks.
  bftest::WriteFileBytes(m_dir.PosixPath("bin/7zz"),
                         "#!/bin/sh\n"
                         "while [ \"$1\" != -- ]; do shift; done\n"
                         "printf 7z > \"$2\"\n"
                         "[ -z \"$CUT\" ] || : > \"$CUT\"\n"
                         "[ -z \"$MAKE\" ] || printf new > \"$MAKE\"\n");
  fs::permissions(m_dir.PosixPath("bin/7zz"), fs::perms::owner_all);
  struct Case {
    const char* label;
    const char* name;  // the source chosen
    const char* cut;   // the file cut short while the program runs
    const char* made;  // a file made meanwhile
    bool bFails;
  } const cases[] = {
      {"a file cut short", "big.bin", "big.bin", "", true},
      {"a file deep in a folder cut short", "dir", "dir/sub/big.bin", "", true},
      {"nothing changed", "dir", "", "", false},
      {"a file made beside the others", "dir", "", "dir/sub/new.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(Cur());
    fs::remove_all(m_dir.PosixPath("out"));
    fs::create_directories(m_dir.PosixPath("out"));
    bftest::WriteFileBytes(Cur("big.bin"), std::string(100000, 'b'));
    bftest::WriteFileBytes(Cur("dir/sub/big.bin"), std::string(100000, 'b'));
    bftest::WriteFileBytes(Cur("dir/small.txt"), "small");
    setenv("CUT", *c.cut ? Cur(c.cut).c_str() : "", 1);
    setenv("MAKE", *c.made ? Cur(c.made).c_str() : "", 1);
    const size_t nTold = m_script.MessageBoxes().size();
    {
      C7zCompress writer;
      CString names[] = {c.name};
      bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
    }
    std::vector<std::string> outFiles;
    for (const auto& e : fs::directory_iterator(m_dir.PosixPath("out"))) outFiles.push_back(e.path().filename().string());
    if (c.bFails) {
      ASSERT_EQ(m_script.MessageBoxes().size(), nTold + 1);
      EXPECT_EQ(m_script.MessageBoxes().back().text,
                "ファイルの読み込みに失敗しました。\r\n処理を中断します。\r\n作成途中のファイルを削除しました。");
      EXPECT_TRUE(outFiles.empty());
    } else {
      EXPECT_EQ(m_script.MessageBoxes().size(), nTold);
      EXPECT_EQ(outFiles, std::vector<std::string>{"pack.7z"});
    }
  }
  unsetenv("CUT");
  unsetenv("MAKE");
}

TEST_F(ExternalCompressTest, ExitCodesAreJudged) {
  CString names[] = {"a.txt"};
  setenv("EXIT", "1", 1);
  {
    C7zCompress writer;
    CRunContext context;
    CErrorLog& log = context.log;
    bftest::WriterCall<decltype(writer)>(writer, context).CompressAll(&m_settings, names, 1, 1);
    EXPECT_EQ(std::string(log.GetText()), "[警告]->" + bftest::WinPathOf(Out("pack.7z")) + "\r\n");
    EXPECT_TRUE(m_script.MessageBoxes().empty());
  }
  setenv("EXIT", "2", 1);
  {
    CRarCompress writer;
    bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
    ASSERT_EQ(m_script.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_script.MessageBoxes()[0].text, "外部アーカイバがエラーで終了しました。(終了コード 2)\r\n処理を中断します。");
  }
}

}  // namespace
