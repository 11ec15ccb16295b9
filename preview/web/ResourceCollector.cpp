/*
 * Runs litehtml over a fetched page once, with a container that draws nothing, to learn which
 * style sheets and pictures the page names. FetchPageResources wraps the caller's fetch so that
 * each fetch that succeeds is copied into the result map, and gives that reader to CPageResources
 * for the page. While the document is built, import_css reads each sheet through it as the sheet
 * is met, while load_image only notes picture addresses. Once the document is let go, those
 * pictures are fetched in the order first met, skipping any address already held. Text is measured
 * as 8 pixels a byte, so laying out needs no device context.
 */
#include "ResourceCollector.h"

#include <litehtml.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "WebPainter.h"

namespace web {

namespace {

// litehtml's container for a page that is read, never drawn: it answers for
// fonts with one of a fixed size, reads style sheets through the page's
// resources and notes the pictures.
class CResourceCollector : public litehtml::document_container {
public:
  explicit CResourceCollector(CPageResources resources) : m_resources(std::move(resources)) {}

  const std::vector<std::string>& Pictures() const { return m_pictures; }

  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style, unsigned int,
                                 litehtml::font_metrics* fm) override {
    // Height is at least 1 pixel. For size 16: ascent 16*4/5 = 12, descent 4, x-height 6.
    if (fm != NULL) {
      fm->height = std::max(1, size);
      fm->ascent = fm->height * 4 / 5;
      fm->descent = fm->height - fm->ascent;
      fm->x_height = fm->ascent / 2;
      fm->draw_spaces = false;
    }
    // Every font gets the same handle, 1, so delete_font has nothing to free.
    return 1;
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override {
    // 8 pixels per byte, not per character: "abc" is 24 wide, and so is one three-byte UTF-8
    // character.
    return text != NULL ? static_cast<int>(strlen(text)) * 8 : 0;
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                 const litehtml::position&) override {}
  // Adding 36, half of 72, rounds to the nearest pixel: 12 pt gives 1188 / 72 = 16.
  int pt_to_px(int pt) const override { return (pt * 96 + 36) / 72; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override {
    if (src == NULL) return;
    // An address that resolves to nothing is skipped. m_seen keeps each address once, and
    // m_pictures keeps them in the order first met.
    const std::string address = m_resources.AddressOf(src, baseurl != NULL ? baseurl : "");
    if (!address.empty() && m_seen.insert(address).second) m_pictures.push_back(address);
  }
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t* base_url) override {
    // Later relative addresses, of sheets and pictures alike, are resolved against the page's
    // <base>.
    m_resources.SetBaseUrl(base_url != NULL ? base_url : "");
  }
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
    std::string base = baseurl;
    // Cleared first, so a sheet that cannot be read adds no rules.
    text.clear();
    // ImportStyleSheet gets a copy of the base and may change it. baseurl takes the new value only
    // on success, so rules inside a sheet that was read resolve against that sheet's address.
    if (m_resources.ImportStyleSheet(url, &base, &text)) baseurl = base;
  }
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  // A pane of a usual size, for the media queries that choose among a page's rules.
  void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, 640, 480); }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    // A screen of 640 by 480, the same as get_client_rect, so media queries see one consistent
    // size.
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = 640;
    media.height = media.device_height = 480;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "ja";
    culture = "JP";
  }

private:
  CPageResources m_resources;
  // The addresses already noted, so a picture named twice is fetched once.
  std::set<std::string> m_seen;
  std::vector<std::string> m_pictures;
};

}  // namespace

std::shared_ptr<const FetchedResources> FetchPageResources(const std::string& pageUtf8, const std::string& pageUrl,
                                                           const CPageResources::Reader& fetch) {
  auto fetched = std::make_shared<FetchedResources>();
  // Each successful fetch is also copied into the result under its address. A failure returns
  // false and leaves no entry.
  auto keep = [&](const std::string& address, PageResource* pResource) {
    if (!fetch(address, pResource)) return false;
    (*fetched)[address] = *pResource;
    return true;
  };
  CResourceCollector collector(CPageResources::ForFetchedPage(pageUrl, keep));
  {
    litehtml::context context;
    context.load_master_stylesheet(kDefaultPageStyle);
    litehtml::document::ptr doc = litehtml::document::createFromString(pageUtf8.c_str(), &collector, &context);
  }
  // Pictures come after every sheet. An address already in the result is not fetched again, and
  // one that cannot be fetched is left out.
  for (const std::string& address : collector.Pictures()) {
    PageResource picture;
    if (fetched->count(address) == 0 && fetch(address, &picture)) (*fetched)[address] = std::move(picture);
  }
  return fetched;
}

}  // namespace web
