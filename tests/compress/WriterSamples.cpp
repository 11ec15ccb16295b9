// Not a test: a tool in a test's form. Run alone, with BF_WRITER_SAMPLES naming a
// folder, it writes every run of every writer over one fixed tree (fixed times,
// nested folders, an empty file and folder, a large compressible file, names in
// code page 932 and beyond) into that folder, so that scripts/compare-writers.sh
// can compare the archives of two builds byte for byte:
//
//   BF_WRITER_SAMPLES=/tmp/s test_compress --gtest_also_run_disabled_tests --gtest_filter='WriterSamples.*'
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "WriterTestFixture.h"
#include "lzh/LzhCompress.h"
#include "tar/BZip2Compress.h"
#include "tar/GzipCompress.h"
#include "tar/TarCompress.h"
#include "text/Base64Encoder.h"
#include "text/BinHexEncoder.h"
#include "text/UueEncoder.h"
#include "zip/ZipCompress.h"

namespace {

namespace fs = std::filesystem;

// Whether the writer makes archives (all names, each folder) besides single files.
template <class TWriter, class = void>
constexpr bool kIsArchive = false;
template <class TWriter>
constexpr bool kIsArchive<TWriter, std::void_t<decltype(&TWriter::CompressEachFolder)>> = true;

// Whether the writer puts all names into one output without asking where they came
// from (the text encoders).
template <class TWriter, class = void>
constexpr bool kEncodesAll = false;
template <class TWriter>
constexpr bool kEncodesAll<TWriter, std::void_t<decltype(std::declval<TWriter&>().CompressAll(
                                        std::declval<const CompressRequest&>(), std::declval<CRunContext&>()))>> =
    !kIsArchive<TWriter>;

class WriterSamples : public writertest::WriterTest {
protected:
  void SetUp() override {
    WriterTest::SetUp();
    const char* pszSamples = std::getenv("BF_WRITER_SAMPLES");
    if (!pszSamples) GTEST_SKIP() << "BF_WRITER_SAMPLES names no folder";
    m_samples = pszSamples;
    std::string big;
    for (int i = 1; i <= 60000; ++i) big += "line " + std::to_string(i) + " of the large compressible file\n";
    Source("a.txt", "hello\n");
    Source("empty.txt", "");
    Source("zeros.bin", std::string(70000, '\0'));
    Source("sub/b.txt", "nested\n");
    Source("sub/big.log", big);
    Source("sub/deeper/c.dat", "deeper\n");
    Source("sub/名前.bin", "mixed\n");
    Source("日本語フォルダ/表ソ能.txt", "kanji\n");
    Source("한글/파일.txt", "hangul\n");
    fs::create_directories(SourcePath("empty folder"));
    for (const auto& e : fs::recursive_directory_iterator(SourcePath(""))) writertest::SetModified(e.path(), 1614834368);
    writertest::SetModified(SourcePath(""), 1614834368);
    m_files = {"a.txt", "empty.txt", "zeros.bin", "sub/b.txt", "sub/big.log", "sub/deeper/c.dat", "sub/名前.bin",
               "日本語フォルダ/表ソ能.txt", "한글/파일.txt"};
    m_tree = m_files;
    m_tree.push_back("empty folder/");
  }

  // Runs of one writer into the folder named variant: each file, and of an
  // archive writer all names and each folder.
  template <class TWriter>
  void Runs(const std::string& variant, const char* lpszExtension) {
    const std::string out = m_samples + "/" + variant;
    fs::create_directories(out + "/each-file");
    fs::create_directories(out + "/each-folder");
    m_settings.output.strFolder = (bftest::WinPathOf(out + "/each-file") + "\\").c_str();
    m_settings.output.strName = "";
    TWriter writer;
    Flags(writer).CompressEachFile(&m_settings, m_files.data(), static_cast<int>(m_files.size()));
    if constexpr (kIsArchive<TWriter>) {
      m_settings.output.strFolder = (bftest::WinPathOf(out) + "\\").c_str();
      m_settings.output.strName = (std::string("all") + lpszExtension).c_str();
      Flags(writer).CompressAll(&m_settings, m_tree.data(), static_cast<int>(m_tree.size()), 2);
      m_settings.output.strFolder = (bftest::WinPathOf(out + "/each-folder") + "\\").c_str();
      Flags(writer).CompressEachFolder(&m_settings, m_tree.data(), static_cast<int>(m_tree.size()));
    } else if constexpr (kEncodesAll<TWriter>) {
      m_settings.output.strFolder = (bftest::WinPathOf(out) + "\\").c_str();
      m_settings.output.strName = (std::string("all") + lpszExtension).c_str();
      Flags(writer).CompressAll(&m_settings, m_tree.data(), static_cast<int>(m_tree.size()));
    }
  }

  std::string m_samples;
  std::vector<CString> m_files;
  std::vector<CString> m_tree;
};

TEST_F(WriterSamples, DISABLED_EveryRunOfEveryWriter) {
  m_settings.m_bCompressNonCompress = TRUE;
  m_settings.m_bFolderCompressNonCompress = TRUE;
  m_settings.m_strNonCompressList = "*.log/";
  for (int level : {0, 1, 6, 9}) {
    m_settings.m_nZipLevel = static_cast<short>(level);
    Runs<CZipCompress>("zip" + std::to_string(level), ".zip");
  }
  for (int header : {0, 1, 2}) {
    m_settings.m_nLzhHeader = static_cast<short>(header);
    for (int level : {1, 2}) {
      m_settings.m_nLzhLevel = static_cast<short>(level);
      Runs<CLzhCompress>("lzh-h" + std::to_string(header) + "-l" + std::to_string(level), ".lzh");
    }
  }
  for (int level : {1, 9}) {
    m_settings.m_nGZipLevel = static_cast<short>(level);
    m_settings.m_nBZip2Block = static_cast<short>(level);
    const std::string n = std::to_string(level);
    Runs<CTarCompress>("tar" + n, ".tar");
    Runs<CTgzCompress>("tgz" + n, ".tar.gz");
    Runs<CTbzCompress>("tbz" + n, ".tar.bz2");
    Runs<CGzipCompress>("gz" + n, ".gz");
    Runs<CBZip2Compress>("bz2" + n, ".bz2");
  }
  // The MIME form is left out: its message identifier takes the time and a random number.
  m_settings.m_nBase64Header = CBase64Encoder::kFormBeginBase64;
  m_settings.m_nBase64LineLength = 76;
  Runs<CBase64Encoder>("b64", ".b64");
  m_settings.m_nBase64LineLength = 60;
  Runs<CBase64Encoder>("b64-60", ".b64");
  for (BOOL bSize : {FALSE, TRUE}) {
    const std::string n = bSize ? "-size" : "";
    m_settings.m_bUueSize = m_settings.m_bXxeSize = bSize;
    Runs<CUueEncoder>("uue" + n, ".uue");
    Runs<CXxeEncoder>("xxe" + n, ".xxe");
  }
  Runs<CBinHexEncoder>("hqx", ".hqx");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

}  // namespace
