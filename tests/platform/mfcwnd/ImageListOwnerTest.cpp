// CImageList over the layer's image lists: strips of a bitmap with a mask
// colour, icons in and out, replacing and removing images, drawing into a
// CDC, and the owner FromHandle finds (or a temporary that never destroys).

#include "MfcTest.h"
#include "afxcmn.h"

using namespace mfctest;

namespace {

const COLORREF kMaskColour = RGB(196, 196, 196);
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

class ImageListOwnerTest : public MfcTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(target.CreateBitmap(64, 16, 1, 32, nullptr));
    old = dc.SelectObject(&target);
  }
  void TearDown() override {
    dc.SelectObject(old);
    MfcTest::TearDown();
  }
  // A strip of `n` 16x16 images of the given colours, each with a border
  // of the mask colour.
  void MakeStrip(CBitmap& strip, std::initializer_list<COLORREF> colours) {
    const int n = static_cast<int>(colours.size());
    ASSERT_TRUE(strip.CreateBitmap(16 * n, 16, 1, 32, nullptr));
    CBitmap* before = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, 16 * n, 16, kMaskColour);
    int i = 0;
    for (COLORREF c : colours) dc.FillSolidRect(16 * i++ + 1, 1, 14, 14, c);
    dc.SelectObject(before);
  }
  // What image i draws like on white at x.
  std::pair<COLORREF, COLORREF> BorderAndInside(CImageList& list, int i, int x = 0) {
    dc.FillSolidRect(0, 0, 64, 16, kWhite);
    EXPECT_TRUE(list.Draw(&dc, i, POINT{x, 0}, ILD_NORMAL));
    return {dc.GetPixel(x, 0), dc.GetPixel(x + 8, 8)};
  }

  CDC dc;
  CBitmap target;
  CBitmap* old = nullptr;
};

TEST_F(ImageListOwnerTest, StripsWithMaskColourIconsReplacingAndRemovingAsTheProgramBuildsItsLists) {
  CImageList list;
  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 0));
  CBitmap strip;
  MakeStrip(strip, {kRed, kBlue});
  EXPECT_EQ(0, list.Add(&strip, kMaskColour)) << "the index of the strip's first image";
  EXPECT_EQ(2, list.GetImageCount());
  using Look = std::pair<COLORREF, COLORREF>;
  EXPECT_EQ(Look(kWhite, kRed), BorderAndInside(list, 0)) << "the mask colour is transparent";
  EXPECT_EQ(Look(kWhite, kBlue), BorderAndInside(list, 1, 20));

  // An icon taken out is the caller's and goes in again as it looked.
  HICON red = list.ExtractIcon(0);
  ASSERT_NE(nullptr, red);
  EXPECT_EQ(2, list.Add(red));
  EXPECT_EQ(Look(kWhite, kRed), BorderAndInside(list, 2));
  EXPECT_EQ(1, list.Replace(1, red));
  EXPECT_EQ(Look(kWhite, kRed), BorderAndInside(list, 1));
  EXPECT_EQ(-1, list.Add(static_cast<HICON>(nullptr)));
  EXPECT_EQ(nullptr, list.ExtractIcon(7));
  DestroyIcon(red);

  // Removing the first image moves the others down.
  ASSERT_TRUE(list.Remove(0));
  EXPECT_EQ(2, list.GetImageCount());
  EXPECT_FALSE(list.Remove(5));
  EXPECT_TRUE(list.Remove(-1));
  EXPECT_EQ(0, list.GetImageCount());
}

TEST_F(ImageListOwnerTest, FromHandleGivesTheOwnerElseATemporaryThatLeavesTheListAlone) {
  EXPECT_EQ(nullptr, CImageList::FromHandle(nullptr));
  auto owner = std::make_unique<CImageList>();
  ASSERT_TRUE(owner->Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0));
  const HIMAGELIST h = owner->GetSafeHandle();
  EXPECT_EQ(owner.get(), CImageList::FromHandle(h));

  // Detached, the list has no owner: FromHandle wraps it for the moment.
  EXPECT_EQ(h, owner->Detach());
  EXPECT_EQ(nullptr, owner->GetSafeHandle());
  CImageList* temporary = CImageList::FromHandle(h);
  ASSERT_NE(nullptr, temporary);
  EXPECT_NE(owner.get(), temporary);
  EXPECT_EQ(h, static_cast<HIMAGELIST>(*temporary));
  EXPECT_EQ(temporary, CImageList::FromHandle(h));
  CWnd::DeleteTempMap();
  EXPECT_EQ(0, ImageList_GetImageCount(h)) << "the temporary never destroys the list";
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(h, &cx, &cy));

  // Attached again, the list has an owner that it goes with.
  CImageList other;
  EXPECT_TRUE(other.Attach(h));
  EXPECT_FALSE(other.Attach(h)) << "one list per object";
  EXPECT_EQ(&other, CImageList::FromHandle(h));
  owner.reset();
  EXPECT_TRUE(ImageList_GetIconSize(h, &cx, &cy)) << "the old owner let it go";
  EXPECT_TRUE(other.DeleteImageList());
  EXPECT_FALSE(ImageList_GetIconSize(h, &cx, &cy));
  EXPECT_FALSE(other.DeleteImageList());
  CWnd::DeleteTempMap();  // the temporary of the gone list is freed without touching it
}

}  // namespace
