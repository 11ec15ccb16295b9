// The output device check before a command writes, and the size texts of a drive.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "panes/DiskInfo.h"

#include <cstdlib>
#include <string>
#include "window/MainFilerDlg.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace {

// A writable temp folder passes without a word. A UNC path and a relative path are refused with
// one message, and a drive letter with nothing mounted is refused with another.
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
    // Each case gets a Script of its own, so MessageBoxes lists only that case's boxes.
    bftest::Script script;
    script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    EXPECT_EQ(CMainFilerDlg::CheckOutputDevice(c.path.c_str()), c.expected);
    const auto asked = script.MessageBoxes();
    if (c.message) {
      // Each refusal shows exactly one box.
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
  // Trailing spaces and a lower-case letter are accepted; a digit in place of the letter is not.
  EXPECT_TRUE(info.IsDriveRoot("d:\\  "));
  EXPECT_FALSE(info.IsDriveRoot("C:"));
  EXPECT_FALSE(info.IsDriveRoot("C:\\x"));
  EXPECT_FALSE(info.IsDriveRoot("1:\\"));
  // A path that is not a root gets 0 without any look at the drive.
  EXPECT_EQ(info.GetFreeBytes("C:\\tmp\\"), 0u) << "only a root is asked about";
  EXPECT_GT(info.GetFreeBytes("c:\\"), 0u);
}

// FormatSize picks the unit from the range before rounding: 1048575 bytes is still below 1 MB and
// so shows "1024.00 KB". 3<<29 is 1610612736 bytes, 1.5 times 1<<30, giving "1.50 GB". At 1<<50
// and above, the text is empty.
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

namespace {

// The drive the program's own files live on, as the drive list shows it.
TEST(DiskInfoTest, TheSystemDriveReportsItsSizesClusterAndFileSystem) {
  CDiskInfo info;
  const CString root = "C:\\";
  const ULONGLONG total = info.GetTotalBytes(root), free = info.GetFreeBytes(root);
  ASSERT_GT(total, 0u);
  EXPECT_LE(free, total);
  const double used = info.GetUsedPercent(root);
  EXPECT_GE(used, 0.0);
  EXPECT_LE(used, 100.0);
  // The total size text is FormatSize of the total bytes.
  EXPECT_EQ(info.GetTotalSizeText(root), CDiskInfo::FormatSize(total));
  CString expected;
  // The percent text uses two decimals and a space before the sign.
  expected.Format("%.2f %%", used);
  EXPECT_EQ(info.GetUsedPercentText(root), expected);
  const std::string cluster = static_cast<const char*>(info.GetClusterSizeText(root));
  EXPECT_NE(cluster.find(" Byte"), std::string::npos) << cluster;
  // atoi reads the number at the front of the cluster text; it must be positive.
  EXPECT_GT(std::atoi(cluster.c_str()), 0);
  EXPECT_FALSE(CDiskInfo::GetFileSystemName(root).IsEmpty());
}

TEST(DiskInfoTest, WhatIsNoDriveRootHasNoSizes) {
  CDiskInfo info;
  // Every path that is not a drive root gets zero sizes and "0.00 %": a bare letter and colon, a
  // folder, a UNC share and an empty path.
  for (const char* path : {"C:", "C:\\tmp\\", "\\\\server\\share\\", ""}) {
    EXPECT_EQ(info.GetTotalBytes(path), 0u) << path;
    EXPECT_EQ(info.GetUsedPercent(path), 0.0) << path;
    EXPECT_EQ(info.GetUsedPercentText(path), CString("0.00 %")) << path;
  }
  // A root letter with no drive behind it gives an empty total text.
  EXPECT_TRUE(info.GetTotalSizeText("Q:\\").IsEmpty()) << "a drive that is not there";
}

}  // namespace
