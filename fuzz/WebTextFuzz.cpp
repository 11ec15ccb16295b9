// The web view's readers of outside text on arbitrary bytes: a page's and a
// style sheet's bytes read as UTF-8 (with a server's charset name taken from
// the input's head), an Internet shortcut's address, and the addresses a
// page's links, pictures and style sheets name. The text must come out valid
// UTF-8 without a NUL, and no address may lead anywhere but to http, https or
// a local path; a fetched page's resources only to http or https.
#include <cstdlib>
#include <string>
#include <string_view>

#include <windows.h>

#include "InternetShortcut.h"
#include "PageResources.h"
#include "PageShape.h"
#include "PageText.h"
#include "WebFetch.h"
#include "WebLinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = bytes.find('\n');
  const std::string_view head = split == std::string_view::npos ? std::string_view() : bytes.substr(0, split);
  const std::string_view rest = split == std::string_view::npos ? bytes : bytes.substr(split + 1);

  const std::string text = web::PageTextAsUtf8(rest, web::CharsetOfContentType(head));
  if (!bfwin::IsValidUtf8(text) || text.find('\0') != std::string::npos) abort();

  // The preview's cut of a long page: a prefix, within the bytes, whole characters.
  std::string shown = text;
  const bool bCut = web::CutPageForPreview(&shown);
  if (bCut == (shown.size() == text.size()) || shown.size() > web::kMaxPreviewPageBytes ||
      text.compare(0, shown.size(), shown) != 0 || !bfwin::IsValidUtf8(shown))
    abort();

  // The same page shaped within the preview's bounds: still valid UTF-8, and
  // said to be cut wherever the cut said so.
  std::string shaped = text;
  if ((web::PreviewPage(&shaped) == false && bCut) || !bfwin::IsValidUtf8(shaped)) abort();

  const std::string sheet = web::StyleSheetTextAsUtf8(rest, web::CharsetOfContentType(head));
  if (!bfwin::IsValidUtf8(sheet) || sheet.find('\0') != std::string::npos) abort();

  const std::string url = web::InternetShortcutUrl(bytes);
  if (url.size() > bytes.size() || url.find("\r\n") != std::string::npos) abort();

  const std::string href(rest);
  for (const std::string& target :
       {web::LinkTarget("C:\\site\\", "", href), web::LinkTarget("", "http://h.example/a/b", href)}) {
    if (target.empty() || web::IsFetchableUrl(target)) continue;
    // Anything else must be a local path, named as the kernel names them.
    if (target.size() < 3 || target[1] != ':' || target[2] != '\\') abort();
  }
  if (!web::LinkTarget("", "http://h.example/a/b", href).empty() &&
      !web::IsFetchableUrl(web::LinkTarget("", "http://h.example/a/b", href)))
    abort();
  std::string path;
  if (web::LocalFilePath("", href, &path)) abort();  // a fetched page reads no file
  web::CPageResources fetched = web::CPageResources::ForFetchedPage("http://h.example/a/b", nullptr);
  fetched.SetBaseUrl(std::string(head));
  for (const std::string& base : {std::string(), std::string("http://h.example/css/x.css")}) {
    const std::string address = fetched.AddressOf(href, base);
    if (!address.empty() && (!web::IsFetchableUrl(address) || address.find('#') != std::string::npos)) abort();
  }
  if (web::IsPagesServer("http://h.example/a/b", href) && !web::IsFetchableUrl(href)) abort();
  return 0;
}
