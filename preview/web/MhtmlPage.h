// A web page saved as one file (MHTML, RFC 2557): the page and the style
// sheets and pictures it was saved with, each found by the address the page
// names it by (its Content-Location, or "cid:" and its Content-ID). Nothing
// is ever fetched: what the file does not hold is not shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "PageResources.h"

namespace web {

struct ArchivedPage {
  bool bOk = false;                  // the file held a page
  std::string html;                  // the page in UTF-8
  std::string pageUrl;               // where it was saved from: what its addresses are relative to
  std::shared_ptr<const FetchedResources> parts;  // the other parts by address
};

// The page of a saved message: the part the multipart/related's "start" names,
// else the first HTML part, else the first part of text. Not bOk when the
// bytes are no MIME message or hold no page.
ArchivedPage ReadArchivedPage(std::string_view bytes);

// The address under which a part is found: a Content-Location as given, its
// #fragment dropped, or "cid:" and a Content-ID.
std::string ArchivedPartAddress(const std::string& address);

}  // namespace web
