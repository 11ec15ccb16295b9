// A copy put in place beside its target (hard links of an archive, files moved in
// from another volume) while another process swaps the work file for a link to a
// file outside: nothing reaches the file outside, whichever moment the swap takes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Files.h"
#include "SwapOnClose.h"
#include "TestSupport.h"
#include "win/paths.h"

namespace fs = std::filesystem;

namespace {

const char kOutside[] = "what lies outside the output folder";

class PlaceCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(m_dir.PosixPath("out"));
    fs::create_directories(m_dir.PosixPath("elsewhere"));
    bftest::WriteFileBytes(Outside(), kOutside);
    bftest::WriteFileBytes(m_dir.PosixPath("source"), std::string(300000, 's'));
  }
  std::string Outside() const { return m_dir.PosixPath("elsewhere/file"); }
  CString Win(const std::string& rel) const { return bfwin::PosixToWin(m_dir.PosixPath(rel)).c_str(); }
  // Its size, first bytes and write time, to the nanosecond.
  std::string OutsideNow() const {
    struct stat st;
    if (::lstat(Outside().c_str(), &st) != 0) return "gone";
    return std::to_string(st.st_size) + " bytes \"" + bftest::ReadFileBytes(Outside()).substr(0, 40) + "\" @" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }

  bftest::TempDir m_dir;
};

TEST_F(PlaceCopyTest, AWorkFileSwappedForALinkCarriesNothingOutside) {
  // Once made and once more after the copy, over a file that stands there and where none does.
  for (bool bReplace : {false, true}) {
    SCOPED_TRACE(bReplace ? "over a file" : "a new name");
    if (bReplace) bftest::WriteFileBytes(m_dir.PosixPath("out/copy"), "old");
    const std::string before = OutsideNow();
    {
      bftest::SwapOnClose watcher(m_dir.PosixPath("out"), Outside());
      PlaceCopy(Win("source"), Win("out/copy"), bReplace, FALSE);
      EXPECT_GT(watcher.Swapped(), 0) << "the work file was never closed where the watcher looks";
    }
    EXPECT_EQ(OutsideNow(), before);
    for (const auto& item : fs::directory_iterator(m_dir.PosixPath("out"))) {
      if (!fs::is_symlink(item.path())) {
        EXPECT_NE(item.path().filename().string().rfind("~bf", 0), 0u) << item.path();
      }
    }
    fs::remove_all(m_dir.PosixPath("out"));
    fs::create_directories(m_dir.PosixPath("out"));
  }
}

TEST_F(PlaceCopyTest, TheCopyKeepsTheOriginalsBytesTimeAndReadOnlyState) {
  const std::string source = m_dir.PosixPath("source");
  struct timespec times[2] = {{0, UTIME_OMIT}, {1300000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  ::chmod(source.c_str(), 0444);
  ASSERT_TRUE(PlaceCopy(Win("source"), Win("out/copy"), FALSE, FALSE));
  struct stat st;
  ASSERT_EQ(::stat(m_dir.PosixPath("out/copy").c_str(), &st), 0);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/copy")), std::string(300000, 's'));
  EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // Without bReplace a file of the name stays, and no work file is left beside it.
  EXPECT_FALSE(PlaceCopy(Win("source"), Win("out/copy"), FALSE, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(fs::exists(source));
  size_t nFiles = 0;
  for (const auto& item : fs::directory_iterator(m_dir.PosixPath("out"))) nFiles += item.is_regular_file() ? 1 : 0;
  EXPECT_EQ(nFiles, 1u);
  ::chmod(m_dir.PosixPath("out/copy").c_str(), 0644);
  ::chmod(source.c_str(), 0644);
}

}  // namespace
