// The RAR reader's entries of every kind: file copies and hard links written as
// copies of the file they name, names holding a NUL, the attributes and Unix
// permissions written files keep, and what the listing says once a password opened
// encrypted headers.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "JobStart.h"
#include "RarRun.h"
#include "RarTestArchive.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "rar/UnRar.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace {

const char kCopyNotMade[] = "[ﾘﾝｸ未作成]->";

rartest::Entry File(const std::string& name, const std::string& data) { return rartest::Entry{name, data}; }

// A RAR 5 entry naming an earlier one: 5 a file copy, 4 a hard link.
rartest::Entry Copy(const std::string& name, const std::string& target, size_t nSize, unsigned nKind = 5) {
  rartest::Entry e{name, ""};
  e.nLinkKind = nKind;
  e.linkTarget = target;
  e.nSize = static_cast<int64_t>(nSize);
  return e;
}

class UnRarEntriesTest : public ::testing::Test {
protected:
  // The archive written as name into the test's folder, extracted straight into out/.
  readertest::RarRun Extract(const std::string& name, const std::string& bytes) {
    bftest::WriteFileBytes(m_dir.PosixPath(name), bytes);
    fs::create_directories(Out(""));
    return readertest::ExtractRar(m_dir.Posix(), name, Out(""), false);
  }
  std::string Out(const std::string& rel) { return m_dir.PosixPath("out/" + rel); }
  std::map<std::string, std::string> Written() { return bftest::FileTree(Out("")); }

  bftest::TempDir m_dir;
  bftest::Script m_script;
};

// Each copy holds the bytes of the file it names, whether that is a file, a copy
// or a hard link; a RAR made on Unix keeps them as hard links, a repeated file as
// a copy.
TEST_F(UnRarEntriesTest, CopiesAndHardLinksAreWrittenAsCopiesOfTheFileTheyName) {
  {
    const readertest::RarRun run = readertest::ExtractRar(bftest::FixturePath("rar"), "rf_rar5-dups.rar", Out(""), false);
    EXPECT_EQ(run.log, "");
    EXPECT_FALSE(run.result.empty());
    const auto written = Written();
    ASSERT_EQ(written.size(), 9u);
    for (const auto& [name, bytes] : written) EXPECT_EQ(bytes, written.at("stest1.txt")) << name;
    EXPECT_EQ(written.at("stest1.txt").size(), 2048u);
    for (const auto& entry : fs::directory_iterator(Out(""))) EXPECT_FALSE(fs::is_symlink(entry.symlink_status()));
  }
  fs::remove_all(Out(""));
  {
    const readertest::RarRun run = readertest::ExtractRar(bftest::FixturePath("rar"), "rar5_hardlink.rar", Out(""), false);
    EXPECT_EQ(run.log, "");
    const auto written = Written();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written.at("file.txt").size(), 5u);
    EXPECT_EQ(written.at("hardlink.txt"), written.at("file.txt"));
  }
  fs::remove_all(Out(""));
  // A copy in another folder, and a hard link to that copy.
  const readertest::RarRun run =
      Extract("made.rar", rartest::Make({File("d/a.txt", "AAA"), Copy("e/b.txt", "d/a.txt", 3),
                                         Copy("c.txt", "e/b.txt", 3, 4)}));
  EXPECT_EQ(run.log, "");
  EXPECT_EQ(Written(), (std::map<std::string, std::string>{
                           {"d/", ""}, {"d/a.txt", "AAA"}, {"e/", ""}, {"e/b.txt", "AAA"}, {"c.txt", "AAA"}}));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A copy is only ever made of what this run wrote: when the file it names was
// damaged, refused, named by nothing before it or lies outside the destination, the
// log names the copy and the run fails; a file of that name found there is not copied.
TEST_F(UnRarEntriesTest, ACopyOfAFileTheRunDidNotWriteIsLogged) {
  rartest::Entry damaged = File("a.txt", "A");
  damaged.nSize = 5;  // the header promises more than the data holds
  struct Case {
    const char* what;
    std::vector<rartest::Entry> entries;
    std::string log;
    std::map<std::string, std::string> written;
  } const cases[] = {
      {"damaged", {damaged, Copy("b.txt", "a.txt", 5)}, "[書庫破損]->a.txt\r\n" + std::string(kCopyNotMade) + "b.txt\r\n",
       {}},
      {"named by nothing before it",
       {Copy("b.txt", "a.txt", 1), File("a.txt", "A")},
       std::string(kCopyNotMade) + "b.txt\r\n",
       {{"a.txt", "A"}}},
      {"itself", {Copy("b.txt", "b.txt", 1)}, std::string(kCopyNotMade) + "b.txt\r\n", {}},
      {"outside the destination",
       {File("../a.txt", "A"), Copy("b.txt", "../a.txt", 1)},
       "[不正なﾊﾟｽ]->..\\a.txt\r\n" + std::string(kCopyNotMade) + "b.txt\r\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out(""));
    const readertest::RarRun run = Extract("copies.rar", rartest::Make(c.entries));
    EXPECT_EQ(run.log, c.log);
    EXPECT_EQ(Written(), c.written);
  }
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("a.txt")));

  // Refused by the same-name answer: the file already there stays as it was, and is
  // not what the copy gets.
  fs::remove_all(Out(""));
  bftest::WriteFileBytes(Out("a.txt"), "found here");
  bftest::WriteFileBytes(m_dir.PosixPath("skip.rar"), rartest::Make({File("a.txt", "A"), Copy("b.txt", "a.txt", 1)}));
  bftest::JobSettings settings;
  settings.m_bUnCompressAutoFolder = FALSE;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.Posix()) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(Out("")) + "\\").c_str();
  CArchiveJob job;
  job.m_context.SkipAll = 1;
  const CString names[] = {"skip.rar"};
  CUnRar reader;
  reader.ExtractAll(bftest::ExtractRequestFor(settings, ExtractAllJob(kArchiveRar), names, 1, 0, ""), job.m_context);
  EXPECT_EQ(std::string(job.m_context.log.GetText()),
            "[同名ﾌｧｲﾙのため未作成]->a.txt\r\n" + std::string(kCopyNotMade) + "b.txt\r\n");
  EXPECT_EQ(Written(), (std::map<std::string, std::string>{{"a.txt", "found here"}}));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A disk that fills while copies are made ends the run at the first copy that fails,
// as a file that cannot be written does: an archive of thousands of copies of one
// large file would otherwise fail each in turn. The disk fills at the same-name
// question about gate.txt, after big.bin was written whole (a file size limit stands
// in for the full disk).
TEST_F(UnRarEntriesTest, AFullDiskEndsTheRunAtTheFirstCopyThatFails) {
  const std::string big(4000, 'b');
  std::vector<rartest::Entry> entries = {File("big.bin", big), File("gate.txt", "new")};
  for (int i = 1; i <= 20; ++i) entries.push_back(Copy("copy" + std::to_string(i) + ".bin", "big.bin", big.size()));
  bftest::WriteFileBytes(Out("gate.txt"), "old");
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  m_script.OnDialog(bftest::Target::Dialog(IDD_SAME_NAME), [&old](HWND dlg) {
    struct rlimit limit = old;
    limit.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    bftest::Click(dlg, IDC_SKIP);
  });
  const readertest::RarRun run = Extract("copies.rar", rartest::Make(entries));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(run.log, "[同名ﾌｧｲﾙのため未作成]->gate.txt\r\n[書き込みｴﾗｰ]->copy1.bin\r\n");
  EXPECT_TRUE(run.result.empty());
  EXPECT_EQ(Written(), (std::map<std::string, std::string>{{"big.bin", big}, {"gate.txt", "old"}}));
  std::vector<std::string> texts;
  for (const auto& box : m_script.MessageBoxes()) texts.push_back(box.text);
  EXPECT_EQ(texts, std::vector<std::string>{"ファイルの書き込みに失敗しました。\r\n出力先の空き容量を確認してください。"});
}

// A selected-entry run writes a copy when it wrote the file named too; a copy chosen
// alone is logged.
TEST_F(UnRarEntriesTest, ASelectedCopyNeedsItsFileSelectedToo) {
  bftest::WriteFileBytes(m_dir.PosixPath("chosen.rar"),
                         rartest::Make({File("d/a.txt", "AAA"), Copy("b.txt", "d/a.txt", 3)}));
  struct Case {
    std::vector<CString> chosen;
    std::string log;
    std::map<std::string, std::string> written;
  } const cases[] = {
      {{"d\\a.txt", "b.txt"}, "", {{"a.txt", "AAA"}, {"b.txt", "AAA"}}},
      {{"b.txt"}, std::string(kCopyNotMade) + "b.txt\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.size());
    fs::remove_all(Out(""));
    fs::create_directories(Out(""));
    bftest::JobSettings settings;
    settings.m_bUnitUnCompressNotFolder = TRUE;
    settings.m_bUnitUnCompressAutoFolder = FALSE;
    settings.m_bUnitUnCompressAfterOpen = FALSE;
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.Posix()) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(Out("")) + "\\").c_str();
    CArchiveJob job;
    CUnRar reader;
    reader.ExtractSelected(
        bftest::SelectedRequestFor(settings, c.chosen.data(), static_cast<int>(c.chosen.size()), "chosen.rar", 2),
        job.m_context);
    EXPECT_EQ(std::string(job.m_context.log.GetText()), c.log);
    EXPECT_EQ(Written(), c.written);
  }
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A name holding a NUL would be written under the part before it, another file than
// the one it names: the entry is refused aloud, its data passed over and it is not
// listed, in both generations' headers and in RAR 3's coded Unicode names.
TEST_F(UnRarEntriesTest, ANameWithANulIsLoggedAndNotWritten) {
  const std::string nul("evil.txt\0.jpg", 13);
  // The OEM name, its zero, then the coded name "evil.txt" + NUL + "x": a high byte,
  // and flags of four one-byte characters before each four.
  const std::string coded("evil.txt\0\0\0evil\0.txt\0\0x", 23);
  struct Case {
    const char* what;
    std::string archive;
  } const cases[] = {
      {"RAR 5", rartest::Make({File("a.txt", "a"), File(nul, "x"), File("c.txt", "c")})},
      {"RAR 2", rartest::Make4({File("a.txt", "a"), File(nul, "x"), File("c.txt", "c")})},
      {"RAR 3 Unicode", rartest::Make4({File("a.txt", "a"), File(coded, "x"), File("c.txt", "c")}, {false, true})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out(""));
    const readertest::RarRun run = Extract("nul.rar", c.archive);
    EXPECT_EQ(run.log, "[不正なﾌｧｲﾙ名(NUL)]->evil.txt\r\n");
    EXPECT_EQ(Written(), (std::map<std::string, std::string>{{"a.txt", "a"}, {"c.txt", "c"}}));
    CUnRar reader;
    RarListing listing;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(m_dir.PosixPath("nul.rar")).c_str(), listing));
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(std::string(listing.entries[1].strName), "fc.txt");
  }
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A RAR made on Unix gives its files their permissions (never a set-id bit, and
// less the umask); one made on Windows keeps the read-only attribute.
TEST_F(UnRarEntriesTest, WrittenFilesKeepTheStoredAttributes) {
  const mode_t mask = umask(0);
  umask(mask);
  auto unix = [](uint32_t nMode) {
    rartest::Entry e = File("f.txt", "x");
    e.bUnix = true;
    e.nAttributes = nMode;
    return e;
  };
  auto windows = [](uint32_t nAttributes) {
    rartest::Entry e = File("f.txt", "x");
    e.nAttributes = nAttributes;
    return e;
  };
  struct Case {
    const char* what;
    std::string archive;
    mode_t mode;  // before the umask
  } const cases[] = {
      {"RAR 5 Unix 0755", rartest::Make({unix(0100755)}), 0755},
      {"RAR 5 Unix set-uid 0700", rartest::Make({unix(0104700)}), 0700},
      {"RAR 2 Unix 0600", rartest::Make4({unix(0100600)}), 0600},
      {"RAR 5 read-only", rartest::Make({windows(0x21)}), 0444},
      {"RAR 2 read-only hidden", rartest::Make4({windows(0x03)}), 0444},
      {"RAR 5 plain", rartest::Make({windows(0x20)}), 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out(""));
    const readertest::RarRun run = Extract("modes.rar", c.archive);
    EXPECT_EQ(run.log, "");
    struct stat st {};
    ASSERT_EQ(stat(Out("f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode & ~mask) << std::oct << (st.st_mode & 07777);
    fs::permissions(Out("f.txt"), fs::perms::owner_all);
  }
}

// The umask takes away what it masks from every stored mode, and nothing more: under
// 077 a file keeps its owner's bits alone, whatever the archive gave the others.
TEST_F(UnRarEntriesTest, StoredModesLoseWhatTheUmaskMasks) {
  const mode_t saved = umask(022);
  for (const mode_t mask : {mode_t(077), mode_t(027), mode_t(022), mode_t(0)}) {
    for (const mode_t mode : {mode_t(0666), mode_t(0777), mode_t(0750), mode_t(0604)}) {
      SCOPED_TRACE(testing::Message() << std::oct << "umask " << mask << ", mode " << mode);
      umask(mask);
      fs::remove_all(Out(""));
      rartest::Entry e = File("f.txt", "x");
      e.bUnix = true;
      e.nAttributes = 0100000 | mode;
      const readertest::RarRun run = Extract("umask.rar", rartest::Make({e}));
      umask(022);
      EXPECT_EQ(run.log, "");
      struct stat st {};
      ASSERT_EQ(stat(Out("f.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode & ~mask) << std::oct << (st.st_mode & 07777);
      fs::permissions(Out("f.txt"), fs::perms::owner_all);
    }
  }
  umask(saved);
}

// With the password typed, encrypted headers are read as any others: the listing
// gives the archive's kind, version and methods.
TEST_F(UnRarEntriesTest, EncryptedHeadersListWhatTheySayOnceOpened) {
  struct Case {
    const char* archive;
    const char* password;
    size_t entries;
    const char* kind;
    const char* version;
    const char* methods;
  } const cases[] = {
      {"rar_encrypted_header.rar", "12345678", 2, "ﾉｰﾏﾙ 書庫", "Version 2.9", "標準"},
      {"rar4_encrypted_filenames.rar", "password", 4, "ﾉｰﾏﾙ 書庫", "Version 2.9", "標準"},
      {"rar5_encrypted_filenames.rar", "password", 4, "ﾉｰﾏﾙ 書庫", "Version 5.0", "標準"},
      {"rf_rar5-hpsw.rar", "password", 2, "ﾉｰﾏﾙ 書庫", "Version 5.0", "無圧縮/標準"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    const char* password = c.password;
    script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [password](HWND dlg) {
      bftest::SetText(dlg, IDC_PASSWORD, password);
      bftest::Click(dlg, IDOK);
    });
    CUnRar reader;
    RarListing listing;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(bftest::FixturePath("rar/") + c.archive).c_str(), listing));
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(listing.entries.size(), c.entries);
    EXPECT_EQ(std::string(listing.strKind), c.kind);
    EXPECT_EQ(std::string(listing.strVersion), c.version);
    EXPECT_EQ(std::string(listing.strMethods), c.methods);
  }
}

// An archive cut inside a block that holds no file (a comment, a sub-block): the
// next block would lie past the file's end. Whatever came before it is written, and
// the log says the archive is damaged.
TEST_F(UnRarEntriesTest, AnArchiveCutInsideASubBlockIsDamaged) {
  struct Case {
    const char* archive;
    size_t nCut;
    std::map<std::string, std::string> written;
  } const cases[] = {
      {"rar_subblock_cut.rar", 70, {}},  // inside the sub-block before the one file
      {"rf_rar2-unix-owner_cut.rar", 300, {{"file.txt", "foo\n"}}},  // inside the one after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    fs::remove_all(Out(""));
    EXPECT_EQ(fs::file_size(bftest::FixturePath(std::string("rar/") + c.archive)), c.nCut);
    fs::create_directories(Out(""));
    const readertest::RarRun run = readertest::ExtractRar(bftest::FixturePath("rar"), c.archive, Out(""), false);
    EXPECT_EQ(run.log, std::string("[書庫破損]->") + c.archive + "\r\n");
    EXPECT_EQ(Written(), c.written);
  }
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

}  // namespace
