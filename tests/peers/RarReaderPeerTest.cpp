// The RAR fixtures come out of our RAR reader as `bsdtar -x` takes them out, links
// aside (never made here; hard links and file copies come out as copies);
// CONTENTS.tsv gives the bytes of the rest.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "../codecs/rar/Rar15CipherArchive.h"
#include "../codecs/rar/Rar3TestArchive.h"
#include "../extract/RarRun.h"
#include "rar/RarArchive.h"
#include "resource.h"

namespace fs = std::filesystem;
using bftest::NeedTool;
using bftest::Quote;
using bftest::RunQuiet;

namespace {

std::map<std::string, std::string> Files(const std::string& posix) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(posix)) {
    if (e.is_symlink() || !e.is_regular_file()) continue;
    tree[fs::relative(e.path(), posix).generic_string()] = bftest::ReadFileBytes(e.path().string());
  }
  return tree;
}

// Extracts straight into outPosix; the error log.
std::string ExtractWithOurs(const std::string& archive, const std::string& outPosix) {
  return readertest::ExtractRar(bftest::FixturePath("rar"), archive, outPosix, false).log;
}

// The entries our log names as links: bsdtar makes them (a hard link as a file).
std::set<std::string> LinksOf(const std::string& log) {
  std::set<std::string> links;
  const std::string mark = "[ﾘﾝｸ]->";
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const size_t start = at + mark.size();
    std::string name = log.substr(start, log.find("\r\n", start) - start);
    for (char& c : name)
      if (c == '\\') c = '/';
    links.insert(name);
  }
  return links;
}

class RarReaderPeerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RarReaderPeerTest, ExtractsAsBsdtarDoes) {
  ASSERT_TRUE(NeedTool("bsdtar"));
  bftest::Script script;
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("peer"));
  fs::create_directories(dir.PosixPath("ours"));
  ASSERT_EQ(RunQuiet("cd " + Quote(dir.PosixPath("peer")) + " && bsdtar -xf " +
                     Quote(bftest::FixturePath(std::string("rar/") + GetParam()))),
            0);
  const std::string log = ExtractWithOurs(GetParam(), dir.PosixPath("ours"));
  std::map<std::string, std::string> expected = Files(dir.PosixPath("peer"));
  for (const std::string& link : LinksOf(log)) expected.erase(link);
  bftest::ExpectSameTree(expected, Files(dir.PosixPath("ours")));
  // The files keep the headers' times, to the two seconds the DOS form holds.
  for (const auto& file : expected) {
    std::error_code error;
    const auto peer = fs::last_write_time(dir.PosixPath("peer/" + file.first), error);
    const auto ours = fs::last_write_time(dir.PosixPath("ours/" + file.first), error);
    ASSERT_FALSE(error) << file.first;
    EXPECT_LE(std::chrono::abs(ours - peer), std::chrono::seconds(2)) << file.first;
  }
  EXPECT_TRUE(script.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RarReaderPeerTest,
                         ::testing::Values("rar20_basic.rar", "rar29_normal.rar", "rar29_best.rar", "rar5_solid.rar",
                                           "rar5_multiple_files_solid.rar", "rar5_stored.rar", "rar5_symlink.rar",
                                           "rar5_hardlink.rar", "rar5_unicode.rar", "rar_unicode.rar"));

}  // namespace

namespace {

// Every archive whose contents another reader listed in CONTENTS.tsv, with its
// SHA-256, comes out of ours with the same bytes: volume sets, solid and encrypted
// ones (the passwords typed into the prompt: "password", and "password2" for the
// entries of a second password), links aside (never made here). The links our log
// does not name are hard links and file copies, written as copies: they hold the
// bytes of the file they name (which the other reader made them links to).
TEST(RarReaderPeerContentsTest, EveryListedArchiveGivesTheListedBytes) {
  ASSERT_TRUE(NeedTool("sha256sum"));
  std::map<std::string, std::map<std::string, std::string>> listed;  // archive -> name -> sha
  std::map<std::string, std::map<std::string, std::string>> linked;  // archive -> name -> target
  std::istringstream in(bftest::ReadFileBytes(bftest::FixturePath("rar/CONTENTS.tsv")));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string archive, name, size, sha;
    std::getline(row, archive, '\t');
    std::getline(row, name, '\t');
    std::getline(row, size, '\t');
    std::getline(row, sha, '\t');
    listed[archive];
    if (size != "symlink") listed[archive][name] = sha;
    else linked[archive][name] = fs::path(name).parent_path().append(sha).lexically_normal().generic_string();
  }
  ASSERT_GE(listed.size(), 39u);
  for (const auto& [archive, files] : listed) {
    SCOPED_TRACE(archive);
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    for (int n = 0; n < 8; ++n)
      script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [n](HWND dlg) {
        bftest::SetText(dlg, IDC_PASSWORD, n % 2 ? "password2" : "password");
        bftest::Click(dlg, IDOK);
      });
    bftest::TempDir dir;
    const std::string log = ExtractWithOurs(archive, dir.Posix());
    const std::set<std::string> links = LinksOf(log);
    std::map<std::string, std::string> expected = files;
    for (const auto& [name, target] : linked[archive])
      if (!links.count(name) && files.count(target)) expected[name] = files.at(target);
    for (const auto& [name, sha] : expected) {
      if (links.count(name)) continue;
      std::string out;
      bftest::RunTool("sha256sum " + Quote(dir.PosixPath(name)), &out);
      EXPECT_EQ(out.substr(0, 64), sha) << name;
    }
    // Links are the log's only lines.
    std::string rest = log;
    for (size_t at; (at = rest.find("[ﾘﾝｸ]->")) != std::string::npos;) rest.erase(at, rest.find("\r\n", at) + 2 - at);
    EXPECT_EQ(rest, "");
    EXPECT_TRUE(script.MessageBoxes().empty());
  }
}

}  // namespace

namespace {

class CNoQuestions : public rar::CCallbacks {
public:
  bool GetPassword(const rar::PasswordRequest&, std::string&) override { return false; }
  std::unique_ptr<rar::CVolume> OpenVolume(const std::string&, unsigned) override { return nullptr; }
};

class CStringSink : public CByteSink {
public:
  size_t Write(const void* pData, size_t nBytes) override {
    m_bytes.append(static_cast<const char*>(pData), nBytes);
    return nBytes;
  }
  std::string m_bytes;
};

// The entry of a one-entry archive in memory, as our walker decodes it.
rar::Error DecodeWithOurs(const std::string& archive, std::string& bytes) {
  CNoQuestions cb;
  rar::CArchive a(cb);
  rar::Error e = a.Open(std::make_unique<rar::CMemoryVolume>(archive.data(), archive.size()), "ppmd.rar");
  rar::Entry entry;
  if (e == rar::Error::kOk) e = a.ReadHeader(entry);
  CStringSink sink;
  if (e == rar::Error::kOk) e = a.Extract(sink);
  bytes = sink.m_bytes;
  return e;
}

// A PPMd model of order above 16 is deeper than its field says (17 is 19, 32 is 64).
// Noise given to the range decoder comes out as text the model itself makes up; from
// these bytes a model of order 16 makes up other text, or none it can finish. Ours
// and bsdtar make up the same, and the entry's CRC-32 (that of our text) holds for
// both.
TEST(RarPpmdPeerTest, ModelsOfOrdersAbove16MakeUpTheSameTextAsBsdtar) {
  ASSERT_TRUE(NeedTool("bsdtar"));
  const struct {
    unsigned nOrder;  // the field's
    uint32_t nSeed;   // of the noise
  } cases[] = {{17, 513}, {20, 113}, {32, 132}};
  for (const auto& c : cases) {
    SCOPED_TRACE("order field " + std::to_string(c.nOrder));
    rartest::Rar3Entry e;
    e.name = "made-up.txt";
    e.nMethod = 0x33;
    e.packed += static_cast<char>(0x80 | 0x20 | (c.nOrder - 1));  // PPMd, a new model of the order
    e.packed += static_cast<char>(15);                              // in 16 MB
    uint32_t nSeed = c.nSeed;
    for (int i = 0; i < 5000; ++i) {
      nSeed = nSeed * 1103515245 + 12345;
      e.packed += static_cast<char>(nSeed >> 16);
    }
    e.unpacked = std::string(10000, '\0');
    std::string ours;
    DecodeWithOurs(rartest::Rar3Archive(e), ours);
    ASSERT_EQ(ours.size(), e.unpacked.size());
    e.unpacked = ours;
    const std::string archive = rartest::Rar3Archive(e);
    ASSERT_EQ(DecodeWithOurs(archive, ours), rar::Error::kOk);
    bftest::TempDir dir;
    bftest::WriteFileBytes(dir.PosixPath("ppmd.rar"), archive);
    EXPECT_EQ(RunQuiet("cd " + Quote(dir.Posix()) + " && bsdtar -xf ppmd.rar"), 0);
    EXPECT_TRUE(bftest::ReadFileBytes(dir.PosixPath("made-up.txt")) == ours);
  }
}

}  // namespace

namespace {

// No archiver that writes RAR 1.5's cipher runs here: the test enciphers a stored entry
// itself, and ours takes it out as `unar -p` does. Under a wrong password unar says the
// checksum is wrong (and leaves what it decoded); ours asks three times and writes
// nothing.
TEST(RarOldCipherPeerTest, ARar15EncipheredEntryComesOutAsUnarTakesItOut) {
  ASSERT_TRUE(NeedTool("unar"));
  std::string plain;
  for (int i = 0; i < 300; ++i) plain += "line " + std::to_string(i * i) + " of the enciphered text\r\n";
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("rar15.rar"), rartest::Rar15EncryptedArchive(plain, "password"));
  for (const std::string password : {"password", "wrong"}) {
    SCOPED_TRACE(password);
    const bool bRight = password == "password";
    const std::string peer = dir.PosixPath("peer-" + password), ours = dir.PosixPath("ours-" + password);
    fs::create_directories(peer);
    fs::create_directories(ours);
    EXPECT_EQ(RunQuiet("unar -q -D -p " + Quote(password) + " -o " + Quote(peer) + " " +
                       Quote(dir.PosixPath("rar15.rar"))) == 0,
              bRight);
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    for (int n = 0; n < 3; ++n)
      script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [password](HWND dlg) {
        bftest::SetText(dlg, IDC_PASSWORD, password.c_str());
        bftest::Click(dlg, IDOK);
      });
    const std::string log = readertest::ExtractRar(dir.Posix(), "rar15.rar", ours, false).log;
    if (bRight) {
      EXPECT_EQ(log, "");
      EXPECT_EQ(Files(peer), (std::map<std::string, std::string>{{"secret.txt", plain}}));
      EXPECT_EQ(Files(ours), Files(peer));
    } else {
      EXPECT_EQ(log, "[ﾊﾟｽﾜｰﾄﾞ入力中止]->secret.txt\r\n");
      EXPECT_TRUE(Files(ours).empty());
    }
  }
}

}  // namespace
