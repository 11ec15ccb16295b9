// A page of arbitrary bytes laid out by litehtml and drawn through the web
// view's painter, as selecting a hostile .html file would: it must show
// something or nothing, never crash. The painter has no folder, so no file
// is read.
#include <cstdint>
#include <string>

#include <windows.h>
#include <wingdi.h>

#include "PageText.h"
#include "WebPainter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  static litehtml::context* context = [] {
    auto* c = new litehtml::context;
    c->load_master_stylesheet(web::kDefaultPageStyle);
    return c;
  }();
  static HDC hdc = [] {
    HDC dc = ::CreateCompatibleDC(NULL);
    ::SelectObject(dc, ::CreateCompatibleBitmap(dc, 200, 200));
    return dc;
  }();
  const std::string text = web::PageTextAsUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  web::CWebPainter painter("");
  painter.SetClientSize(200, 200);
  litehtml::document::ptr doc = litehtml::document::createFromString(text.c_str(), &painter, context);
  if (!doc) return 0;
  doc->render(200);
  litehtml::position clip(0, 0, 200, 200);
  doc->draw(reinterpret_cast<litehtml::uint_ptr>(hdc), 0, 0, &clip);
  return 0;
}
