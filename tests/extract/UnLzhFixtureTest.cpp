// The LZH reader over archives made by many programs on many systems, self-extracting
// ones among them: every file that another reader takes out of them comes out of ours
// with the same name and bytes (the list in lzh/CONTENTS.tsv).
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "bftest/testing.h"
#include "LzhReaderArchive.h"
#include "win/text.h"

namespace fs = std::filesystem;

namespace {

std::string Sha256(const std::string& posix) {
  std::string out;
  if (FILE* p = popen(("sha256sum '" + posix + "'").c_str(), "r")) {
    char buf[128];
    if (fgets(buf, sizeof(buf), p)) out = std::string(buf).substr(0, 64);
    pclose(p);
  }
  return out;
}

// The list writes bytes that are not UTF-8 as \xNN; the names were CP932 in the archive.
std::string ListedName(const std::string& listed) {
  std::string raw;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (listed.compare(i, 2, "\\x") == 0 && i + 4 <= listed.size()) {
      raw += static_cast<char>(std::stoi(listed.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      raw += listed[i];
    }
  }
  return bfwin::NameFromArchive(raw, false);
}

// Names compare without case: DOS-made archives hold upper-case names, which the other
// readers turn into lower case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

struct Expected {
  std::map<std::string, std::string> files;  // name -> SHA-256
  std::multiset<std::string> log;            // the lines the run logs
};

std::map<std::string, Expected> ReadContents() {
  std::map<std::string, Expected> archives;
  std::ifstream in(bftest::FixturePath("lzh/CONTENTS.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream row(line);
    std::string archive, name, size, sha;
    std::getline(row, archive, '\t');
    std::getline(row, name, '\t');
    std::getline(row, size, '\t');
    std::getline(row, sha, '\t');
    if (!fs::exists(bftest::FixturePath("lzh/" + archive))) continue;
    Expected& e = archives[archive];
    // Symbolic links are never made, which the log tells; an archive of folders alone
    // writes no file.
    if (size == "symlink") e.log.insert("[ﾘﾝｸ未作成]->" + ListedName(name));
    if (size == "symlink" || size == "-") continue;
    e.files[Lower(ListedName(name))] = sha;
  }
  // lhasa stops after the second entry of this one; its headers go on with two more
  // files of the same bytes.
  Expected& amiga = archives["amiga_lh0_dir_as_file.lzh"];
  for (const char* more : {"maindir/03_dir/file01.txt", "maindir/04_file.txt"})
    amiga.files[more] = amiga.files["maindir/00_file.txt"];
  return archives;
}

TEST(UnLzhFixture, ExtractsWhatOtherReadersExtractByteForByte) {
  const auto archives = ReadContents();
  ASSERT_GE(archives.size(), 40u);
  // LArc's archives (lzs.lzs, lzs_long.lzs, lz5_initial_history.lzs) end without the
  // 0 byte every LHA writer puts at the end: they are whole all the same.
  for (const auto& [archive, expected] : archives) {
    SCOPED_TRACE(archive);
    bftest::TempDir dir;
    fs::create_directories(dir.PosixPath("out"));
    const std::string log = lzhreader::ExtractAllInto(bftest::FixturePath("lzh"), archive, dir.PosixPath("out"));
    std::multiset<std::string> lines;
    for (size_t i = 0; i < log.size();) {
      const size_t nEnd = log.find("\r\n", i);
      // Stored names part their levels with either separator; the list's with '/'.
      std::string strLine = log.substr(i, nEnd - i);
      for (char& c : strLine)
        if (c == '\\') c = '/';
      lines.insert(strLine);
      i = nEnd == std::string::npos ? log.size() : nEnd + 2;
    }
    EXPECT_EQ(lines, expected.log);

    const std::string root = dir.PosixPath("out/" + fs::path(archive).stem().string());
    std::map<std::string, std::string> got;
    if (fs::exists(root))
      for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) got[Lower(fs::relative(e.path(), root).generic_string())] = Sha256(e.path().string());
    EXPECT_EQ(got, expected.files);
  }
}

TEST(UnLzhFixture, DamagedAndHostileArchivesEndWell) {
  const struct {
    const char* archive;
    std::set<std::string> files;
    const char* log;
  } cases[] = {
      // The data ends early: what was decoded stays, marked by the CRC line.
      {"regr_truncated.lzh", {"GPL-2"}, "[CRCｴﾗｰ]->GPL-2\r\n[書庫破損]->regr_truncated.lzh\r\n"},
      {"regr_abspath.lzh", {}, "[不正なﾊﾟｽ]->"},
      {"regr_dotdot.lzh", {}, "[不正なﾊﾟｽ]->"},
      {"regr_symlink1.lzh", {"foo.txt"}, "[ﾘﾝｸ未作成]->"},
      // A link named etc to a folder outside, then etc/passwd: no link is made, so the
      // file lands in a folder etc of the destination.
      {"regr_symlink2.lzh", {"etc/passwd"}, "[ﾘﾝｸ未作成]->etc\r\n"},
      {"regr_symlink3.lzh", {"etc/passwd"}, "[ﾘﾝｸ未作成]->"},
      // The same entries under headers of levels 0, 1 and 2, then a level-3 header whose
      // size is beyond any header: the walk ends there, and says so.
      {"la_oversize_header.lzh",
       {"file1", "file2"},
       "[ﾘﾝｸ未作成]->dir2\\symlink1\r\n[ﾘﾝｸ未作成]->dir2\\symlink2\r\n[ﾘﾝｸ未作成]->dir2\\symlink1\r\n"
       "[ﾘﾝｸ未作成]->dir2\\symlink2\r\n[ﾘﾝｸ未作成]->dir2\\symlink1\r\n[ﾘﾝｸ未作成]->dir2\\symlink2\r\n"
       "[書庫破損]->la_oversize_header.lzh\r\n"},
      // A link kept in a level-0 Unix extension, without a target, then a file under
      // LHarc's first header, which ends with the name and gives no CRC.
      {"la_symlink_missing_target.lzh", {"second"}, "[ﾘﾝｸ未作成]->bad_symlink\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::TempDir dir;
    fs::create_directories(dir.PosixPath("out"));
    bftest::Script script;
    script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    // Archives that hold an entry more than once write it over.
    const std::string log =
        lzhreader::ExtractAllInto(bftest::FixturePath("lzh"), c.archive, dir.PosixPath("out"), true);
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.Posix())) {
      EXPECT_FALSE(e.is_symlink()) << e.path();
      if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir.PosixPath("out/" + fs::path(c.archive).stem().string())).generic_string());
    }
    EXPECT_EQ(files, c.files);
    // A log given up to its last line is the whole log; else its start.
    const size_t nLog = strlen(c.log);
    const bool bWhole = nLog >= 2 && strcmp(c.log + nLog - 2, "\r\n") == 0;
    EXPECT_EQ(bWhole ? log : log.substr(0, nLog), c.log);
  }
}

}  // namespace
