// Pages saved whole (MHTML) on arbitrary bytes: the MIME message read into
// its parts, the page and its parts found, and the addresses the page names
// resolved to parts. Nothing may grow past the input (a transfer encoding
// only shrinks), the page must come out valid UTF-8, and no address of a
// saved page may lead to a local file or a fetch.
#include <cstdlib>
#include <string>
#include <string_view>

#include <windows.h>

#include "MhtmlPage.h"
#include "text/MimeMessage.h"
#include "PageResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  textfmt::MimeMessage message;
  if (textfmt::ReadMimeMessage(bytes, &message)) {
    if (message.parts.size() > textfmt::kMaxMimeParts) abort();
    size_t total = 0;
    for (const textfmt::MimePart& part : message.parts) total += part.body.size();
    // Each part's body is a piece of the input, decoded; pieces do not overlap.
    if (total > size) abort();
  } else if (!message.parts.empty()) {
    abort();
  }

  const web::ArchivedPage page = web::ReadArchivedPage(bytes);
  if (!page.bOk) return 0;
  if (!bfwin::IsValidUtf8(page.html) || !page.parts) abort();
  for (const auto& part : *page.parts)
    if (part.first.find('#') != std::string::npos && part.first.compare(0, 4, "cid:") != 0) abort();
  web::CPageResources resources = web::CPageResources::ForArchivedPage(page.pageUrl, web::CPageResources::ReaderOf(page.parts));
  // Every part the page could name, through its own address and a sheet's.
  for (const auto& part : *page.parts) {
    for (const std::string& base : {std::string(), part.second.address}) {
      const std::string address = resources.AddressOf(part.first, base);
      std::string bytesRead;
      if (resources.ReadPicture(address, &bytesRead) && page.parts->find(address) == page.parts->end()) abort();
    }
  }
  return 0;
}
