// Reading a page's bytes as text in the encoding it names or shows, and the
// address of an Internet shortcut.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "InternetShortcut.h"
#include "TestSupport.h"
#include "PageText.h"
#include "win/text.h"

namespace {

std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(bfwin::Utf8ToCp932(utf8, &out));
  return out;
}

// Bytes as read, with the server's encoding name if any, and the text they are.
struct TextCase {
  const char* what;
  std::string bytes;
  std::string header;
  std::string expected;
};

// The text in an encoding as iconv writes it, made by the iconv program.
std::string Iconv(const std::string& to, const std::string& utf8) {
  const std::string in = ::testing::TempDir() + "page_text_in", out = ::testing::TempDir() + "page_text_out";
  bftest::WriteFileBytes(in, utf8);
  std::string log;
  EXPECT_EQ(0, bftest::RunTool("iconv -f UTF-8 -t " + to + " '" + in + "' > '" + out + "'", &log)) << log;
  return bftest::ReadFileBytes(out);
}

TEST(PageTextTest, PagesAreReadInTheEncodingTheyNameOrTheOneTheirBytesShow) {
  const std::string ja = "日本語のﾍﾟｰｼﾞ", sjis = Sjis(ja);
  // A CP932 character whose second byte is 'c' (0x83 0x63): walked as one
  // character, it does not start the word "charset".
  const std::string tricky = "<meta name=x content=\"\x83" "charset=utf-8\">" + sjis;
  std::string trickyUtf8;
  ASSERT_TRUE(bfwin::Cp932ToUtf8(tricky, &trickyUtf8));
  const TextCase cases[] = {
      {"UTF-8", "<p>" + ja, "", "<p>" + ja},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF<p>" + ja, "", "<p>" + ja},
      {"meta charset", "<meta charset=\"shift_jis\"><p>" + sjis, "", "<meta charset=\"shift_jis\"><p>" + ja},
      {"meta http-equiv",
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">" + sjis, "",
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">" + ja},
      {"no name, bytes not UTF-8", "<p>" + sjis, "", "<p>" + ja},
      {"a name not known, bytes UTF-8", "<meta charset=koi8-r>" + ja, "", "<meta charset=koi8-r>" + ja},
      {"EUC-JP", "<meta charset=EUC-JP>" + Iconv("EUC-JP-MS", ja + "①"), "", "<meta charset=EUC-JP>" + ja + "①"},
      {"ISO-2022-JP named by the server", Iconv("ISO-2022-JP-3", ja), "iso-2022-jp", ja},
      {"ISO-2022-JP by its escapes", "<p>" + Iconv("ISO-2022-JP", "日本語"), "", "<p>日本語"},
      {"EUC-JP with a stray byte and a cut character", "<meta charset=euc-jp>\xA4\xA2\xFF\xA4", "",
       "<meta charset=euc-jp>\xE3\x81\x82\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"the server's name outranks the page's", "<meta charset=utf-8>" + sjis, "windows-31j",
       "<meta charset=utf-8>" + ja},
      {"a byte order mark outranks the server", "\xEF\xBB\xBF" + ja, "shift_jis", ja},
      {"Latin-1", "<meta charset=iso-8859-1>caf\xE9", "", "<meta charset=iso-8859-1>caf\xC3\xA9"},
      {"UTF-16LE", std::string("\xFF\xFE" "a\0\xE5\x65", 6), "", "a\xE6\x97\xA5"},
      {"UTF-16BE", std::string("\xFE\xFF\0a\x65\xE5", 6), "", "a\xE6\x97\xA5"},
      {"UTF-16 cut in a character", std::string("\xFF\xFE" "a\0b", 5), "", "a\xEF\xBF\xBD"},
      {"bytes the named encoding lacks", "<meta charset=utf-8>a\xFF" "b", "", "<meta charset=utf-8>a\xEF\xBF\xBD" "b"},
      {"a NUL does not end the page", std::string("a\0b", 3), "", "a\xEF\xBF\xBD" "b"},
      {"a second byte is no letter of the markup", tricky, "", trickyUtf8},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.expected, web::PageTextAsUtf8(c.bytes, c.header)) << c.what;
}

// A file of NULs named .html (or one a style sheet names) is read whole, each
// NUL a U+FFFD, however many there are.
TEST(PageTextTest, APageOfNulsIsReadWhole) {
  const size_t n = 4 << 20;
  const std::string text = web::PageTextAsUtf8(std::string(n, '\0'));
  ASSERT_EQ(3 * n, text.size());
  EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD", text.substr(text.size() - 6));
}

TEST(PageTextTest, StyleSheetsNameTheirEncodingInAnAtCharsetRule) {
  const std::string ja = "「見出し」", sjis = Sjis(ja);
  const TextCase cases[] = {
      {"UTF-8", "p:before { content: \"" + ja + "\" }", "", "p:before { content: \"" + ja + "\" }"},
      {"@charset", "@charset \"Shift_JIS\"; p:before { content: \"" + sjis + "\" }", "",
       "@charset \"Shift_JIS\"; p:before { content: \"" + ja + "\" }"},
      {"the server's name outranks @charset", "@charset \"utf-8\"; " + sjis, "shift_jis", "@charset \"utf-8\"; " + ja},
      {"no name, bytes not UTF-8", "b{} " + sjis, "", "b{} " + ja},
      // A sheet has no <meta>: text like one names no encoding.
      {"no <meta> in a sheet", "/* <meta charset=euc-jp> */ " + ja, "", "/* <meta charset=euc-jp> */ " + ja},
      {"@charset only at the very start", " @charset \"euc-jp\"; " + ja, "", " @charset \"euc-jp\"; " + ja},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.expected, web::StyleSheetTextAsUtf8(c.bytes, c.header)) << c.what;
}

TEST(PageTextTest, ContentTypeNamesItsCharset) {
  EXPECT_EQ("shift_jis", web::CharsetOfContentType("text/html; charset=Shift_JIS"));
  EXPECT_EQ("utf-8", web::CharsetOfContentType("text/html;charset=\"UTF-8\""));
  EXPECT_EQ("", web::CharsetOfContentType("text/html"));
}

// A page a preview cannot lay out whole is cut: past the count of tags,
// words and characters other than ASCII before the piece that passes it, past the bytes before the tag or
// inside the word there, never inside a character. A page within both bounds
// is left as it is.
TEST(PageTextTest, LongPagesAreCutBeforeThePieceThatPassesABound) {
  const size_t kBytes = web::kMaxPreviewPageBytes, kPieces = web::kMaxPreviewPagePieces;
  auto times = [](size_t n, const std::string& unit) {
    std::string s;
    for (size_t i = 0; i < n; i++) s += unit;
    return s;
  };
  const struct Case {
    const char* what;
    std::string page;
    size_t expectedSize;  // after the cut; the page's own when it stays
  } cases[] = {
      {"a short page", "<p>one two</p>", 14},
      {"words up to the count", times(kPieces, "x "), kPieces * 2},
      {"one word more", times(kPieces + 1, "x "), kPieces * 2},
      {"tags and words past the count", times(kPieces / 2 + 1, "<br>x"), kPieces / 2 * 5},
      {"characters without blanks past the count", times(kPieces + 1, "写"), kPieces * 3},
      {"a tag across the bytes", std::string(kBytes - 2, 'w') + " <b>x</b>", kBytes - 1},
      {"words across the bytes", times(kBytes / 100 + 1, std::string(99, 'w') + " "), kBytes},
      {"a character across the bytes", "<p>" + std::string(kBytes - 4, 'a') + "写真</p>", kBytes - 1},
  };
  for (const Case& c : cases) {
    std::string page = c.page;
    EXPECT_EQ(web::CutPageForPreview(&page), c.expectedSize != c.page.size()) << c.what;
    EXPECT_EQ(page.size(), c.expectedSize) << c.what;
    EXPECT_EQ(page, c.page.substr(0, page.size())) << c.what;
    EXPECT_TRUE(bfwin::IsValidUtf8(page)) << c.what;
  }
}

TEST(InternetShortcutTest, AddressIsTheUrlLineOfTheShortcutSection) {
  struct Case {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"[InternetShortcut]\r\nURL=http://a.example/\r\nIconIndex=0\r\n", "http://a.example/"},
      {"[DEFAULT]\r\nBASEURL=x\r\n[InternetShortcut]\r\nURL=https://b.example/p?q\r\n", "https://b.example/p?q"},
      {"[InternetShortcut]\r\nIconIndex=0\r\n", ""},
      {"[InternetShortcut]\r\nURL=http://cut.example/", ""},
      {"[InternetShortcut]\nURL=http://lf.example/\n", ""},
      {"", ""},
      // 0x81 0x5B is one CP932 character ("ー"): its '[' starts no section.
      {"\x81[InternetShortcut]\r\nURL=http://inside.example/\r\n", ""},
      {"\x81[InternetShortcut]\r\nURL=http://inside.example/\r\n[InternetShortcut]\r\nURL=http://real.example/\r\n",
       "http://real.example/"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, web::InternetShortcutUrl(c.bytes)) << c.bytes;
}

}  // namespace
