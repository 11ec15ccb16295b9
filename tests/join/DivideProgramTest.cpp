// The real Divide program, as the build pads it: it finds a trailer appended
// to its image, and ends with its message when there is none.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ImageSizeMark.h"
#include "JoinTestSupport.h"
#include "XDisplayTestSupport.h"
#include "win/text.h"

// The process environment is copied, without DISPLAY and BF_HEADLESS, for the program spawned on
// the virtual display.
extern char** environ;

namespace {

// exitCode stays -1 when the program did not end by exiting, for example when a signal ended it;
// err holds everything it wrote to standard error.
struct Outcome {
  int exitCode = -1;
  std::string err;
};

// Owner permissions are added because the image is written as a plain file. The program runs from
// the root folder with BF_HEADLESS=1. Its standard error goes to a file beside the image, and its
// standard output is discarded.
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

// The trailer of a three-byte file split into one piece.
std::string OnePieceTrailer(const std::string& strSourceName, const std::string& strPieceBase) {
  // Only one piece of three bytes is described. The CRCs need not match any real piece, because no
  // case here gets as far as a join: the headless dialog is cancelled first.
  divide::DivideTrailer t;
  t.nCount = 1;
  t.nSize = 3;
  t.strSourceName = strSourceName;
  t.strPieceBase = strPieceBase;
  t.pieceCrcs = {0x1234};
  t.nWholeCrc = 0x1234;
  return divide::TrailerBytes(t);
}

// The build pads the image to a multiple of 4096 bytes. Sixteen bytes past the start of the mark,
// eight little-endian bytes must hold that padded length, which is how the program can find where
// the appended trailer begins.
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
  const std::string trailer = OnePieceTrailer("data.bin", "data");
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
  // Each case writes a fresh data.exe, the image followed by the appended bytes. A missing
  // trailer, or one cut short by five bytes, ends the program with status 255 and the header
  // message instead of the dialog.
  for (const auto& c : cases) {
    bftest::TempDir dir;
    bftest::WriteFileBytes(dir.PosixPath("data.exe"), image + c.appended);
    const Outcome outcome = RunDivide(dir.PosixPath("data.exe"));
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.expected), std::string::npos) << c.what << "\n" << outcome.err;
  }
}

// 五十MB.bin split on Windows: the trailer holds the names in code page 932,
// where the second byte of 十 is 0x5C.
TEST(DivideProgramTest, FindsATrailerWhoseNamesHoldA5CSecondByte) {
  const std::string image = bftest::ReadFileBytes(DIVIDE_IMAGE);
  ASSERT_FALSE(image.empty());
  std::string source, base;
  // In code page 932 these names hold 0x5C as a trailing byte. A scan that took that byte alone
  // for a '\\' would cut the names there and miss the trailer.
  ASSERT_TRUE(bfwin::Utf8ToCp932("五十MB.bin", &source));
  ASSERT_TRUE(bfwin::Utf8ToCp932("五十MB", &base));
  bftest::TempDir dir;
  // The program's own path holds the character as well, through the folder it runs from.
  std::filesystem::create_directories(dir.PosixPath("十"));
  const std::string exe = dir.PosixPath("十/五十MB.exe");
  bftest::WriteFileBytes(exe, image + OnePieceTrailer(source, base));
  const Outcome outcome = RunDivide(exe);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("[dialog] Divide -> IDCANCEL"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("ヘッダ情報が見つかりません。"), std::string::npos) << outcome.err;
}

// On a desktop the join program shows its window; the end signal of a
// session or of `timeout` ends it as its close box does, not only SIGKILL.
TEST(DivideProgramTest, EndSignalClosesTheWindowAndEndsTheProgram) {
  // Both tools must be installed: Xvfb gives a display to show the window on, and xdotool finds
  // the window on it.
  ASSERT_TRUE(bftest::NeedTool("Xvfb"));
  ASSERT_TRUE(bftest::NeedTool("xdotool"));
  pid_t xvfb = -1;
  std::string display;
  ASSERT_TRUE(xdisplay::StartXvfb(&xvfb, &display));
  const std::string image = bftest::ReadFileBytes(DIVIDE_IMAGE);
  ASSERT_FALSE(image.empty());
  bftest::TempDir dir;
  const std::string exe = dir.PosixPath("data.exe");
  bftest::WriteFileBytes(exe, image + OnePieceTrailer("data.bin", "data"));
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);

  // Without BF_HEADLESS, and with DISPLAY naming the new server, the program shows its real window
  // instead of answering its dialogs headlessly.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("BF_HEADLESS=", 0) != 0) env.push_back(v);
  }
  env.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  // The pointers into env stay valid because env is not changed after this point. The list ends
  // with a null, as the spawn call's environment requires.
  for (auto& v : env) envp.push_back(&v[0]);
  envp.push_back(nullptr);
  const pid_t divide = xdisplay::Spawn({exe}, envp.data());
  ASSERT_GT(divide, 0);
  // The condition is polled up to 600 times at 50 ms, so each wait gives up after about 30
  // seconds.
  auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 600; i++) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  // The window counts as shown once a visible window titled exactly "Divide" exists.
  const bool shown = waitFor([&] {
    return !xdisplay::Output("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Divide$' 2>/dev/null").empty();
  });
  EXPECT_TRUE(shown) << "the window never showed";
  // SIGTERM is sent only after the window is up, so the signal reaches a program whose window is
  // shown.
  kill(divide, SIGTERM);
  int status = 0;
  const bool ended = waitFor([&] { return waitpid(divide, &status, WNOHANG) == divide; });
  EXPECT_TRUE(ended) << "SIGTERM did not end the program";
  // If the program outlives the wait, it is killed and reaped so that the test leaves no process
  // behind.
  if (!ended) {
    kill(divide, SIGKILL);
    waitpid(divide, &status, 0);
  } else {
    // A normal exit shows that the program handled the signal and closed itself. Being ended by
    // the signal's default action would fail this.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal, not by itself";
  }
  // The virtual display is stopped and reaped whatever the outcome above.
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
}

}  // namespace
