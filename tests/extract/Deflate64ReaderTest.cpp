// Deflate64 in the ZIP reader: archives of 7-Zip and of other programs.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <zlib.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "Crc32.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "zip/UnZip.h"

namespace fs = std::filesystem;

namespace {

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  while (out.size() < n) out += s;
  out.resize(n);
  return out;
}

std::map<std::string, std::string> FilesUnder(const std::string& posix) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(posix))
    if (e.is_regular_file()) files[e.path().filename().string()] = bftest::ReadFileBytes(e.path().string());
  return files;
}

struct Extracted {
  std::string log;
  std::map<std::string, std::string> files;  // by file name
};

Extracted ExtractSelected(const std::string& fixture, std::vector<CString> names) {
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("out"));
  bftest::JobSettings settings;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(bftest::FixturePath("zip")) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
  CArchiveJob job;
  CUnZip reader;
  reader.ExtractSelected(bftest::SelectedRequestFor(settings, names.data(), static_cast<int>(names.size()), fixture.c_str(), 2), job.m_context);
  return {std::string(job.m_context.log.GetText()), FilesUnder(dir.PosixPath("out"))};
}

TEST(Inflate64, ReaderExtracts7ZipDeflate64EntriesAndADeflateEntryAfterThem) {
  // far.bin repeats 40000 bytes of noise (distances past 32K), runs.txt is long
  // runs (length code 285 with its extra bits); runs8.txt is the same bytes in
  // Deflate, where code 285 is 258 again.
  const Extracted x = ExtractSelected("deflate64_7zz.zip", {"far.bin", "runs.txt", "runs8.txt"});
  EXPECT_EQ(x.log, "");
  const std::string runs = std::string(200000, 'a') + Repeat("xyz", 3000);
  ASSERT_EQ(x.files.size(), 3u);
  EXPECT_TRUE(x.files.at("runs.txt") == runs);
  EXPECT_TRUE(x.files.at("runs8.txt") == runs);
  const std::string& far = x.files.at("far.bin");
  ASSERT_EQ(far.size(), 81000u);
  EXPECT_EQ(crc::Crc32(0, far.data(), far.size()), 3416278895u);
}

TEST(Inflate64, ReaderExtractsAnotherProgramsDeflate64Archive) {
  // The selection comes in the archive's order, as the archive view gives it.
  std::vector<std::string> order;
  for (int i = 1; i <= 20; ++i) order.push_back("test-file." + std::to_string(i));
  std::sort(order.begin(), order.end());
  std::vector<CString> names;
  for (const std::string& name : order) names.push_back(name.c_str());
  const Extracted x = ExtractSelected("deflate64_multi.zip", names);
  EXPECT_EQ(x.log, "") << "every entry's CRC held";
  ASSERT_EQ(x.files.size(), 20u);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(x.files.at("test-file." + std::to_string(i)).size(), 65695u * i);
}

}  // namespace
