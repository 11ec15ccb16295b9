/*
 * Checks the Windows drive queries against the Unix mount table and file system. Before each
 * FakeDrives test the fixture swaps in the fixed table kMounts, and it clears it afterwards, so
 * drive letters and types depend only on that text. The Drives tests run on the real root file
 * system, which answers as C:. Volume information, serial numbers and free space are compared with
 * what statvfs and file handles report. The errors for a short buffer, an unmounted letter and a
 * missing folder are checked too.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cctype>
#include <cstring>
#include <string>

#include "win/file.h"
#include "win/paths.h"

namespace {

// The cases show letters given in line order from C: onward: / is C:, the vfat stick D:, the DVD
// E:, nfs4 and sshfs F: and G:, tmpfs H:, /mnt/data I: and the exfat card J:.
const char kMounts[] =
    "/dev/sda2 / ext4 rw 0 0\n"
    "/dev/sdb1 /media/user/STICK vfat rw 0 0\n"
    "/dev/sr0 /media/user/DVD iso9660 ro 0 0\n"
    "server:/export /mnt/share nfs4 rw 0 0\n"
    "user@host:/home /media/remote fuse.sshfs rw 0 0\n"
    "tmpfs /mnt/ram tmpfs rw 0 0\n"
    "/dev/sdc1 /mnt/data ext4 rw 0 0\n"
    "/dev/sdd1 /run/media/user/CARD exfat rw 0 0\n";

class FakeDrives : public ::testing::Test {
protected:
  void SetUp() override { bfwin::SetMountTableForTesting(kMounts); }
  void TearDown() override { bfwin::SetMountTableForTesting(nullptr); }
};

// Lower case and forward slashes are accepted. K: lies past the eight mounts and "C:\home\" is not
// a bare root, so both give DRIVE_NO_ROOT_DIR.
TEST_F(FakeDrives, DriveTypesFollowTheFileSystemAndWhereItIsMounted) {
  struct Case {
    const char* root;
    UINT type;
  } cases[] = {
      {"C:\\", DRIVE_FIXED},     {"D:\\", DRIVE_REMOVABLE}, {"d:", DRIVE_REMOVABLE},  {"E:\\", DRIVE_CDROM},
      {"F:\\", DRIVE_REMOTE},    {"G:/", DRIVE_REMOTE},     {"H:\\", DRIVE_RAMDISK},  {"I:\\", DRIVE_FIXED},
      {"J:\\", DRIVE_REMOVABLE}, {"K:\\", DRIVE_NO_ROOT_DIR}, {"C:\\home\\", DRIVE_NO_ROOT_DIR},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDriveType(c.root), c.type) << c.root;
}

TEST_F(FakeDrives, LogicalDrivesListEveryLetter) {
  // Bit n stands for the nth letter from A:, so C: to J: are bits 2 to 9, which is 0x3FC.
  EXPECT_EQ(GetLogicalDrives(), 0x3FCu);  // C: to J:
  char buf[64];
  DWORD n = GetLogicalDriveStrings(sizeof buf, buf);
  // Each root takes four chars, "C:\" and its NUL, so 8 roots make 32. The extra NUL that ends the
  // list is not counted, which is why n + 1 bytes are compared.
  ASSERT_EQ(n, 8u * 4u);
  EXPECT_EQ(std::string(buf, n + 1), std::string("C:\\\0D:\\\0E:\\\0F:\\\0G:\\\0H:\\\0I:\\\0J:\\\0", 33));
  // A buffer too small gets back the size it needs, 33, with the closing NUL counted.
  EXPECT_EQ(GetLogicalDriveStrings(10, buf), 33u);
}

TEST(Drives, TheRootDriveIsFixedAndDescribed) {
  EXPECT_NE(GetLogicalDrives() & (1u << 2), 0u);
  EXPECT_EQ(GetDriveType("C:\\"), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveType(nullptr), GetDriveType("C:\\"));  // the tests run somewhere on C:

  char label[MAX_PATH], fsName[MAX_PATH];
  DWORD serial = 0, maxLen = 0, flags = 0;
  ASSERT_TRUE(GetVolumeInformation("C:\\", label, sizeof label, &serial, &maxLen, &flags, fsName, sizeof fsName));
  EXPECT_GT(maxLen, 0u);
  std::string fs = fsName;
  ASSERT_FALSE(fs.empty());
  // The file-system name must come back with no lower-case letters.
  for (char c : fs) EXPECT_FALSE(islower(static_cast<unsigned char>(c))) << fs;

  // The serial is the one every file of the volume reports.
  HANDLE root = CreateFile("C:\\", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(root, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(root, &info));
  EXPECT_EQ(info.dwVolumeSerialNumber, serial);
  CloseHandle(root);

  char tiny[1];
  // A one-byte buffer for the file-system name fails with ERROR_BAD_LENGTH.
  EXPECT_FALSE(GetVolumeInformation("C:\\", nullptr, 0, nullptr, nullptr, nullptr, tiny, sizeof tiny));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  EXPECT_FALSE(GetVolumeInformation("Z:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(Drives, FreeSpaceComesFromTheFileSystem) {
  ULARGE_INTEGER avail, total, free;
  ASSERT_TRUE(GetDiskFreeSpaceEx("C:\\", &avail, &total, &free));
  struct statvfs vfs;
  ASSERT_EQ(statvfs("/", &vfs), 0);
  // The total must equal statvfs's block count times fragment size for /.
  EXPECT_EQ(total.QuadPart, static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize);
  EXPECT_LE(avail.QuadPart, free.QuadPart);
  EXPECT_LE(free.QuadPart, total.QuadPart);

  DWORD spc, bps, freeClusters, totalClusters;
  ASSERT_TRUE(GetDiskFreeSpace("C:\\", &spc, &bps, &freeClusters, &totalClusters));
  // Sectors are reported as 512 bytes.
  EXPECT_EQ(bps, 512u);
  EXPECT_GE(spc, 1u);

  EXPECT_FALSE(GetDiskFreeSpaceEx("C:\\no\\such\\folder\\", &avail, &total, &free));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
