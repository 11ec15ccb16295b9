// Helpers shared by the test suites.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace testing {
class AssertionResult;
}

namespace bftest {

// A fresh folder under the build's temporary area, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Posix() const { return m_posix; }  // no trailing '/'
  std::string PosixPath(const std::string& rel) const { return m_posix + "/" + rel; }

private:
  std::string m_posix;
};

// Writes bytes to a POSIX path, creating folders on the way.
void WriteFileBytes(const std::string& posixPath, const std::string& bytes);
std::string ReadFileBytes(const std::string& posixPath);

// Sets the time zone (TZ) the process, and the programs it starts, convert local
// times in, and puts the old one back at the end of its life.
class InZone {
public:
  explicit InZone(const char* tz);
  ~InZone();
  InZone(const InZone&) = delete;
  InZone& operator=(const InZone&) = delete;

private:
  bool m_had;
  std::string m_old;
};

// The Windows path the program sees for a POSIX path.
std::string WinPathOf(const std::string& posixPath);

// The path of a fixture under tests/fixtures/.
std::string FixturePath(const std::string& rel);

// Peer tools: whether one is on PATH, and a shell command's exit code (-1 when it
// did not end by itself) with what it printed on both streams.
bool HaveTool(const std::string& name);
// A peer check whose tool is missing fails, naming the Debian package that brings it,
// rather than passing unseen: ASSERT_TRUE(NeedTool("lhasa")) (or EXPECT_TRUE in a loop).
// Tools go by their own names (lhasa, jlha, 7zz, bsdtar), never by a name such as
// `lha` that the alternatives system may point at another program.
::testing::AssertionResult NeedTool(const std::string& name);
int RunTool(const std::string& command, std::string* output);
// A shell command run under a UTF-8 locale with nothing shown; std::system's status
// (0 when it succeeded).
int RunQuiet(const std::string& command);
// A path in single quotes for the shell.
std::string Quote(const std::string& s);

// A private Xvfb with one screen of `screen` ("1024x768x24") on a display it
// picks itself and names (":N" in *display) once it accepts clients: tests
// started side by side never share one server. The server never resets, and
// ends with the test program if the test does not end it (SIGTERM, then
// waitpid) first.
::testing::AssertionResult StartXvfb(const std::string& screen, pid_t* pid, std::string* display);

// Every file with its bytes and every folder (ending in '/') below a folder.
std::map<std::string, std::string> FileTree(const std::string& posix);
// A test failure for each file or folder of expected that actual lacks or holds with
// other bytes, and for a differing count.
void ExpectSameTree(const std::map<std::string, std::string>& expected,
                    const std::map<std::string, std::string>& actual);

}  // namespace bftest
