// Saved pages (MHTML): each way a saver names a picture's part, and the way
// the page names it, lead the page's address of the picture to its bytes, as
// the web view asks for them; what the file does not hold is not found.
#include <gtest/gtest.h>

#include <string>

#include "MhtmlPage.h"
#include "PageResources.h"

namespace {

// A message with the page and one picture, as savers write them.
std::string SavedPage(const std::string& pageHeaders, const std::string& html, const std::string& pictureHeaders) {
  const std::string boundary = "----=_saved_7f3a";
  return "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"" + boundary +
         "\"\r\n\r\n--" + boundary + "\r\nContent-Type: text/html; charset=utf-8\r\n" + pageHeaders + "\r\n" + html +
         "\r\n--" + boundary + "\r\nContent-Type: image/png\r\n" + pictureHeaders + "\r\nPICTURE\r\n--" + boundary +
         "--\r\n";
}

TEST(SavedPageTest, EachWayOfNamingAPictureLeadsToItsPart) {
  const struct Case {
    const char* what;
    std::string pageHeaders;     // the page's own Content-Location, if any
    std::string pictureHeaders;  // how the saver named the picture
    std::string src;             // how the page names it
    bool found;
  } cases[] = {
      {"a web address, named relative to the page", "Content-Location: http://example.com/site/page.html\r\n",
       "Content-Location: http://example.com/site/pics/a.png\r\n", "pics/a.png", true},
      // Python's email package writes an address that is not ASCII so.
      {"an encoded word", "", "Content-Location: =?utf-8?b?cGljcy/lhpnnnJ8ucG5n?=\r\n", "pics/写真.png", true},
      {"two encoded words folded over two lines", "Content-Location: http://example.com/\r\n",
       "Content-Location: =?utf-8?b?aHR0cDovL2V4YW1wbGUuY29tL+WGmeecny/pnZLjgYTnqbo=?=\r\n"
       " =?utf-8?b?44Gu5YaZ55yfLnBuZw==?=\r\n",
       "写真/青い空の写真.png", true},
      {"a Content-ID alone", "", "Content-ID: <pic1@saved>\r\n", "cid:pic1@saved", true},
      {"a Content-ID alone, its cid: address escaped", "", "Content-ID: <pic1@saved>\r\n", "cid:pic1%40saved", true},
      {"a fragment on the page's address of it", "Content-Location: http://example.com/site/page.html\r\n",
       "Content-Location: http://example.com/site/pics/a.png\r\n", "pics/a.png#top", true},
      {"a fragment on the saver's address of it", "Content-Location: http://example.com/site/page.html\r\n",
       "Content-Location: http://example.com/site/pics/a.png#x\r\n", "pics/a.png", true},
      {"an address the file does not hold", "Content-Location: http://example.com/site/page.html\r\n",
       "Content-Location: http://example.com/site/pics/a.png\r\n", "pics/b.png", false},
      {"a Content-ID the page names by another", "", "Content-ID: <pic1@saved>\r\n", "cid:pic2@saved", false},
  };
  for (const Case& c : cases) {
    const web::ArchivedPage page =
        web::ReadArchivedPage(SavedPage(c.pageHeaders, "<img src=\"" + c.src + "\">", c.pictureHeaders));
    ASSERT_TRUE(page.bOk) << c.what;
    EXPECT_EQ(page.html, "<img src=\"" + c.src + "\">") << c.what;
    const web::CPageResources resources =
        web::CPageResources::ForArchivedPage(page.pageUrl, web::CPageResources::ReaderOf(page.parts));
    std::string bytes;
    EXPECT_EQ(resources.ReadPicture(resources.AddressOf(c.src, ""), &bytes), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(bytes, "PICTURE") << c.what;
    }
  }
}

}  // namespace
