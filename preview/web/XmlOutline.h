// An XML document shown as its text, each tag on a line of its own indented by
// how deep it stands, as a browser shows a document that has no style of its
// own. Nothing the document names is read or fetched (no DTD, no style sheet,
// no entity), and what a document of any shape costs is bounded: the walk keeps
// no stack, and what is shown stops at a count of lines and bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace web {

struct XmlLine {
  enum Kind { kMarkup, kText, kComment };
  int nDepth;  // as deep as the document nests; the page indents at most kMaxXmlIndent levels
  Kind kind;
  std::string text;  // UTF-8, white space inside a tag folded to one blank
  // An element with a short text alone: its text and end tag follow its start tag.
  std::string inner, close;
};

struct XmlOutline {
  std::vector<XmlLine> lines;
  std::string title;  // the text of the first <title> element, "" without one
  bool bCut = false;  // the document goes on past what is shown
};

// A page of more lines takes the page renderer seconds to lay out.
constexpr size_t kMaxXmlLines = 2000;
constexpr size_t kMaxXmlBytes = 256 * 1024;
constexpr int kMaxXmlIndent = 32;
constexpr int kXmlIndentPixels = 16;  // two characters of the page's font

// The outline of a document in UTF-8.
XmlOutline OutlineXml(std::string_view utf8, size_t maxLines = kMaxXmlLines, size_t maxBytes = kMaxXmlBytes);

// Text with the five entities every XML document has undone; others stay.
std::string XmlUnescaped(std::string_view text);

// Where the tag that starts at `at` ends: behind its '>', quoted values passed
// over, or where the next tag starts when it is left open; npos when the text
// ends first.
size_t XmlTagEnd(std::string_view text, size_t at);

// The encoding an XML declaration names ("<?xml ... encoding='Shift_JIS'?>"),
// lower-cased; empty without one.
std::string XmlDeclaredCharset(std::string_view bytes);

// The outline as a page for the web view: the title as the page's title, the
// lines in fixed-width text, the tags coloured apart from the text.
std::string XmlOutlinePage(const XmlOutline& outline);

}  // namespace web
