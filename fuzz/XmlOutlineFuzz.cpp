// The XML outline on arbitrary bytes, read as the web view reads a document
// (its declared encoding, else UTF-8 or CP932), with the limits as shown and
// with small ones. No outline may pass its limits, and the page made of it
// must hold the document's text only as text: its own markup stays balanced.
#include <cstdlib>
#include <string>
#include <string_view>

#include <windows.h>

#include "PageText.h"
#include "XmlOutline.h"

namespace {

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
  return n;
}

void Check(const web::XmlOutline& outline, size_t maxLines, size_t maxBytes) {
  if (outline.lines.size() > maxLines) abort();
  size_t bytes = 0;
  for (const web::XmlLine& line : outline.lines) {
    if (line.text.empty() || line.nDepth < 0) abort();
    bytes += line.text.size() + line.inner.size() + line.close.size();
  }
  if (bytes > maxBytes) abort();
  const std::string page = web::XmlOutlinePage(outline);
  if (!bfwin::IsValidUtf8(page)) abort();
  // The page's own elements only: the document's text never makes one.
  if (Count(page, "<span") != Count(page, "</span>") || Count(page, "<div") != Count(page, "</div>") || Count(page, "<title>") != 1)
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = web::PageTextAsUtf8(bytes, web::XmlDeclaredCharset(bytes));
  Check(web::OutlineXml(text), web::kMaxXmlLines, web::kMaxXmlBytes);
  Check(web::OutlineXml(text, 7, 64), 7, 64);
  return 0;
}
