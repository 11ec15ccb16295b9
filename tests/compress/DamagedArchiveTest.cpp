// Archives the program's writers made, damaged one byte at a time in their headers or
// cut short, and read back by the program's readers: every run writes each file whole
// or says in the error log what it could not write. A damaged archive never passes for
// a whole one with a file missing, renamed or cut.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "WriterCall.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "lzh/LzhCompress.h"
#include "lzh/UnLzh.h"
#include "tar/TarCompress.h"
#include "tar/UnTar.h"
#include "text/UnUue.h"
#include "text/UueEncoder.h"
#include "zip/UnZip.h"
#include "zip/ZipCompress.h"

namespace {

namespace fs = std::filesystem;

typedef std::map<std::string, std::string> Tree;  // file name -> bytes

std::string Text(size_t n, unsigned seed) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string((i * 7 + seed) % 1000) + " of the text\n";
  s.resize(n);
  return s;
}

const Tree& Sources() {
  static const Tree tree = {
      {"a.txt", Text(700, 1)},
      {"dir/b.txt", Text(300, 2)},
      {"dir/sub/c.txt", Text(1200, 3)},
      {"d.txt", "d"},
      {"e.txt", Text(90, 5)},
  };
  return tree;
}

Tree TreeOf(const std::string& root) {
  Tree tree;
  if (!fs::exists(root)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) tree[fs::relative(e.path(), root).generic_string()] = bftest::ReadFileBytes(e.path().string());
  return tree;
}

// The output a run makes of the sources (of the top-level files alone without
// folders), as bytes; run is given the settings, the job and the names.
std::string Made(const std::string& extension, bool bFolders,
                 const std::function<void(bftest::JobSettings&, CArchiveJob&, std::vector<CString>&)>& run) {
  bftest::TempDir dir;
  std::vector<CString> names;
  for (const auto& [name, bytes] : Sources()) {
    if (!bFolders && name.find('/') != std::string::npos) continue;
    bftest::WriteFileBytes(dir.PosixPath("src/" + name), bytes);
    names.emplace_back(name.c_str());
  }
  fs::create_directories(dir.PosixPath("out"));
  bftest::JobSettings settings;
  CArchiveJob job;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("src")) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
  settings.output.strName = ("made" + extension).c_str();
  run(settings, job, names);
  return bftest::ReadFileBytes(dir.PosixPath("out/made" + extension));
}

// The archive a writer makes of the sources.
template <class TWriter>
std::string Write(const std::string& extension, const std::function<void(bftest::JobSettings&)>& options = nullptr) {
  return Made(extension, true, [&](bftest::JobSettings& settings, CArchiveJob& job, std::vector<CString>& names) {
    if (options) options(settings);
    TWriter writer;
    bftest::Writing(writer).CompressAll(&settings, names.data(), static_cast<int>(names.size()), 1);
  });
}

// The text an encoder makes of the top-level sources.
template <class TEncoder>
std::string Encode(const std::string& extension) {
  return Made(extension, false, [](bftest::JobSettings& settings, CArchiveJob& job, std::vector<CString>& names) {
    TEncoder encoder;
    bftest::Writing(encoder).CompressAll(&settings, names.data(), static_cast<int>(names.size()));
  });
}

// Extracts the bytes as an archive into a fresh folder: what was written and the log.
template <class TReader>
std::pair<Tree, std::string> Read(const std::string& bytes, const std::string& extension) {
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("src/damaged" + extension), bytes);
  fs::create_directories(dir.PosixPath("out"));
  bftest::JobSettings settings;
  CArchiveJob job;
  job.m_context.OverwriteAll = 1;  // a damaged name may meet another entry's
  settings.m_bUnCompressAutoFolder = FALSE;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("src")) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
  TReader reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, ("damaged" + extension).c_str()), job.m_context);
  return {TreeOf(dir.PosixPath("out")), std::string(job.m_context.log.GetText())};
}

// A run over damaged bytes that wrote a different set of files, or other bytes,
// without a line in the log; "" when there is none.
template <class TReader>
std::string SilentFault(const std::string& damaged, const std::string& extension, const Tree& whole) {
  const auto [tree, log] = Read<TReader>(damaged, extension);
  if (!log.empty() || tree == whole) return "";
  std::string what;
  for (const auto& [name, bytes] : whole)
    if (!tree.count(name)) what += " missing " + name;
    else if (tree.at(name) != bytes) what += " changed " + name;
  for (const auto& [name, bytes] : tree)
    if (!whole.count(name)) what += " extra " + name;
  return what;
}

// Every damage of the header bytes and (bCuts) every cut at a header's start, each as
// one run.
template <class TReader>
std::vector<std::string> SilentFaults(const std::string& archive, const std::string& extension,
                                      const std::vector<std::pair<size_t, size_t>>& headers, const Tree& whole,
                                      bool bCuts = true) {
  std::vector<std::string> faults;
  for (const auto& [nStart, nLength] : headers) {
    for (size_t i = nStart; i < nStart + nLength && i < archive.size(); ++i) {
      for (const unsigned char flip : {0x01, 0x80, 0xFF}) {
        std::string damaged = archive;
        damaged[i] = static_cast<char>(flip == 0xFF ? 0 : damaged[i] ^ flip);
        if (damaged == archive) continue;
        const std::string what = SilentFault<TReader>(damaged, extension, whole);
        if (!what.empty()) faults.push_back("byte " + std::to_string(i) + " flip " + std::to_string(flip) + ":" + what);
      }
    }
    if (!bCuts || nStart == 0) continue;
    const std::string what = SilentFault<TReader>(archive.substr(0, nStart), extension, whole);
    if (!what.empty()) faults.push_back("cut at " + std::to_string(nStart) + ":" + what);
  }
  return faults;
}

uint32_t Le(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The ZIP archive's local headers, central records and end record.
std::vector<std::pair<size_t, size_t>> ZipHeaders(const std::string& a) {
  std::vector<std::pair<size_t, size_t>> headers;
  for (size_t i = 0; i + 4 <= a.size(); ++i) {
    const uint32_t sig = Le(a, i, 4);
    if (sig == 0x04034b50) headers.push_back({i, 30 + Le(a, i + 26, 2) + Le(a, i + 28, 2)});
    else if (sig == 0x02014b50) headers.push_back({i, 46 + Le(a, i + 28, 2) + Le(a, i + 30, 2) + Le(a, i + 32, 2)});
    else if (sig == 0x06054b50) headers.push_back({i, 22});
  }
  return headers;
}

// The LZH archive's headers, and its end mark.
std::vector<std::pair<size_t, size_t>> LzhHeaders(const std::string& a) {
  std::vector<std::pair<size_t, size_t>> headers;
  size_t i = 0;
  while (i < a.size() && a[i] != 0) {
    const int level = static_cast<unsigned char>(a[i + 20]);
    size_t nHeader = 0, nNext = i;
    if (level == 2) {
      nHeader = Le(a, i, 2);
      nNext = i + nHeader + Le(a, i + 7, 4);
    } else {
      nHeader = static_cast<unsigned char>(a[i]) + 2;
      size_t nExt = level == 1 ? Le(a, i + nHeader - 2, 2) : 0;
      const size_t nBase = nHeader;
      while (nExt > 0) {
        nHeader += nExt;
        nExt = Le(a, i + nHeader - 2, 2);
      }
      nNext = i + nBase + Le(a, i + 7, 4);
    }
    headers.push_back({i, nHeader});
    i = nNext;
  }
  headers.push_back({i, 1});
  return headers;
}

// The fields of the TAR archive's header blocks that say what an entry is (every byte
// counts in the block's checksum alike), and the starts of its end blocks.
std::vector<std::pair<size_t, size_t>> TarHeaders(const std::string& a) {
  std::vector<std::pair<size_t, size_t>> headers;
  size_t i = 0;
  while (i + 512 <= a.size() && a.substr(i, 512) != std::string(512, '\0')) {
    // The name's start, the mode, the size, the checksum with the type, the magic.
    for (const auto& [nAt, nLength] : std::vector<std::pair<size_t, size_t>>{{0, 6}, {100, 8}, {124, 12}, {148, 9}, {257, 8}})
      headers.push_back({i + nAt, nLength});
    uint64_t nSize = std::stoull(a.substr(i + 124, 11), nullptr, 8);
    i += 512 + (nSize + 511) / 512 * 512;
  }
  headers.push_back({i, 2});
  headers.push_back({i + 512, 2});
  return headers;
}

class DamagedArchive : public ::testing::Test {
protected:
  void SetUp() override {
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    m_script.CancelUnscriptedDialogs();  // a damaged flag may ask for a password
  }
  bftest::Script m_script;
};

TEST_F(DamagedArchive, ZipHeadersDamagedOrCutAreNeverReadSilently) {
  const std::string archive = Write<CZipCompress>(".zip");
  ASSERT_EQ(Read<CUnZip>(archive, ".zip"), std::make_pair(Sources(), std::string()));
  EXPECT_EQ(SilentFaults<CUnZip>(archive, ".zip", ZipHeaders(archive), Sources()), std::vector<std::string>());
}

TEST_F(DamagedArchive, LzhHeadersOfEveryLevelDamagedOrCutAreNeverReadSilently) {
  for (short nLevel : {0, 1, 2}) {
    SCOPED_TRACE(nLevel);
    const std::string archive = Write<CLzhCompress>(".lzh", [nLevel](bftest::JobSettings& s) { s.m_nLzhHeader = nLevel; });
    ASSERT_EQ(Read<CUnLzh>(archive, ".lzh"), std::make_pair(Sources(), std::string()));
    EXPECT_EQ(SilentFaults<CUnLzh>(archive, ".lzh", LzhHeaders(archive), Sources()), std::vector<std::string>());
  }
}

TEST_F(DamagedArchive, TarHeadersDamagedOrCutAreNeverReadSilently) {
  const std::string archive = Write<CTarCompress>(".tar");
  ASSERT_EQ(Read<CUnTar>(archive, ".tar"), std::make_pair(Sources(), std::string()));
  // A TAR that ends where a header would begin is whole: several writers leave out
  // the end blocks, and GNU tar and bsdtar read such archives silently. A cut inside
  // a header is damage.
  EXPECT_EQ(SilentFaults<CUnTar>(archive, ".tar", TarHeaders(archive), Sources(), false), std::vector<std::string>());
  std::vector<std::string> cuts;
  for (const auto& [nStart, nLength] : TarHeaders(archive)) {
    if (nStart % 512 != 0 || nStart + 512 > archive.size()) continue;
    const std::string what = SilentFault<CUnTar>(archive.substr(0, nStart + 256), ".tar", Sources());
    if (!what.empty()) cuts.push_back("cut at " + std::to_string(nStart + 256) + ":" + what);
  }
  EXPECT_EQ(cuts, std::vector<std::string>());
}

TEST_F(DamagedArchive, XxeTextsWithDamagedHeaderOrEndLinesAreNeverReadSilently) {
  const std::string text = Encode<CXxeEncoder>(".xxe");
  Tree whole;
  for (const auto& [name, bytes] : Sources())
    if (name.find('/') == std::string::npos) whole[name] = bytes;
  ASSERT_EQ(Read<CUnXxe>(text, ".xxe"), std::make_pair(whole, std::string()));
  // The begin lines up to the name (which the form keeps nowhere else, so that a
  // damaged name cannot be told), the count of every data line (its data has no check),
  // the end lines and the byte counts.
  std::vector<std::pair<size_t, size_t>> lines;
  for (size_t i = 0; i < text.size();) {
    const size_t nEnd = text.find('\n', i);
    const size_t nLength = (nEnd == std::string::npos ? text.size() : nEnd + 1) - i;
    const std::string line = text.substr(i, nLength);
    const bool bCount = line[0] >= '0' && line[0] <= '9' && line.find(" bytes") != std::string::npos;
    const bool bData = line.size() > 3 && line.compare(0, 3, "end") != 0 && !bCount;
    if (line.compare(0, 6, "begin ") == 0) lines.push_back({i, 10});
    else lines.push_back({i, bData ? 1 : nLength});
    i += nLength;
  }
  // A text has no mark at its end: one cut between its files cannot be told from a
  // whole one.
  EXPECT_EQ(SilentFaults<CUnXxe>(text, ".xxe", lines, whole, false), std::vector<std::string>());
}

}  // namespace
