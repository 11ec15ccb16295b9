// The program's texts by string id: as CString and as a pointer that tables
// keep, and nothing for an id the resources lack.
#include <gtest/gtest.h>

#include "UiText.h"
#include "resource.h"

namespace {

TEST(UiTextTest, TextsComeFromTheProgramsStringTables) {
  EXPECT_STREQ(UiText(IDS_SIZE_UNKNOWN), "不明");
  LPCTSTR kept = UiTextPtr(IDS_SIZE_UNKNOWN);
  EXPECT_STREQ(kept, "不明");
  EXPECT_EQ(UiTextPtr(IDS_SIZE_UNKNOWN), kept);
}

TEST(UiTextTest, AnIdWithoutTextGivesNothing) {
  EXPECT_STREQ(UiText(65000), "");
  EXPECT_STREQ(UiTextPtr(65000), "");
}

}  // namespace
