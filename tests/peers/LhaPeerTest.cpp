// Our -lh5- streams, wrapped in level-0 and level-2 headers, pass lhasa's test and extract
// to the original bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../compress/LhaEncoderTestSupport.h"
#include "../extract/LzhTestArchive.h"
#include "TestSupport.h"

namespace {

int RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

}  // namespace

TEST(LhaPeer, LhasaTestsAndExtractsOurLh5Streams) {
  ASSERT_TRUE(bftest::NeedTool("lhasa"));
  for (const lh5test::InputCase& c : lh5test::EncoderInputs()) {
    SCOPED_TRACE(c.name);
    std::string packed = lh5test::EncodeLh5(c.data);
    for (int nLevel : {0, 2}) {
      SCOPED_TRACE(nLevel);
      bftest::TempDir dir;
      std::string archive = dir.PosixPath("test.lzh");
      bftest::WriteFileBytes(archive, lzhtest::MakeLzh(nLevel, "-lh5-", "data.bin", packed, c.data));
      EXPECT_EQ(RunQuietly("lhasa tq '" + archive + "'"), 0);
      ASSERT_EQ(RunQuietly("lhasa xqfw='" + dir.PosixPath("out") + "' '" + archive + "'"), 0);
      EXPECT_TRUE(bftest::ReadFileBytes(dir.PosixPath("out/data.bin")) == c.data);
    }
  }
}

TEST(LhaPeer, LhasaRejectsACorruptedStreamOfOurs) {
  // Shows that the checks above can fail: one flipped bit in the data is a CRC error.
  ASSERT_TRUE(bftest::NeedTool("lhasa"));
  std::string input = lh5test::Text(20000);
  std::string packed = lh5test::EncodeLh5(input);
  packed[packed.size() / 2] ^= 0x10;
  bftest::TempDir dir;
  std::string archive = dir.PosixPath("test.lzh");
  bftest::WriteFileBytes(archive, lzhtest::MakeLzh(2, "-lh5-", "data.bin", packed, input));
  EXPECT_NE(RunQuietly("lhasa tq '" + archive + "'"), 0);
}
