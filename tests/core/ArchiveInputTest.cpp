// The buffered archive input: reads across its buffer, seeks, and nothing read once it
// is closed.
#include <gtest/gtest.h>

#include <string>

#include "ArchiveInput.h"
#include "TestSupport.h"

namespace {

TEST(ArchiveInputTest, ReadsAndSeeksOverTheBufferAndNothingOnceClosed) {
  bftest::TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 200000; ++i) bytes += std::to_string(i) + ",";
  bftest::WriteFileBytes(dir.PosixPath("a.bin"), bytes);
  CArchiveInput input;
  ASSERT_TRUE(input.Open(bftest::WinPathOf(dir.PosixPath("a.bin")).c_str()));
  EXPECT_EQ(input.GetLength(), bytes.size());
  std::string got(10, '\0');
  ASSERT_EQ(input.Read(&got[0], 10), 10u);
  EXPECT_EQ(got, bytes.substr(0, 10));
  ASSERT_TRUE(input.Seek(150000));
  ASSERT_EQ(input.Read(&got[0], 10), 10u);
  EXPECT_EQ(got, bytes.substr(150000, 10));
  EXPECT_EQ(input.Tell(), 150010u);
  // Back into what the buffer holds, then past the end.
  ASSERT_TRUE(input.Seek(150002));
  EXPECT_EQ(input.ReadByte(), BYTE(bytes[150002]));
  // Closed, it holds nothing of the file: not even the part its buffer read.
  input.Close();
  EXPECT_FALSE(input.IsOpen());
  input.Seek(150000);
  EXPECT_EQ(input.Read(&got[0], 10), 0u);
  EXPECT_EQ(input.ReadByte(), -1);
  // Open again, it reads to the end.
  ASSERT_TRUE(input.Open(bftest::WinPathOf(dir.PosixPath("a.bin")).c_str()));
  ASSERT_TRUE(input.Seek(bytes.size() - 3));
  EXPECT_EQ(input.Read(&got[0], 10), 3u);
  EXPECT_EQ(got.substr(0, 3), bytes.substr(bytes.size() - 3));
}

}  // namespace
