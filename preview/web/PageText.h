// The bytes of a page as the renderer reads them: UTF-8, whatever the page
// was written in. A page names its encoding in a byte order mark, in the
// server's Content-Type or in a <meta> element near its top; a page that names
// none is taken for ISO-2022-JP when it is 7-bit text that switches to JIS X 0208,
// for UTF-8 when its bytes are valid UTF-8, else for CP932 (the pages of a
// Japanese Windows machine).
#pragma once

#include <string>
#include <string_view>

namespace web {

enum class PageCharset { Utf8, Cp932, EucJp, Iso2022Jp, Latin1, Utf16Le, Utf16Be };

// The charset name of a Content-Type value ("text/html; charset=Shift_JIS"),
// lower-cased; empty when it names none.
std::string CharsetOfContentType(std::string_view contentType);

// Which encoding the page is read in. headerCharset is the server's name for
// it (empty for a local file); a byte order mark outranks it, and it outranks
// the page's own <meta>.
PageCharset SniffPageCharset(std::string_view bytes, std::string_view headerCharset = {});

// The page's text in UTF-8. Bytes the encoding has no character for become
// U+FFFD, so nothing is dropped silently and the result is always valid UTF-8.
std::string PageTextAsUtf8(std::string_view bytes, std::string_view headerCharset = {});

// A style sheet's text in UTF-8, read as a page is except that the sheet names
// its encoding in an @charset rule at its very start, not in a <meta>.
std::string StyleSheetTextAsUtf8(std::string_view bytes, std::string_view headerCharset = {});

// The most of a page a preview lays out. The renderer keeps some hundreds of
// bytes for every element and every word of a page, and lays it out on the
// window's thread: a long page is cut so that its preview stays small and quick.
constexpr size_t kMaxPreviewPageBytes = 1024 * 1024;
constexpr size_t kMaxPreviewPagePieces = 12000;  // tags, words and characters other than ASCII

// Cuts a page (UTF-8) that passes either bound: before the tag or the word
// that passes the count, before the tag or inside the word (between
// characters) that passes the bytes. True when it was cut.
bool CutPageForPreview(std::string* pUtf8);

}  // namespace web
