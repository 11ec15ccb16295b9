// What the TAR family writes, the program's own TAR readers give back: the same
// names (long, Japanese, one code page 932 cannot hold), bytes, empty files and
// empty folders.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "WriterCall.h"
#include "ArchiveJob.h"
#include "TarTestSupport.h"
#include "bftest/testing.h"
#include "tar/TarCompress.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"

namespace {

namespace fs = std::filesystem;

// Maps each path below root, made relative with '/' separators, to its bytes. Folders get a
// trailing slash and an empty value, so comparing two maps also compares empty files and empty
// folders.
std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).generic_string();
    tree[e.is_directory() ? rel + "/" : rel] = e.is_directory() ? "" : bftest::ReadFileBytes(e.path().string());
  }
  return tree;
}

template <class TWriter, class TReader>
void RoundTrip(const char* lpszExtension) {
  SCOPED_TRACE(lpszExtension);
  bftest::TempDir dir;
  bftest::Script script;
  // Every message box is answered OK so none can block the run; the check at the end still fails
  // the test if any box was shown.
  script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  // deep is 5 + 121 + 91 = 217 bytes, so both names under it exceed the 100-byte header field.
  const std::string deep = "long/" + std::string(120, 'd') + "/" + std::string(90, 'e') + "/";
  const std::map<std::string, std::string> files = {
      {"docs/readme.txt", tartest::Text(70000, 3)},
      {"docs/日本語の名前.txt", tartest::Text(1234, 5)},
      {"docs/ﾊﾝｶｸ/表.csv", tartest::Text(300, 7)},
      {"docs/empty.txt", ""},
      {"media/block.bin", tartest::Noise(512, 17)},
      {"한글/파일.txt", tartest::Text(999, 17)},
      {deep + std::string(150, 'f') + ".txt", tartest::Text(4321, 23)},
      {deep + "長い名前の日本語のファイル" + std::string(60, 'x') + ".txt", tartest::Text(77, 29)},
  };
  std::vector<CString> names;
  for (const auto& [name, bytes] : files) {
    bftest::WriteFileBytes(dir.PosixPath("src/" + name), bytes);
    names.emplace_back(name.c_str());
  }
  // The empty folder is given by its name with a trailing slash, so it must come back with nothing
  // in it.
  fs::create_directories(dir.PosixPath("src/空のフォルダ"));
  names.emplace_back("空のフォルダ/");
  fs::create_directories(dir.PosixPath("out"));
  fs::create_directories(dir.PosixPath("x"));

  bftest::JobSettings settings;
  CArchiveJob job;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("src")) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
  settings.output.strName = "round";
  TWriter writer;
  bftest::Writing(writer).CompressAll(&settings, names.data(), static_cast<int>(names.size()), 3);

  // The output folder becomes the reader's source and x its destination. With the automatic folder
  // off, x must hold exactly src's tree for the comparison to pass.
  settings.m_strSettingSelectedFolder = settings.output.strFolder;
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("x")) + "\\").c_str();
  settings.m_bUnCompressAutoFolder = FALSE;
  TReader reader;
  const CString strArchive = CString("round") + lpszExtension;
  reader.ExtractAll(bftest::WholeRequestFor(settings, strArchive), job.m_context);

  EXPECT_EQ(TreeOf(dir.PosixPath("x")), TreeOf(dir.PosixPath("src")));
  EXPECT_TRUE(script.MessageBoxes().empty());
}

TEST(TarRoundTripTest, ProgramsReadersGiveBackWhatTheWritersPutIn) {
  RoundTrip<CTarCompress, CUnTar>(".tar");
  RoundTrip<CTgzCompress, CUnTgz>(".tar.gz");
  RoundTrip<CTbzCompress, CUnTbz>(".tar.bz2");
}

}  // namespace
