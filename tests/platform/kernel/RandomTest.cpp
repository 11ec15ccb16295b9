/*
 * Checks that RtlGenRandom accepts an empty null buffer, fills exactly the requested bytes between
 * two guard bytes, and gives distinct results across draws of 12 or more bytes.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

TEST(RtlGenRandom, FillsBuffersOfAnyLengthWithFreshBytes) {
  EXPECT_TRUE(RtlGenRandom(nullptr, 0));
  std::set<std::string> seen;
  for (ULONG n : {1u, 12u, 300u}) {
    for (int i = 0; i < 3; ++i) {
      std::string bytes(n + 2, '\x5A');
      ASSERT_TRUE(RtlGenRandom(bytes.data() + 1, n));
      EXPECT_EQ(bytes.front(), '\x5A');
      EXPECT_EQ(bytes.back(), '\x5A') << "nothing beyond the length is touched";
      if (n >= 12) {
        EXPECT_TRUE(seen.insert(bytes).second) << "two draws gave the same bytes";
      }
    }
  }
}
