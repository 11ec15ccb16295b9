// The built program started as the shell starts it when items are dropped on
// it: headless, with its own INI beside a copy of it, and its exit code read.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FilerTestSupport.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

class ProgramDropTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The INI is read beside the program: each test runs a copy of its own.
    fs::create_directories(m_dir.PosixPath("program"));
    fs::copy_file(BF_PROGRAM, Program());
  }

  std::string Program() const { return m_dir.PosixPath("program/BrineFarrow"); }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }

  void WriteIni(const std::string& extractTo, const std::string& compressTo) {
    bftest::WriteFileBytes(m_dir.PosixPath("program/BrineFarrow.ini"),
                           "[DragAndDrop]\r\nMakeFolder=" + extractTo + "\r\nMakeFolderCompress=" + compressTo +
                               "\r\nAfterOpen=0\r\n");
  }

  // The program's exit status, or -1 when it did not end by itself in time.
  int Run(const std::vector<std::string>& posixItems) {
    std::string command = "cd '" + m_dir.Posix() + "' && " + m_env + "BF_HEADLESS=1 HOME='" + m_dir.PosixPath("home") +
                          "' XDG_CONFIG_HOME='" + m_dir.PosixPath("home/.config") + "' timeout 300 '" + Program() + "'";
    for (const std::string& item : posixItems) command += " '" + item + "'";
    command += " >'" + m_dir.PosixPath("stderr.txt") + "' 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 124) return -1;
    return WEXITSTATUS(status);
  }

  std::string Output() const { return bftest::ReadFileBytes(m_dir.PosixPath("stderr.txt")); }

  // The program started as Run starts it, without waiting for it: its process
  // id. With bIgnoreHangUp it starts as `nohup` starts it, SIGHUP ignored.
  pid_t Start(const std::vector<std::string>& posixItems, bool bIgnoreHangUp = false) {
    std::string command = "cd '" + m_dir.Posix() + "' && exec env " + m_env + "BF_HEADLESS=1 HOME='" +
                          m_dir.PosixPath("home") + "' XDG_CONFIG_HOME='" + m_dir.PosixPath("home/.config") + "' '" +
                          Program() + "'";
    for (const std::string& item : posixItems) command += " '" + item + "'";
    command += " >'" + m_dir.PosixPath("stderr.txt") + "' 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
      if (bIgnoreHangUp) signal(SIGHUP, SIG_IGN);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  bftest::TempDir m_dir;
  std::string m_env;  // more variables for the program, as "NAME='value' "
};

TEST_F(ProgramDropTest, ZipAndFolderGivenAsArgumentsAreExtractedAndCompressedAndTheProgramEnds) {
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  bftest::WriteFileBytes(m_dir.PosixPath("in/arc.zip"), filertest::StoredZip({{"a.txt", "alpha"}, {"b.txt", "bravo"}}));
  bftest::WriteFileBytes(m_dir.PosixPath("in/box/inner/x.txt"), "x");
  // A relative path is taken from the folder the program was started in.
  EXPECT_EQ(Run({m_dir.PosixPath("in/arc.zip"), "in/box"}), 0) << Output();
  EXPECT_EQ(filertest::TreeOf(m_dir.PosixPath("out")), (std::set<std::string>{"arc/", "arc/a.txt", "arc/b.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/arc/a.txt")), "alpha");
  EXPECT_EQ(filertest::ZipEntryNames(m_dir.PosixPath("outc/box.zip")),
            (std::vector<std::string>{"box/", "box/inner/", "box/inner/x.txt"}));
  // Headless, a window left for someone to answer is reported; the main window
  // never came up.
  EXPECT_EQ(Output().find("[dialog]"), std::string::npos) << Output();
}

// Headless, the error log that would have been shown at the end is printed.
TEST_F(ProgramDropTest, ErrorLogIsPrintedWhenNobodyIsThereToReadIt) {
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  bftest::WriteFileBytes(m_dir.PosixPath("in/box/x.txt"), "x");
  EXPECT_EQ(Run({m_dir.PosixPath("in/gone.zip"), m_dir.PosixPath("in/box")}), 1) << Output();
  EXPECT_NE(Output().find("[ﾌｧｲﾙが見つかりません]->"), std::string::npos) << Output();
  EXPECT_NE(Output().find("gone.zip"), std::string::npos) << Output();
  EXPECT_TRUE(std::filesystem::exists(m_dir.PosixPath("outc/box.zip")));
}

// Whatever went well beside it, a failure ends the program with 1: one the
// reader logs, and one a writer only tells in a message.
TEST_F(ProgramDropTest, AnyFailureEndsTheProgramWithOne) {
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  std::string damaged = filertest::StoredZip({{"a.txt", "alpha"}});
  damaged[damaged.find("alpha")] ^= 0x20;
  bftest::WriteFileBytes(m_dir.PosixPath("in/bad.zip"), damaged);
  bftest::WriteFileBytes(m_dir.PosixPath("in/good.zip"), filertest::StoredZip({{"b.txt", "bravo"}}));
  bftest::WriteFileBytes(m_dir.PosixPath("in/box/x.txt"), "x");
  EXPECT_EQ(Run({m_dir.PosixPath("in/bad.zip"), m_dir.PosixPath("in/good.zip"), m_dir.PosixPath("in/box")}), 1)
      << Output();
  EXPECT_NE(Output().find("]->a.txt"), std::string::npos) << Output();
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/b.txt")), "bravo");
  EXPECT_TRUE(std::filesystem::exists(m_dir.PosixPath("outc/box.zip")));

  // The archive's name is taken by a folder: the writer tells so and makes nothing.
  fs::remove(m_dir.PosixPath("outc/box.zip"));
  fs::create_directories(m_dir.PosixPath("outc/box.zip"));
  EXPECT_EQ(Run({m_dir.PosixPath("in/box")}), 1) << Output();
  EXPECT_NE(Output().find("保存先に作成ファイルと同名のフォルダがないか確認してください。"), std::string::npos)
      << Output();
}

// Headless, nobody will ever see a window: no font is looked up. Fontconfig,
// given a configuration of the test's own, writes its cache for the font
// folder named there as soon as anything asks it for a font.
TEST_F(ProgramDropTest, HeadlessRunLooksUpNoFont) {
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  fs::create_directories(m_dir.PosixPath("fonts"));
  fs::create_directories(m_dir.PosixPath("fontcache"));
  bftest::WriteFileBytes(m_dir.PosixPath("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                                            m_dir.PosixPath("fonts") + "</dir><cachedir>" +
                                                            m_dir.PosixPath("fontcache") + "</cachedir></fontconfig>\n");
  m_env = "FONTCONFIG_FILE='" + m_dir.PosixPath("fonts.conf") + "' ";
  bftest::WriteFileBytes(m_dir.PosixPath("in/one.zip"), filertest::StoredZip({{"ten.txt", "0123456789"}}));
  EXPECT_EQ(Run({m_dir.PosixPath("in/one.zip")}), 0) << Output();
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/ten.txt")), "0123456789");
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("fontcache"))) << "fontconfig was asked for a font";
}

#if BF_LAZY_STUBS
// The desktop, text and picture libraries load on their first call: a run
// with nothing to show calls none of them, so it loads nothing after start-up.
TEST_F(ProgramDropTest, HeadlessRunLoadsNoLibraryOnTheWay) {
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  bftest::WriteFileBytes(m_dir.PosixPath("in/arc.zip"), filertest::StoredZip({{"a.txt", "alpha"}, {"b.txt", "bravo"}}));
  bftest::WriteFileBytes(m_dir.PosixPath("in/box/x.txt"), "x");
  m_env = "LD_DEBUG=files ";
  EXPECT_EQ(Run({m_dir.PosixPath("in/arc.zip"), m_dir.PosixPath("in/box")}), 0) << Output();
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/arc/a.txt")), "alpha");
  const std::string out = Output();
  ASSERT_NE(out.find("calling init"), std::string::npos) << "the loader said nothing: " << out;
  // (The C library loads its own character set converters.)
  EXPECT_EQ(out.find("dynamically loaded by " + m_dir.PosixPath("program/BrineFarrow")), std::string::npos) << out;
}

// RAR's cipher and checksum libraries (and the OpenMP runtime the checksums
// bring) load with the first RAR entry that needs them, not at every start.
TEST_F(ProgramDropTest, ZipExtractionMapsNoRarLibrary) {
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  bftest::WriteFileBytes(m_dir.PosixPath("in/one.zip"), filertest::StoredZip({{"ten.txt", "0123456789"}}));
  m_env = "LD_DEBUG=files ";
  EXPECT_EQ(Run({m_dir.PosixPath("in/one.zip")}), 0) << Output();
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/ten.txt")), "0123456789");
  const std::string out = Output();
  ASSERT_NE(out.find("calling init"), std::string::npos) << "the loader said nothing: " << out;
  for (const char* library : {"file=libnettle", "file=libb2", "file=libgomp"})
    EXPECT_EQ(out.find(library), std::string::npos) << library;
}
#endif

// Android packages, many jar files and the archives of reproducible builds leave the
// version needed and the date zero in their headers: they are archives all the same,
// found by their content whatever their extension.
TEST_F(ProgramDropTest, ZipsWithZeroVersionsAndDatesAreExtracted) {
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  for (const char* name : {"app.apk", "lib.jar"}) {
    SCOPED_TRACE(name);
    std::string zip = filertest::StoredZip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"}, {"a.bin", "data"}});
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
      // The version needed and the date and time, in local and central headers alike.
      const size_t version = signature[2] == 3 ? 4 : 6, time = signature[2] == 3 ? 10 : 12;
      for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
        zip.replace(at + version, 2, 2, '\0');
        zip.replace(at + time, 4, 4, '\0');
      }
    }
    bftest::WriteFileBytes(m_dir.PosixPath(std::string("in/") + name), zip);
    EXPECT_EQ(Run({m_dir.PosixPath(std::string("in/") + name)}), 0) << Output();
    const std::string folder = std::string(name).substr(0, std::string(name).find('.'));
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/" + folder + "/a.bin")), "data");
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/" + folder + "/META-INF/MANIFEST.MF")), "Manifest-Version: 1.0\r\n");
  }
}

// Headless, nobody can type a password: an encrypted archive, its names
// hidden or only its data, is refused aloud and the run ends with 1. (7z
// archives are read by 7zz.)
TEST_F(ProgramDropTest, EncryptedArchivesAreRefusedAloudWhenNobodyCanGiveThePassword) {
  struct Case {
    const char* fixture;
    const char* refused;  // what the log names
  };
  for (const Case& c : {Case{"rar/rar_encrypted_header.rar", "rar_encrypted_header.rar"},
                        Case{"rar/rar5_encrypted.rar", "b.txt"}, Case{"zip/traditional_encryption.zip", "bar.txt"},
                        Case{"7z/encryption_header.7z", "encryption_header.7z"}, Case{"7z/encryption.7z", "bar.txt"}}) {
    SCOPED_TRACE(c.fixture);
    if (fs::path(c.fixture).extension() == ".7z") {
      ASSERT_TRUE(bftest::NeedTool("7zz"));
    }
    const std::string out = "out-" + fs::path(c.fixture).stem().string();
    WriteIni(Win(out) + "\\", Win("outc") + "\\");
    const std::string archive = m_dir.PosixPath("in/" + fs::path(c.fixture).filename().string());
    fs::create_directories(m_dir.PosixPath("in"));
    fs::copy_file(bftest::FixturePath(c.fixture), archive, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Run({archive}), 1) << Output();
    EXPECT_NE(Output().find("ﾊﾟｽﾜｰﾄﾞ入力 -> IDCANCEL (nobody to answer)"), std::string::npos) << Output();
    EXPECT_NE(Output().find(std::string("[ﾊﾟｽﾜｰﾄﾞ入力中止]->") + c.refused), std::string::npos) << Output();
  }
}

// Headless, nobody can press the stop button: the signals that ask a program to
// end (SIGTERM, SIGINT, SIGHUP of a closed terminal or ssh session, SIGQUIT of
// Ctrl+\) stop the run as it does. The file being written goes, and the work
// files with it, whichever was being written when the signal came, and the
// program ends with 1. SIGPIPE (a write into a closed pipe) ends nothing: the
// write fails and the run goes on to its end; nor does SIGHUP for a run started
// under `nohup`, which ignores it from the start.
TEST_F(ProgramDropTest, AHeadlessRunEndedByASignalLeavesNoCutFileAndNoWorkFiles) {
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  // A gigabyte of zeros: quick to make (the file is sparse), to pack and to unpack,
  // yet no run is over before the test has seen it start writing.
  fs::create_directories(m_dir.PosixPath("in/box"));
  {
    std::ofstream(m_dir.PosixPath("in/box/big.bin")).close();
  }
  fs::resize_file(m_dir.PosixPath("in/box/big.bin"), 1ull << 30);
  ASSERT_EQ(Run({m_dir.PosixPath("in/box")}), 0) << Output();
  fs::rename(m_dir.PosixPath("outc/box.zip"), m_dir.PosixPath("in/box.zip"));
  // 7-Zip extracts into a work folder of the run's, which goes with what it holds.
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  ASSERT_EQ(std::system(("cd '" + m_dir.PosixPath("in") + "' && 7zz a -bd -mx=1 box.7z box >/dev/null").c_str()), 0);
  const auto anything = [](const std::string& folder, const std::function<bool(const fs::path&)>& what) {
    if (!fs::exists(folder)) return false;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (what(e.path())) return true;
    return false;
  };
  const auto regularFile = [](const fs::path& p) { return fs::is_regular_file(fs::symlink_status(p)); };
  const auto workFile = [](const fs::path& p) { return p.filename().string().rfind("~bf", 0) == 0; };
  const auto anyWorkFile = [](const fs::path& p) {
    const std::string name = p.filename().string();
    return name.rfind("~bf", 0) == 0 || name.rfind(".bf_staging", 0) == 0 || name.rfind("BrineFarrow-", 0) == 0;
  };
  const struct {
    const char* name;
    std::string item;
    std::string output;
    std::function<bool(const fs::path&)> writing;
    int signal;
    std::string whole;  // what a run that goes on leaves, relative to the output
    bool nohup = false;
  } cases[] = {
      {"extraction", m_dir.PosixPath("in/box.zip"), m_dir.PosixPath("out"), regularFile, SIGTERM, ""},
      {"extraction by 7-Zip", m_dir.PosixPath("in/box.7z"), m_dir.PosixPath("out"), regularFile, SIGTERM, ""},
      {"creation", m_dir.PosixPath("in/box"), m_dir.PosixPath("outc"), workFile, SIGINT, ""},
      {"extraction", m_dir.PosixPath("in/box.zip"), m_dir.PosixPath("out"), regularFile, SIGHUP, ""},
      {"creation", m_dir.PosixPath("in/box"), m_dir.PosixPath("outc"), workFile, SIGHUP, ""},
      {"extraction", m_dir.PosixPath("in/box.zip"), m_dir.PosixPath("out"), regularFile, SIGQUIT, ""},
      {"creation", m_dir.PosixPath("in/box"), m_dir.PosixPath("outc"), workFile, SIGQUIT, ""},
      {"extraction", m_dir.PosixPath("in/box.zip"), m_dir.PosixPath("out"), regularFile, SIGPIPE, "box/big.bin"},
      {"creation", m_dir.PosixPath("in/box"), m_dir.PosixPath("outc"), workFile, SIGPIPE, "box.zip"},
      {"extraction under nohup", m_dir.PosixPath("in/box.zip"), m_dir.PosixPath("out"), regularFile, SIGHUP,
       "box/big.bin", true},
      {"creation under nohup", m_dir.PosixPath("in/box"), m_dir.PosixPath("outc"), workFile, SIGHUP, "box.zip", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + strsignal(c.signal));
    fs::remove_all(c.output);
    const pid_t pid = Start({c.item}, c.nohup);
    ASSERT_GT(pid, 0);
    int status = 0;
    bool ended = false;
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && !anything(c.output, c.writing)) usleep(200);
    ASSERT_FALSE(ended) << "the run was over before it was seen writing: " << Output();
    kill(pid, c.signal);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_FALSE(anything(c.output, anyWorkFile)) << Output();
    if (!c.whole.empty()) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
      const fs::path made = c.output + "/" + c.whole;
      EXPECT_TRUE(c.whole == "box.zip" ? filertest::ZipEntryNames(made.string()).size() == 2
                                       : fs::file_size(made) == 1ull << 30)
          << made;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 1) << Output();
    // Folders may stay; no file, whole or cut, and no work file or folder of the run.
    EXPECT_FALSE(anything(c.output, regularFile)) << Output();
  }
}

// The system's temporary folder is made on first use (Windows' is always
// there): CAB creation keeps its work files there, and the folder goes with
// the program when nothing else is in it. One that holds another's file stays.
TEST_F(ProgramDropTest, TheTemporaryFolderMadeForARunGoesWithTheProgramWhenEmpty) {
  bftest::WriteFileBytes(m_dir.PosixPath("program/BrineFarrow.ini"),
                         "[DragAndDrop]\r\nMakeFolderCompress=" + Win("outc") + "\\\r\nCompressType=3\r\n");
  bftest::WriteFileBytes(m_dir.PosixPath("in/box/x.txt"), "x");
  fs::create_directories(m_dir.PosixPath("tmp"));
  m_env = "TMPDIR='" + m_dir.PosixPath("tmp") + "' ";
  const std::string temp = m_dir.PosixPath("tmp/BrineFarrow-" + std::to_string(geteuid()));
  for (const bool bOthersFile : {false, true}) {
    SCOPED_TRACE(bOthersFile ? "another's file in it" : "nothing else in it");
    fs::remove_all(m_dir.PosixPath("outc"));
    if (bOthersFile) {
      fs::create_directories(temp);
      fs::permissions(temp, fs::perms::owner_all);
      bftest::WriteFileBytes(temp + "/theirs.txt", "theirs");
    }
    EXPECT_EQ(Run({m_dir.PosixPath("in/box")}), 0) << Output();
    EXPECT_TRUE(fs::exists(m_dir.PosixPath("outc/box.cab"))) << Output();
    const std::string name = "BrineFarrow-" + std::to_string(geteuid());
    const std::set<std::string> left =
        bOthersFile ? std::set<std::string>{name + "/", name + "/theirs.txt"} : std::set<std::string>();
    EXPECT_EQ(filertest::TreeOf(m_dir.PosixPath("tmp")), left);
  }
}

// 7-Zip writes a new archive, or the one it adds to, under a name of the run's own
// beside it: SIGTERM, SIGINT or SIGHUP (a closed terminal) while it writes leaves no
// cut archive under the archive's name and no work file, and an archive being added
// to stays as it was.
TEST_F(ProgramDropTest, ASignalDuring7zCreationLeavesNoCutArchive) {
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  WriteIni(Win("out") + "\\", Win("outc") + "\\");
  bftest::WriteFileBytes(m_dir.PosixPath("program/BrineFarrow.ini"),
                         bftest::ReadFileBytes(m_dir.PosixPath("program/BrineFarrow.ini")) + "CompressType=9\r\n");
  fs::create_directories(m_dir.PosixPath("in/box"));
  {
    std::ofstream(m_dir.PosixPath("in/box/big.bin")).close();
  }
  fs::resize_file(m_dir.PosixPath("in/box/big.bin"), 1ull << 30);
  bftest::WriteFileBytes(m_dir.PosixPath("old/box/old.txt"), "the archive that was there\n");
  ASSERT_EQ(std::system(("cd '" + m_dir.PosixPath("old") + "' && 7zz a -bd old.7z box >/dev/null").c_str()), 0);
  const std::string old = bftest::ReadFileBytes(m_dir.PosixPath("old/old.7z"));
  const auto files = [this] {
    std::vector<std::string> names;
    if (fs::exists(m_dir.PosixPath("outc")))
      for (const auto& e : fs::recursive_directory_iterator(m_dir.PosixPath("outc")))
        if (fs::is_regular_file(fs::symlink_status(e.path()))) names.push_back(e.path().filename().string());
    return names;
  };
  const auto writing = [&files] {
    for (const std::string& name : files())
      if (name.rfind("~bf", 0) == 0) return true;
    return false;
  };
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const bool bAdding : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (bAdding ? ", adding" : ", a new archive"));
      fs::remove_all(m_dir.PosixPath("outc"));
      fs::create_directories(m_dir.PosixPath("outc"));
      if (bAdding) bftest::WriteFileBytes(m_dir.PosixPath("outc/box.7z"), old);
      const pid_t pid = Start({m_dir.PosixPath("in/box")});
      ASSERT_GT(pid, 0);
      int status = 0;
      bool ended = false;
      while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && !writing()) usleep(200);
      ASSERT_FALSE(ended) << "the run was over before it was seen writing: " << Output();
      kill(pid, signal);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 1) << Output();
      EXPECT_EQ(files(), bAdding ? std::vector<std::string>{"box.7z"} : std::vector<std::string>{}) << Output();
      if (bAdding) {
        EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("outc/box.7z")), old);
      }
    }
  }
}

TEST_F(ProgramDropTest, UnusableOutputFolderEndsTheProgramWithMinusOne) {
  bftest::WriteFileBytes(m_dir.PosixPath("blocker"), "a file where a folder should be");
  WriteIni(Win("out") + "\\", Win("blocker") + "\\sub\\");
  bftest::WriteFileBytes(m_dir.PosixPath("in/box/x.txt"), "x");
  EXPECT_EQ(Run({m_dir.PosixPath("in/box")}), 255) << Output();
  EXPECT_NE(Output().find("フォルダの作成に失敗しました。"), std::string::npos) << Output();
}

}  // namespace
