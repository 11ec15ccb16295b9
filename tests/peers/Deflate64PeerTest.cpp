// Deflate64 archives made by 7-Zip come out of our ZIP reader byte for byte: long
// runs (the 16-bit length code), repeats from past 32 KB back, text and noise.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "../extract/ZipTestArchive.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "zip/UnZip.h"

namespace fs = std::filesystem;

namespace {

// Reads n bytes at `at` as a little-endian number, highest byte first into the shift: bytes 0x34
// 0x12 give 0x1234.
uint32_t Le(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}

// The entry names in the order of the central directory, and their methods.
std::vector<std::pair<std::string, int>> EntriesOf(const std::string& zip) {
  std::vector<std::pair<std::string, int>> entries;
  // The last end-of-central-directory signature is taken; without one the list is empty.
  const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return entries;
  // Offset 16 of that record holds where the central directory starts.
  size_t at = Le(zip, end + 16, 4);
  // Offset 10 holds the total entry count; the loop also stops when a 46-byte fixed header would
  // run past the data.
  for (uint32_t i = 0, n = Le(zip, end + 10, 2); i < n && at + 46 <= zip.size(); ++i) {
    const uint32_t nName = Le(zip, at + 28, 2);
    // The name follows the fixed header; its length sits at offset 28 and the method at offset 10.
    entries.emplace_back(zip.substr(at + 46, nName), static_cast<int>(Le(zip, at + 10, 2)));
    // The next header starts after the name, the extra field (offset 30) and the comment (offset
    // 32).
    at += 46 + nName + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
  }
  return entries;
}

TEST(Deflate64Peer, SevenZipDeflate64ArchiveExtractsByteForByte) {
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  bftest::TempDir dir;
  const std::string src = dir.PosixPath("src");
  const std::string noise = ziptest::Noise(50000, 9);
  // runs.bin gives matches longer than plain Deflate's 258-byte limit; far.bin repeats the same
  // noise after the text.
  std::map<std::string, std::string> files = {
      {"text.txt", ziptest::Text(400000)},
      {"runs.bin", std::string(300000, 'z') + std::string(70000, '\0')},
      {"far.bin", noise + ziptest::Text(20000) + noise},
      {"noise.bin", ziptest::Noise(100000, 4)},
      {"empty.txt", ""},
  };
  for (const auto& [name, bytes] : files) bftest::WriteFileBytes(src + "/" + name, bytes);
  const std::string archive = dir.PosixPath("archives/d64.zip");
  fs::create_directories(dir.PosixPath("archives"));
  fs::create_directories(dir.PosixPath("out"));
  ASSERT_EQ(std::system(("cd '" + src + "' && 7zz a -tzip -mm=Deflate64 '" + archive + "' . >/dev/null 2>&1").c_str()), 0);

  std::vector<CString> names;
  int nDeflate64 = 0;
  for (const auto& [name, method] : EntriesOf(bftest::ReadFileBytes(archive))) {
    names.push_back(name.c_str());
    // Method 9 is Deflate64 in the ZIP format.
    nDeflate64 += method == 9;
  }
  ASSERT_EQ(names.size(), files.size());
  EXPECT_GE(nDeflate64, 3) << "7-Zip stores what does not shrink, but not the text and the runs";

  bftest::JobSettings settings;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("archives")) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
  CArchiveJob job;
  CUnZip reader;
  // Every name from the central directory is selected, so the whole archive is extracted.
  reader.ExtractSelected(bftest::SelectedRequestFor(settings, names.data(), static_cast<int>(names.size()), "d64.zip", 2), job.m_context);
  EXPECT_EQ(std::string(job.m_context.log.GetText()), "");

  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir.PosixPath("out")))
    if (e.is_regular_file()) out[e.path().filename().string()] = bftest::ReadFileBytes(e.path().string());
  ASSERT_EQ(out.size(), files.size());
  // Comparing with == keeps gtest from printing whole files when they differ.
  for (const auto& [name, bytes] : files) EXPECT_TRUE(out[name] == bytes) << name << " differs";
}

}  // namespace
