// The icon cache by extension: which part of a name is its extension, and that an
// extension gets an image only when the shell registered it, once, in step with the
// names.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <afxcmn.h>

#include <string>

#include "ExtensionIcons.h"

namespace {

TEST(ExtensionIconsTest, TheExtensionIsTheLowerCasedTextFromTheLastDotOfTheLastLevel) {
  const struct {
    const char* name;
    const char* ext;
  } cases[] = {
      {"readme.TXT", ".txt"},
      {"docs/sub/guide.html", ".html"},
      {"docs\\archive.tar.gz", ".gz"},
      {".txt", ".txt"},
      {"noextension", ""},
      {"dir.v2/file", ""},
      {"dir.v2\\file", ""},
      {"trailing.", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(IconExtensionOf(c.name), c.ext) << c.name;
  // An "extension" as long as a whole name is none: nothing to overrun either.
  EXPECT_EQ(IconExtensionOf(("a." + std::string(300, 'x')).c_str()), "");
}

TEST(ExtensionIconsTest, OnlyRegisteredExtensionsGetAnImageOnceAndIndexesFollowTheNames) {
  CImageList images;
  CStringArray names, registered;
  BuildExtensionIconCache(images, names, registered);
  ASSERT_EQ(images.GetImageCount(), 2);
  ASSERT_EQ(names.GetSize(), 2);
  ExtensionIconCache cache;
  cache.Set(&images, &names, &registered);

  EXPECT_EQ(GetExtensionIconIndex(cache, "a/readme.txt"), 0);
  AddExtensionIcon(cache, "a/readme.txt");
  AddExtensionIcon(cache, "b/other.TXT");
  AddExtensionIcon(cache, "c/unknown.qqq");
  AddExtensionIcon(cache, "d/photo.jpg");
  EXPECT_EQ(names.GetSize(), 4);
  EXPECT_EQ(images.GetImageCount(), 4);
  EXPECT_EQ(GetExtensionIconIndex(cache, "x.txt"), 2);
  EXPECT_EQ(GetExtensionIconIndex(cache, "y.jpg"), 3);
  EXPECT_EQ(GetExtensionIconIndex(cache, "z.qqq"), 0);
  EXPECT_EQ(GetExtensionIconIndex(cache, "none"), 0);
}

}  // namespace
