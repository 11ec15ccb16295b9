// LZH archives made by jlha (every header level, each method it writes) come out of our
// LZH reader as the folder they were made from, and the LZH fixtures of many writers come
// out of it as lhasa's `lhasa x` takes them out.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "../extract/LzhReaderArchive.h"
#include "../extract/ZipTestArchive.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "win/text.h"

namespace fs = std::filesystem;
using bftest::NeedTool;
using bftest::Quote;
using bftest::RunQuiet;

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Every file with its bytes and every folder (ending in '/') below a folder; links are
// left out, since the reader never makes them. Optionally names in lower case and read
// as an archive's names are (lhasa writes them as the archive's bytes).
std::map<std::string, std::string> Tree(const std::string& posix, bool bAsArchiveNames = false) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(posix)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(posix)) {
    if (e.is_symlink()) continue;
    std::string rel = fs::relative(e.path(), posix).generic_string();
    if (bAsArchiveNames) rel = Lower(bfwin::NameFromArchive(rel, false));
    if (e.is_directory())
      tree[rel + "/"] = "";
    else
      tree[rel] = bftest::ReadFileBytes(e.path().string());
  }
  return tree;
}

struct JlhaCase {
  const char* label;
  const char* options;  // after c: header level and method
};

class LzhReaderJlhaTest : public ::testing::TestWithParam<JlhaCase> {};

TEST_P(LzhReaderJlhaTest, ExtractsTheFolderTheArchiveWasMadeFrom) {
  ASSERT_TRUE(NeedTool("jlha"));
  bftest::TempDir dir;
  const std::string src = dir.PosixPath("src");
  bftest::WriteFileBytes(src + "/plain.txt", ziptest::Text(150000));
  bftest::WriteFileBytes(src + "/data.bin", ziptest::Noise(70000));
  bftest::WriteFileBytes(src + "/empty.txt", "");
  bftest::WriteFileBytes(src + "/sub/deep/file.txt", "deep\n");
  fs::create_directories(src + "/emptydir");
  fs::create_directories(dir.PosixPath("out"));
  const std::string archive = dir.PosixPath("peer.lzh");
  const std::string command = std::string("jlha c") + GetParam().options + "q " + Quote(archive) +
                              " plain.txt data.bin empty.txt sub emptydir";
  ASSERT_EQ(RunQuiet("cd " + Quote(src) + " && " + command), 0) << command;

  EXPECT_EQ(lzhreader::ExtractAllInto(dir.Posix(), "peer.lzh", dir.PosixPath("out")), "");
  const auto expected = Tree(src);
  const auto actual = Tree(dir.PosixPath("out/peer"));
  bftest::ExpectSameTree(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Peers, LzhReaderJlhaTest,
                         ::testing::Values(JlhaCase{"Level0Lh5", "0o5"}, JlhaCase{"Level1Lh5", "1o5"},
                                           JlhaCase{"Level2Lh5", "2o5"}, JlhaCase{"Level1Lh6", "1o6"},
                                           JlhaCase{"Level2Lh7", "2o7"}, JlhaCase{"Level2Stored", "2z"}),
                         [](const ::testing::TestParamInfo<JlhaCase>& info) { return std::string(info.param.label); });

TEST(LzhReaderPeer, FixturesExtractAsLhasaExtractsThem) {
  ASSERT_TRUE(NeedTool("lhasa"));
  const std::string fixtures = bftest::FixturePath("lzh");
  int nCompared = 0;
  for (const auto& f : fs::directory_iterator(fixtures)) {
    const std::string name = f.path().filename().string();
    const std::string ext = f.path().extension().string();
    if (ext != ".lzh" && ext != ".lzs" && ext != ".exe" && ext != ".com") continue;
    // The huge one is only for listing; hostile and malformed ones, which lhasa mends
    // its own way, have tests of their own.
    static const char* const skipped[] = {"morphos_h2_huge.lzh", "la_oversize_header.lzh",
                                          "la_symlink_missing_target.lzh", "regr_abspath.lzh", "regr_dotdot.lzh",
                                          "regr_badterm.lzh", "regr_symlink1.lzh", "regr_symlink2.lzh",
                                          "regr_symlink3.lzh"};
    if (std::find(std::begin(skipped), std::end(skipped), name) != std::end(skipped))
      continue;
    if (RunQuiet("lhasa t " + Quote(f.path().string())) != 0) continue;
    SCOPED_TRACE(name);
    bftest::TempDir dir;
    fs::create_directories(dir.PosixPath("peer"));
    fs::create_directories(dir.PosixPath("out"));
    RunQuiet("cd " + Quote(dir.PosixPath("peer")) + " && lhasa xq " + Quote(f.path().string()));
    lzhreader::ExtractAllInto(fixtures, name, dir.PosixPath("out"));
    const auto theirs = Tree(dir.PosixPath("peer"), true);
    const auto ours = Tree(dir.PosixPath("out/" + f.path().stem().string()), true);
    // Every file lhasa writes comes out the same; lhasa stops early in one archive
    // whose folder entry is a stored empty file, so more of ours is allowed there.
    for (const auto& [path, bytes] : theirs) {
      if (path.back() == '/') continue;
      const auto it = ours.find(path);
      if (it == ours.end())
        ADD_FAILURE() << "missing " << path;
      else
        EXPECT_TRUE(it->second == bytes) << path << " differs";
    }
    if (name != "amiga_lh0_dir_as_file.lzh") {
      size_t nTheirFiles = 0, nOurFiles = 0;
      for (const auto& e : theirs) nTheirFiles += e.first.back() != '/';
      for (const auto& e : ours) nOurFiles += e.first.back() != '/';
      EXPECT_EQ(nOurFiles, nTheirFiles);
    }
    ++nCompared;
  }
  EXPECT_GE(nCompared, 35);
}

}  // namespace
