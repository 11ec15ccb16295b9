// A page of arbitrary bytes laid out by litehtml and drawn through the web
// view's painter, as selecting a hostile .html file would, within the
// preview's bounds: it must show something or nothing, never crash. The input's parts after the first (split
// at lines "--") are what the page may name: a local page's style sheets and
// pictures a.css, b.css, c.css and d.css in its folder, and a fetched page's
// for whatever address it names, chosen by the address (the whole input when
// it has one part). The fetched page goes through the collector that fetches
// what a page names first, as the fetching thread does; it may ask for web
// addresses only.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>
#include <wingdi.h>

#include "LayoutWork.h"
#include "PageResources.h"
#include "PageShape.h"
#include "PageText.h"
#include "ResourceCollector.h"
#include "WebFetch.h"
#include "WebPainter.h"
#include "win/paths.h"

namespace {

void Draw(const std::string& text, web::CWebPainter& painter) {
  static HDC hdc = [] {
    HDC dc = ::CreateCompatibleDC(NULL);
    ::SelectObject(dc, ::CreateCompatibleBitmap(dc, 200, 200));
    return dc;
  }();
  painter.SetClientSize(200, 200);
  bool bCut = false;
  litehtml::document::ptr doc = web::PreviewDocument(text, &painter, &bCut);
  if (!doc) return;
  doc->render(200);
  litehtml::position clip(0, 0, 200, 200);
  doc->draw(reinterpret_cast<litehtml::uint_ptr>(hdc), 0, 0, &clip);
}

// A folder of this process's own for the local page's files.
const std::string& PageFolder() {
  static const std::string posix = [] {
    char name[] = "/tmp/fuzz_web_page.XXXXXX";
    return std::string(mkdtemp(name) != nullptr ? name : "");
  }();
  return posix;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t cut = input.find("\n--\n", from);
    parts.push_back(input.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
    if (cut == std::string::npos) break;
    from = cut + 4;
  }
  const std::string text = web::PageTextAsUtf8(parts[0]);
  std::vector<std::string> named(parts.begin() + 1, parts.end());
  if (named.empty()) named.push_back(input);

  // A page that names nothing readable.
  {
    web::CWebPainter painter("");
    Draw(text, painter);
  }
  // A local page beside its files.
  if (!PageFolder().empty()) {
    for (int i = 0; i < 4; i++)
      WriteFile(PageFolder() + "/" + static_cast<char>('a' + i) + ".css", named[i % named.size()]);
    web::CWebPainter painter(bfwin::PosixToWin(PageFolder()) + "\\");
    Draw(text, painter);
  }
  // A fetched page, with what it names fetched first.
  const web::CPageResources::Reader fetch = [&named](const std::string& address, web::PageResource* pResource) {
    if (!web::IsFetchableUrl(address)) abort();  // a fetched page's resources are web addresses only
    pResource->bytes = named[std::hash<std::string>()(address) % named.size()];
    pResource->address = address;
    pResource->contentType = "text/css";
    return true;
  };
  const std::string pageUrl = "http://h.example/site/page.html";
  std::string shown = text;  // what the preview lays out, and so names
  web::PreviewPage(&shown);
  web::CWebPainter painter(web::CPageResources::ForFetchedPage(
      pageUrl, web::CPageResources::ReaderOf(web::FetchPageResources(shown, pageUrl, fetch))));
  Draw(text, painter);
  return 0;
}
