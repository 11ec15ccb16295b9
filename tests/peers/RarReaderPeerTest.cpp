// The RAR fixtures come out of our RAR reader as `bsdtar -x` takes them out, links
// aside (never made here); the encrypted ones give the reader's message instead.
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
#include "../extract/RarRun.h"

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

// bsdtar stops at the encrypted entry with a decoding error; we say what it is, and
// what bsdtar took out before it is the same.
TEST(RarReaderPeerEncryptedTest, EncryptedFixturesGiveTheMessage) {
  ASSERT_TRUE(NeedTool("bsdtar"));
  for (const char* archive : {"rar4_encrypted.rar", "rar5_encrypted.rar", "rar_encrypted_header.rar"}) {
    SCOPED_TRACE(archive);
    bftest::Script script;
    bftest::TempDir dir;
    fs::create_directories(dir.PosixPath("peer"));
    fs::create_directories(dir.PosixPath("ours"));
    EXPECT_NE(RunQuiet("cd " + Quote(dir.PosixPath("peer")) + " && bsdtar -xf " +
                       Quote(bftest::FixturePath(std::string("rar/") + archive))),
              0);
    ExtractWithOurs(archive, dir.PosixPath("ours"));
    ASSERT_EQ(script.MessageBoxes().size(), 1u);
    EXPECT_EQ(script.MessageBoxes()[0].text, "This RAR archive is encrypted: it cannot be read here.");
    std::map<std::string, std::string> peer = Files(dir.PosixPath("peer"));
    peer.erase("b.txt");  // bsdtar leaves what it decoded of the encrypted entry
    bftest::ExpectSameTree(peer, Files(dir.PosixPath("ours")));
  }
}

}  // namespace

namespace {

// bsdtar reads no volume set; what another peer took out of each set is listed in
// CONTENTS.tsv with its SHA-256, and ours gives the same bytes.
TEST(RarReaderPeerVolumeTest, VolumeSetsGiveTheListedBytes) {
  ASSERT_TRUE(NeedTool("sha256sum"));
  std::map<std::string, std::map<std::string, std::string>> listed;  // archive -> name -> sha
  std::istringstream in(bftest::ReadFileBytes(bftest::FixturePath("rar/CONTENTS.tsv")));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string archive, name, size, sha;
    std::getline(row, archive, '\t');
    std::getline(row, name, '\t');
    std::getline(row, size, '\t');
    std::getline(row, sha, '\t');
    if (size != "symlink") listed[archive][name] = sha;
  }
  for (const char* first : {"rar5_multiarchive.rar", "rar_vol_single_file.part1.rar", "rf_rar3-vols.part1.rar",
                            "rf_rar5-vols.part1.rar", "rf_rar3-old.rar"}) {
    SCOPED_TRACE(first);
    ASSERT_FALSE(listed[first].empty());
    bftest::TempDir dir;
    ExtractWithOurs(first, dir.Posix());
    for (const auto& [name, sha] : listed[first]) {
      std::string out;
      bftest::RunTool("sha256sum " + Quote(dir.PosixPath(name)), &out);
      EXPECT_EQ(out.substr(0, 64), sha) << name;
    }
  }
}

}  // namespace
