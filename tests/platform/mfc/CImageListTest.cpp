// CImageList: the owner of one image list handle.
#include <gtest/gtest.h>

#include <afxcmn.h>

namespace {

// Follows one handle through its life: none at first, one from Create, a new one from a second
// Create, and none after DeleteImageList.
TEST(CImageListTest, CreateMakesAnEmptyListOfTheAskedSizeThatTheOwnerReplacesAndFrees) {
  CImageList list;
  EXPECT_EQ(list.GetSafeHandle(), nullptr);
  EXPECT_FALSE(list.DeleteImageList()) << "nothing to free yet";

  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0));
  HIMAGELIST hFirst = list;
  ASSERT_NE(hFirst, nullptr);
  EXPECT_EQ(list.GetImageCount(), 0);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);

  // A second Create on the same object swaps in a 32 by 32 list, as the icon size read back shows.
  ASSERT_TRUE(list.Create(32, 32, ILC_COLOR32, 1, 0));
  ASSERT_TRUE(ImageList_GetIconSize(list.GetSafeHandle(), &cx, &cy));
  EXPECT_EQ(cx, 32);
  EXPECT_TRUE(list.DeleteImageList());
  EXPECT_EQ(list.GetSafeHandle(), nullptr);
}

}  // namespace
