// Where links and pictures of a page lead: addresses resolved as a browser
// resolves them, and only http, https and local files let through.
#include <gtest/gtest.h>

#include <string>

#include "WebLinks.h"
#include "PageResources.h"

namespace {

TEST(WebLinksTest, RelativeAddressesResolveAgainstThePage) {
  struct Case {
    const char* base;
    const char* href;
    const char* expected;
  } cases[] = {
      {"http://h.example/a/b/c.html", "d.html", "http://h.example/a/b/d.html"},
      {"http://h.example/a/b/c.html", "../d.html", "http://h.example/a/d.html"},
      {"http://h.example/a/b/c.html", "../../../../d.html", "http://h.example/d.html"},
      {"http://h.example/a/b/c.html", "./e/./f", "http://h.example/a/b/e/f"},
      {"http://h.example/a/b/c.html", "/x/y", "http://h.example/x/y"},
      {"http://h.example/a/b/c.html", "//o.example/p", "http://o.example/p"},
      {"https://h.example/a/c.html?q=1", "?r=2", "https://h.example/a/c.html?r=2"},
      {"http://h.example/a/c.html?q=1#top", "#f", "http://h.example/a/c.html?q=1#f"},
      {"http://h.example/a/c.html", "https://s.example/t", "https://s.example/t"},
      {"http://h.example", "d", "http://h.example/d"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, web::ResolveWebAddress(c.base, c.href)) << c.base << " " << c.href;
}

TEST(WebLinksTest, OnlyWebAddressesAndLocalFilesAreOpened) {
  const std::string folder = "C:\\site\\";
  struct Case {
    const char* pageUrl;  // "" for the local page in folder
    const char* href;
    const char* expected;
  } cases[] = {
      {"", "other.html", "C:\\site\\other.html"},
      {"", "sub/p%20q.html", "C:\\site\\sub\\p q.html"},
      {"", "../up.html", "C:\\site\\..\\up.html"},
      {"", " http://e.example/ ", "http://e.example/"},
      {"", "HTTPS://e.example/", "HTTPS://e.example/"},
      {"", "file:///tmp/x.html", "C:\\tmp\\x.html"},
      {"", "file://localhost/tmp/x.html", "C:\\tmp\\x.html"},
      {"", "file://other.example/x.html", ""},
      {"", "//other.example/x.html", ""},
      {"", "mailto:a@b.example", ""},
      {"", "javascript:alert(1)", ""},
      {"", "ftp://e.example/", ""},
      {"", "#top", ""},
      {"", "", ""},
      {"", "a%5Cb.html", ""},
      {"", "a%00b.html", ""},
      {"http://h.example/a/", "b.html", "http://h.example/a/b.html"},
      {"http://h.example/a/", "file:///etc/passwd", ""},
      {"http://h.example/a/", "ftp://e.example/", ""},
      {"http://h.example/a/", "javascript:void(0)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, web::LinkTarget(folder, c.pageUrl, c.href)) << c.href;
}

TEST(WebLinksTest, FetchedPagesReadNoLocalFiles) {
  std::string path;
  EXPECT_FALSE(web::LocalFilePath("", "picture.png", &path));
  EXPECT_FALSE(web::LocalFilePath("", "file:///etc/passwd", &path));
  EXPECT_TRUE(web::LocalFilePath("C:\\site\\", "pics/a.png?v=2#x", &path));
  EXPECT_EQ("C:\\site\\pics\\a.png", path);
}

}  // namespace
