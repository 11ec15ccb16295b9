// The page renderer's drawing side: litehtml lays a page out and asks this
// container for fonts, text, boxes, borders, pictures, style sheets and
// clipping, which it draws with the GDI on the device context it is handed.
// Style sheets and pictures come through the page's resources (a local page's
// files, what was fetched with a web page); pictures are decoded by the
// picture loader. Nothing else a page names is read or fetched.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <litehtml.h>

#include "PageResources.h"

namespace web {

class CWebPainter : public litehtml::document_container {
public:
  // pageFolder: the Windows folder (with its trailing '\\') of a local page,
  // whose pictures and style sheets are read from this machine; empty for a
  // page whose resources are not read.
  explicit CWebPainter(const std::string& pageFolder);
  explicit CWebPainter(CPageResources resources);
  ~CWebPainter();
  CWebPainter(const CWebPainter&) = delete;
  CWebPainter& operator=(const CWebPainter&) = delete;

  void SetClientSize(int cx, int cy) {
    m_cxClient = cx;
    m_cyClient = cy;
  }
  const std::string& Title() const { return m_title; }
  const std::string& Cursor() const { return m_cursor; }
  const std::string& BaseUrl() const { return m_baseUrl; }
  // Called with the link's address as the page gives it.
  void SetOnAnchorClick(std::function<void(const std::string&)> onClick) { m_onClick = std::move(onClick); }

  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                 litehtml::font_style italic, unsigned int decoration,
                                 litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr hFont) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
  void set_cursor(const litehtml::tchar_t* cursor) override;
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
  void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                  const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
  struct Picture {
    HBITMAP hBitmap = NULL;  // premultiplied where bAlpha
    int cx = 0, cy = 0;
    bool bAlpha = false;  // some pixels let the page show through
  };
  // The picture stretched to cx x cy at x, y.
  static void DrawPicture(HDC hdc, const Picture& pic, int x, int y, int cx, int cy);
  const Picture* FindPicture(const std::string& src, const char* baseurl) const;
  // Limits drawing to the clip rectangles litehtml has set; undone by RestoreDC.
  int SaveAndClip(HDC hdc) const;

  CPageResources m_resources;
  std::map<std::string, Picture> m_pictures;  // by their address
  std::vector<RECT> m_clips;
  HDC m_hdcMeasure = NULL;
  int m_cxClient = 0, m_cyClient = 0;
  std::string m_title, m_cursor, m_baseUrl;
  std::function<void(const std::string&)> m_onClick;
};

// The style every page starts from: what a browser gives each element before
// the page's own rules.
extern const char kDefaultPageStyle[];

// The renderer's context with that style, made when the first page is shown.
litehtml::context* PageContext();

}  // namespace web
