// The TarCompressTest fixture, shared with the suite that runs it by job code.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ExeImages.h"
#include "TarTestSupport.h"
#include "WriterTestFixture.h"
#include "bftest/testing.h"
#include "tar/TarCompress.h"

namespace {

namespace fs = std::filesystem;

// Each byte comes from an 18-character table at (i * seed + i / 7) % 18, so the content depends
// only on n and seed. With seed 1, i = 7 picks index 8, the blank.
std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>("abcdefgh ijklmnop\n"[(i * seed + i / 7) % 18]);
  return s;
}

using writertest::FilesUnder;

// Raw names are converted by NameFromArchive in archive order, so tests compare them with the
// UTF-8 names they wrote.
[[maybe_unused]] std::vector<std::string> NamesOf(const tartest::Archive& archive) {
  std::vector<std::string> names;
  for (const auto& e : archive.entries) names.push_back(bfwin::NameFromArchive(e.rawName, false));
  return names;
}

// Returns the first entry whose converted name matches, or nullptr when none does.
[[maybe_unused]] const tartest::Entry* Find(const tartest::Archive& archive, const std::string& name) {
  for (const auto& e : archive.entries)
    if (bfwin::NameFromArchive(e.rawName, false) == name) return &e;
  return nullptr;
}

enum class Format { kTar, kTgz, kTbz };

class TarCompressTest : public writertest::WriterTest {
protected:
  // These defaults apply to every test: output arc.tar, gzip level 9 and bzip2 block 9. Tests
  // change them before a run.
  void SetUp() override {
    WriterTest::SetUp();
    m_settings.output.strName = "arc.tar";
    m_settings.m_nGZipLevel = 9;
    m_settings.m_nBZip2Block = 9;
  }

  // Picks the writer by format, passes nSource through unchanged and returns CompressAll's result.
  int All(std::vector<CString> names, int nSource = 1, Format format = Format::kTar) {
    const int n = static_cast<int>(names.size());
    switch (format) {
      case Format::kTgz: {
        CTgzCompress writer;
        return Flags(writer).CompressAll(&m_settings, names.data(), n, nSource);
      }
      case Format::kTbz: {
        CTbzCompress writer;
        return Flags(writer).CompressAll(&m_settings, names.data(), n, nSource);
      }
      default: {
        CTarCompress writer;
        return Flags(writer).CompressAll(&m_settings, names.data(), n, nSource);
      }
    }
  }
  // Always the gzip writer here and the bzip2 writer below, which is why those tests expect
  // .tar.gz and .tar.bz2 outputs.
  void EachFile(std::vector<CString> names) {
    CTgzCompress writer;
    Flags(writer).CompressEachFile(&m_settings, names.data(), static_cast<int>(names.size()));
  }
  void EachFolder(std::vector<CString> names) {
    CTbzCompress writer;
    Flags(writer).CompressEachFolder(&m_settings, names.data(), static_cast<int>(names.size()));
  }
};

}  // namespace
