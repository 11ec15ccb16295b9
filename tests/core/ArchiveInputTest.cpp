// The buffered archive input: reads across its buffer, seeks, and nothing read once it
// is closed.
#include <gtest/gtest.h>

#include <algorithm>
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

// With a small read-ahead every read still gives the file's bytes: across the
// reads that grow it, after seeks back and forth and short hops forward past the
// buffer, into reads larger than the buffer,
// and at the file's end.
TEST(ArchiveInputTest, ASmallReadAheadReadsTheSameBytes) {
  bftest::TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 300000; ++i) bytes += std::to_string(i * 7) + ";";
  bftest::WriteFileBytes(dir.PosixPath("a.bin"), bytes);
  const std::string path = bftest::WinPathOf(dir.PosixPath("a.bin"));
  CArchiveInput input;
  ASSERT_TRUE(input.Open(path.c_str()));
  input.SetReadAhead(512);
  struct Step {
    ULONGLONG nSeek;  // ~0: no seek
    size_t nRead;
  } steps[] = {{~0ull, 512}, {~0ull, 100}, {~0ull, 3000}, {~0ull, 9000}, {70000, 512}, {69000, 2000},
               {75000, 512}, {90000, 512}, {91000, 40000}, {140000, 100}, {5, 1}, {~0ull, 200000}, {bytes.size() - 100, 512}};
  ULONGLONG nAt = 0;
  for (const Step& step : steps) {
    if (step.nSeek != ~0ull) {
      ASSERT_TRUE(input.Seek(step.nSeek));
      nAt = step.nSeek;
    }
    std::string got(step.nRead, '\0');
    const size_t nWant = std::min<size_t>(step.nRead, bytes.size() - nAt);
    ASSERT_EQ(input.Read(&got[0], step.nRead), nWant) << nAt;
    EXPECT_EQ(got.substr(0, nWant), bytes.substr(nAt, nWant)) << nAt;
    nAt += nWant;
    EXPECT_EQ(input.Tell(), nAt);
  }
}

}  // namespace
