// The system and Windows folders as the kernel reports them: the same
// folders the shell's CSIDL_SYSTEM and CSIDL_WINDOWS name, with the Win32
// string getter's buffer rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <shlobj.h>
#include <windows.h>

namespace {

TEST(SystemDirectoryTest, AgreesWithTheShellsSpecialFolders) {
  struct Case {
    UINT (*get)(LPSTR, UINT);
    int csidl;
    const char* expected;
  };
  const Case cases[] = {
      {GetSystemDirectory, CSIDL_SYSTEM, "C:\\usr\\bin"},
      {GetWindowsDirectory, CSIDL_WINDOWS, "C:\\usr"},
  };
  for (const Case& c : cases) {
    char kernel[1040] = "";
    const UINT n = c.get(kernel, sizeof kernel);
    EXPECT_STREQ(c.expected, kernel);
    EXPECT_EQ(strlen(c.expected), n) << "the length without the NUL";
    char shell[MAX_PATH] = "";
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, shell, c.csidl, FALSE)) << c.expected;
    EXPECT_STREQ(kernel, shell);
  }
}

TEST(SystemDirectoryTest, ASmallBufferGetsTheSizeNeededAndNothingWritten) {
  char buf[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(strlen("C:\\usr\\bin") + 1, GetSystemDirectory(buf, sizeof buf)) << "the size with the NUL";
  EXPECT_EQ('x', buf[0]);
  EXPECT_EQ(strlen("C:\\usr") + 1, GetWindowsDirectory(nullptr, 0));
}

// The program falls back to the system drive's root: the first three
// characters of the system folder.
TEST(SystemDirectoryTest, BeginsWithTheSystemDrivesRoot) {
  char buf[1040] = "";
  ASSERT_GT(GetSystemDirectory(buf, sizeof buf), 3u);
  buf[3] = '\0';
  EXPECT_STREQ("C:\\", buf);
}

}  // namespace
