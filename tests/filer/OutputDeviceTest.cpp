// The output device check before a command writes, and the size texts of a drive.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "DiskInfo.h"
#include "MainFilerDlg.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace {

TEST(OutputDeviceTest, DriveThatCanBeWrittenPassesAndOthersAreRefusedWithTheirReason) {
  bftest::TempDir dir;
  const std::string writable = bftest::WinPathOf(dir.Posix()) + "\\out\\";
  const struct {
    std::string path;
    BOOL expected;
    const char* message;
  } cases[] = {
      {writable, TRUE, nullptr},
      {"\\\\server\\share\\out\\", FALSE, "デバイス情報を取得できません。"},
      {"out\\relative\\", FALSE, "デバイス情報を取得できません。"},
      // No mounted file system has this letter.
      {"Y:\\out\\", FALSE, "デバイスの準備ができていません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    bftest::Script script;
    script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    EXPECT_EQ(CMainFilerDlg::CheckOutputDevice(c.path.c_str()), c.expected);
    const auto asked = script.MessageBoxes();
    if (c.message) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].text, c.message);
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
}

TEST(OutputDeviceTest, DriveRootIsALetterAColonAndABackslash) {
  CDiskInfo info;
  EXPECT_TRUE(info.IsDriveRoot("C:\\"));
  EXPECT_TRUE(info.IsDriveRoot("d:\\  "));
  EXPECT_FALSE(info.IsDriveRoot("C:"));
  EXPECT_FALSE(info.IsDriveRoot("C:\\x"));
  EXPECT_FALSE(info.IsDriveRoot("1:\\"));
  EXPECT_EQ(info.GetFreeBytes("C:\\tmp\\"), 0u) << "only a root is asked about";
  EXPECT_GT(info.GetFreeBytes("c:\\"), 0u);
}

TEST(OutputDeviceTest, SizeTextByRange) {
  const struct {
    unsigned long long bytes;
    const char* text;
  } cases[] = {
      {0, "0 Byte"},          {1023, "1023 Byte"},         {1024, "1.00 KB"},         {1048575, "1024.00 KB"},
      {1ULL << 20, "1.00 MB"}, {3ULL << 29, "1.50 GB"},     {1ULL << 40, "1.00 TB"},   {(1ULL << 50) - 1, "1024.00 TB"},
      {1ULL << 50, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string((LPCTSTR)CDiskInfo::FormatSize(c.bytes)), c.text) << c.bytes;
}

}  // namespace
