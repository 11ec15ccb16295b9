// The ZipCompressTest fixture, shared with the suite that runs it by job code.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "WriterTestFixture.h"
#include "ZipTestSupport.h"

namespace {

// Builds compressible text from an 18-character alphabet. With seed 1, position 0 picks 'a' and
// position 7 picks index (7 + 1) % 18 = 8, the space. Other seeds give other sequences.
std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>("abcdefgh ijklmnop\n"[(i * seed + i / 7) % 18]);
  return s;
}

// Scrambles the small seed so that neighbouring seeds give unrelated byte streams.
[[maybe_unused]] std::string Noise(size_t n, unsigned seed = 7) { return writertest::Noise(n, seed * 2654435761u + 1); }

using writertest::FilesUnder;
using writertest::Find;
using writertest::NamesOf;

class ZipCompressTest : public writertest::WriterTest {
protected:
  // The default for each test is "arc.zip" at level 9 with no password. Files on the list ".zip",
  // ".jpg" and ".mp3" are stored.
  void SetUp() override {
    WriterTest::SetUp();
    m_settings.output.strName = "arc.zip";
    m_settings.m_nZipLevel = 9;
    m_settings.m_bZipPassword = FALSE;
    m_settings.m_bCompressNonCompress = TRUE;
    m_settings.m_bFolderCompressNonCompress = TRUE;
    m_settings.m_bItemCompressNonCompress = TRUE;
    m_settings.m_strNonCompressList = "*.zip/*.jpg/*.mp3/";
  }

  // nSource 1 is the selected-files form; the folder-source test passes 2. The return value is
  // CompressAll's result.
  int All(std::vector<CString> names, int nSource = 1) {
    CZipCompress writer;
    return Flags(writer).CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), nSource);
  }
  void EachFile(std::vector<CString> names) {
    CZipCompress writer;
    Flags(writer).CompressEachFile(&m_settings, names.data(), static_cast<int>(names.size()));
  }
  void EachFolder(std::vector<CString> names) {
    CZipCompress writer;
    Flags(writer).CompressEachFolder(&m_settings, names.data(), static_cast<int>(names.size()));
  }
};

}  // namespace
