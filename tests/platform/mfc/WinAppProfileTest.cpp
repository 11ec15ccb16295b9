/*
 * Checks the application object's profile calls against a real file in a temporary directory. The
 * fixture turns that directory into a Windows path and replaces the app's profile name with a
 * malloc'd copy of that path. Every Get and Write call then goes through that one file. The tests
 * cover defaults for missing keys, lookups in any letter case, integer wrapping, multibyte text,
 * the exact bytes of the file, removing a key and an app without a profile file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TestSupport.h"
#include "afxwin.h"
#include "win/paths.h"

namespace {

// An application whose profile file is bound the way the program binds it:
// the old name freed, a malloc'd copy of the new path put in its place.
class WinAppProfile : public ::testing::Test {
protected:
  void SetUp() override {
    m_ini = bfwin::PosixToWin(m_dir.Posix()) + "\\BrineFarrow.ini";
    // The old name is released with free and the new one is made with strdup, so whatever frees
    // the name later frees memory from the same allocator.
    std::free(const_cast<char*>(m_app.m_pszProfileName));
    m_app.m_pszProfileName = ::strdup(m_ini.c_str());
  }

  // m_dir is declared first, so the directory exists before the app is built and is removed only
  // after the app is destroyed.
  bftest::TempDir m_dir;
  CWinApp m_app{"BrineFarrow"};
  std::string m_ini;
};

TEST_F(WinAppProfile, IntegersAndStringsGoThroughTheProfileFile) {
  EXPECT_EQ(AfxGetApp(), &m_app);
  EXPECT_STREQ(m_app.m_pszAppName, "BrineFarrow");

  EXPECT_EQ(m_app.GetProfileInt("Style", "MenuStyle", 3), 3u);
  EXPECT_EQ(m_app.GetProfileString("Setting", "SelectedFolder", "C:\\def\\"), "C:\\def\\");
  // Without a default, a missing key gives an empty string.
  EXPECT_EQ(m_app.GetProfileString("Setting", "SelectedFolder"), "");

  EXPECT_TRUE(m_app.WriteProfileInt("Style", "MenuStyle", -2));
  EXPECT_TRUE(m_app.WriteProfileInt("Buffer", "Size", 65537));
  EXPECT_TRUE(m_app.WriteProfileString("Setting", "SelectedFolder", "C:\\ホーム\\ﾃﾞｽｸﾄｯﾌﾟ\\"));
  // Section and key match in any letter case. The stored -2 comes back as a UINT and is cast back
  // to int.
  EXPECT_EQ(static_cast<int>(m_app.GetProfileInt("style", "menustyle", 3)), -2);
  // 65537 is 0x10001; cast to short, only the low 16 bits are kept, which gives 1.
  EXPECT_EQ(static_cast<short>(m_app.GetProfileInt("Buffer", "Size", 0)), 1);
  EXPECT_EQ(m_app.GetProfileString("Setting", "SelectedFolder", ""), "C:\\ホーム\\ﾃﾞｽｸﾄｯﾌﾟ\\");
  // Sections appear in the order of their first write, every line ends in CRLF, and the multibyte
  // text is stored byte for byte.
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("BrineFarrow.ini")),
            "[Style]\r\nMenuStyle=-2\r\n[Buffer]\r\nSize=65537\r\n[Setting]\r\nSelectedFolder=C:\\ホーム\\ﾃﾞｽｸﾄｯﾌﾟ\\\r\n");

  // A null value removes the key, so the default is returned afterwards.
  EXPECT_TRUE(m_app.WriteProfileString("Setting", "SelectedFolder", nullptr));
  EXPECT_EQ(m_app.GetProfileString("Setting", "SelectedFolder", "gone"), "gone");
}

TEST_F(WinAppProfile, LongValuesComeBackWhole) {
  // 20000 bytes plus a multibyte character must come back whole, without being cut to any fixed
  // buffer size.
  std::string big(20000, 'p');
  big += "終";
  EXPECT_TRUE(m_app.WriteProfileString("TempPath", "MakeTempPath", big.c_str()));
  EXPECT_EQ(std::string(m_app.GetProfileString("TempPath", "MakeTempPath", "")), big);
}

TEST(WinAppWithoutProfile, ReadsDefaultsAndWritesNothing) {
  CWinApp app;
  EXPECT_NE(app.m_pszAppName, nullptr);
  EXPECT_EQ(app.GetProfileInt("S", "k", 5), 5u);
  EXPECT_EQ(app.GetProfileString("S", "k", "d"), "d");
  // With no profile file, writes report failure and reads give their defaults.
  EXPECT_FALSE(app.WriteProfileInt("S", "k", 1));
}

}  // namespace
