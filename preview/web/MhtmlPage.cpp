#include "MhtmlPage.h"

#include <map>
#include <utility>

#include "text/MimeMessage.h"
#include "text/MimeNames.h"
#include "PageText.h"

namespace web {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(const std::string& s, const char* pszPrefix) {
  for (size_t i = 0; pszPrefix[i] != '\0'; i++) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != pszPrefix[i]) return false;
  }
  return true;
}

std::string WithoutAngles(const std::string& s) {
  if (s.size() >= 2 && s.front() == '<' && s.back() == '>') return s.substr(1, s.size() - 2);
  return s;
}

// A Content-Location as the page names it: mail programs write an address
// that is not ASCII in encoded words (Python's email package does), as they
// write the names of attachments. The message keeps the address without its
// blanks, so the folded words of a long one come back side by side ("?==?",
// which no word holds inside).
std::string Location(const std::string& raw) {
  if (raw.find("=?") == std::string::npos) return raw;
  std::string words;
  for (size_t i = 0; i < raw.size(); i++) {
    words += raw[i];
    if (raw.compare(i, 4, "?==?") == 0) {
      words += "= ";
      i++;
    }
  }
  return textfmt::DecodeMimeName(words);
}

// The part that holds the page.
const textfmt::MimePart* RootPart(const textfmt::MimeMessage& message) {
  const std::string start = WithoutAngles(textfmt::ParameterValue(message.strContentType, "start"));
  if (!start.empty())
    for (const textfmt::MimePart& part : message.parts)
      if (part.strId == start) return &part;
  for (const textfmt::MimePart& part : message.parts)
    if (part.strMediaType == "text/html" || part.strMediaType == "application/xhtml+xml") return &part;
  for (const textfmt::MimePart& part : message.parts)
    if (part.strMediaType.compare(0, 5, "text/") == 0) return &part;
  return nullptr;
}

}  // namespace

std::string ArchivedPartAddress(const std::string& address) {
  if (StartsWithNoCase(address, "cid:")) {
    // A cid: address is the Content-ID with its %XX escapes.
    std::string id;
    for (size_t i = 4; i < address.size(); i++) {
      if (address[i] == '%' && i + 2 < address.size() && HexValue(address[i + 1]) >= 0 &&
          HexValue(address[i + 2]) >= 0) {
        id += static_cast<char>(HexValue(address[i + 1]) * 16 + HexValue(address[i + 2]));
        i += 2;
      } else {
        id += address[i];
      }
    }
    return "cid:" + WithoutAngles(id);
  }
  return address.substr(0, address.find('#'));
}

ArchivedPage ReadArchivedPage(std::string_view bytes) {
  ArchivedPage page;
  textfmt::MimeMessage message;
  if (!textfmt::ReadMimeMessage(bytes, &message)) return page;
  const textfmt::MimePart* root = RootPart(message);
  if (root == nullptr) return page;
  page.bOk = true;
  page.html = PageTextAsUtf8(root->body, CharsetOfContentType(root->strContentType));
  page.pageUrl = Location(!root->strLocation.empty() ? root->strLocation : message.strLocation);
  auto parts = std::make_shared<FetchedResources>();
  for (textfmt::MimePart& part : message.parts) {
    if (&part == root) continue;
    PageResource resource;
    const std::string location = Location(part.strLocation);
    resource.address = location;
    resource.contentType = part.strContentType;
    resource.bytes = std::move(part.body);
    // The first part of an address is the one a browser shows.
    if (!part.strId.empty()) parts->emplace("cid:" + part.strId, resource);
    if (!location.empty()) parts->emplace(ArchivedPartAddress(location), std::move(resource));
  }
  page.parts = std::move(parts);
  return page;
}

}  // namespace web
