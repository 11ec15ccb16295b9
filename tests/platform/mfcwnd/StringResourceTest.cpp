// CString's texts from the string table: whole however long, formats taken
// from it, and a missing id that leaves the text as it was.
#include <gtest/gtest.h>

#include "afxwin.h"
#include "mfcwnd_resource.h"

namespace {

TEST(StringResourceTest, LoadStringTakesTheWholeText) {
  CString s;
  ASSERT_TRUE(s.LoadString(IDS_PROMPT));
  EXPECT_STREQ(s, "保存しますか?");
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "ﾌｧｲﾙ名";
  longText += "end";
  ASSERT_TRUE(s.LoadString(IDS_LONG));
  EXPECT_EQ(std::string(s), longText);
}

TEST(StringResourceTest, LoadStringOfAMissingIdKeepsTheText) {
  CString s("before");
  EXPECT_FALSE(s.LoadString(999));
  EXPECT_STREQ(s, "before");
}

TEST(StringResourceTest, FormatTakesItsFormatFromTheStringTable) {
  CString s;
  s.Format(IDS_COUNT_FORMAT, 3, "圧縮");
  EXPECT_STREQ(s, "3 個のﾌｧｲﾙ (圧縮)");
}

}  // namespace
