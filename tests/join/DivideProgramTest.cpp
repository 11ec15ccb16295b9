// The real Divide program, as the build pads it: it finds a trailer appended
// to its image, and ends with its message when there is none.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ImageSizeMark.h"
#include "JoinTestSupport.h"

namespace {

struct Outcome {
  int exitCode = -1;
  std::string err;
};

Outcome RunDivide(const std::string& posixExe) {
  std::filesystem::permissions(posixExe, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  const std::string errPath = posixExe + ".err";
  const std::string command = "cd / && BF_HEADLESS=1 '" + posixExe + "' 2>'" + errPath + "' >/dev/null";
  Outcome outcome;
  const int status = std::system(command.c_str());
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.err = bftest::ReadFileBytes(errPath);
  return outcome;
}

TEST(DivideProgramTest, ImageCarriesItsPaddedLength) {
  const std::string image = bftest::ReadFileBytes(DIVIDE_IMAGE);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.size() % 4096, 0u);
  const size_t nAt = image.find(std::string(DIVIDE_IMAGE_MARK, sizeof DIVIDE_IMAGE_MARK));
  ASSERT_NE(nAt, std::string::npos);
  EXPECT_EQ(divide::ReadLittleEndian(reinterpret_cast<const unsigned char*>(image.data()) + nAt + 16, 8),
            image.size());
}

TEST(DivideProgramTest, FindsTheTrailerBehindItsOwnImage) {
  const std::string image = bftest::ReadFileBytes(DIVIDE_IMAGE);
  ASSERT_FALSE(image.empty());
  divide::DivideTrailer t;
  t.nCount = 1;
  t.nSize = 3;
  t.strSourceName = "data.bin";
  t.strPieceBase = "data";
  t.pieceCrcs = {0x1234};
  t.nWholeCrc = 0x1234;
  const std::string trailer = divide::TrailerBytes(t);
  const struct {
    const char* what;
    std::string appended;
    int exitCode;
    const char* expected;
  } cases[] = {
      // Headless, nobody is there to press a button: the dialog is cancelled.
      {"whole trailer", trailer, 0, "[dialog] Divide -> IDCANCEL"},
      {"nothing appended", "", 255, "ヘッダ情報が見つかりません。"},
      {"cut-off trailer", trailer.substr(0, trailer.size() - 5), 255, "ヘッダ情報が見つかりません。"},
  };
  for (const auto& c : cases) {
    bftest::TempDir dir;
    bftest::WriteFileBytes(dir.PosixPath("data.exe"), image + c.appended);
    const Outcome outcome = RunDivide(dir.PosixPath("data.exe"));
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.expected), std::string::npos) << c.what << "\n" << outcome.err;
  }
}

}  // namespace
