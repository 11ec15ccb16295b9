// Where links and pictures of a page lead: addresses resolved as a browser
// resolves them, only http, https and local files let through, and of a
// fetched page's, only its own server's fetched.
#include <gtest/gtest.h>

#include <string>

#include "PageResources.h"
#include "WebFetch.h"
#include "WebLinks.h"

namespace {

// Going up past the root stops at the root, "//" keeps the base's scheme, a query alone replaces
// only the query, a fragment alone keeps the query, and a base with no path gains "/".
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

// For a local page, relative links are decoded and joined to folder with backslashes; "../" stays
// as written; blanks around a web address are trimmed; file addresses with no host or localhost
// become drive paths. Other hosts, protocol-relative links, other schemes, fragments alone, empty
// links and encoded backslashes or NULs give "". From a web page, only web addresses come back.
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

TEST(WebLinksTest, WhatAPageNamesIsFetchedFromItsOwnServerOnly) {
  struct Case {
    const char* pageUrl;
    const char* url;
    bool bFetched;
  } cases[] = {
      {"http://h.example/a/page.html", "http://h.example/css/a.css", true},
      {"http://h.example/", "http://H.Example:8080/a.png", true},
      {"http://h.example/", "https://h.example/a.png", true},
      {"https://h.example/", "https://h.example/a.png", true},
      {"https://h.example/", "http://h.example/a.png", false},
      {"http://h.example/", "http://cdn.h.example/a.png", false},
      {"http://h.example/", "http://h.example.other.example/a.png", false},
      {"http://h.example/", "http://h.example@other.example/a.png", false},
      {"http://user@h.example/", "http://user@h.example/a.png", true},
      {"http://h.example/", "http://other.example/?h.example", false},
      {"http://h.example/", "ftp://h.example/a.png", false},
      {"http://h.example/", "file:///etc/passwd", false},
      {"http://127.0.0.1:8000/", "http://localhost:8000/a.png", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bFetched, web::IsPagesServer(c.pageUrl, c.url)) << c.pageUrl << " " << c.url;
}

// An empty folder stands for a fetched page and yields no path even for a plain relative name;
// with a folder, the query and fragment are dropped and slashes become backslashes.
TEST(WebLinksTest, FetchedPagesReadNoLocalFiles) {
  std::string path;
  EXPECT_FALSE(web::LocalFilePath("", "picture.png", &path));
  EXPECT_FALSE(web::LocalFilePath("", "file:///etc/passwd", &path));
  EXPECT_TRUE(web::LocalFilePath("C:\\site\\", "pics/a.png?v=2#x", &path));
  EXPECT_EQ("C:\\site\\pics\\a.png", path);
}

}  // namespace
