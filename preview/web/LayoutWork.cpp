#include "LayoutWork.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "PageShape.h"
#include "WebPainter.h"

namespace web {

namespace {

// How many times the element's box lays out what it holds for each time it
// is laid out itself: a table measures its cells' least and greatest widths
// before it places them.
size_t LayoutsWithin(const litehtml::element& el) {
  switch (el.get_display()) {
    case litehtml::display_inline_table:
    case litehtml::display_table:
      return 3;
    case litehtml::display_inline_block:
      return 2;
    default:
      return el.get_float() != litehtml::float_none ? 2 : 1;
  }
}

}  // namespace

size_t LayoutWork(const litehtml::element::ptr& root) {
  if (!root) return 0;
  size_t work = 0;
  // The elements still to count, each with the layouts it is given (no more
  // than pass the bound alone).
  std::vector<std::pair<litehtml::element::ptr, size_t>> pending{{root, 1}};
  while (!pending.empty() && work <= kMaxLayoutWork) {
    auto [el, layouts] = std::move(pending.back());
    pending.pop_back();
    work += layouts;
    const size_t within = std::min(layouts * LayoutsWithin(*el), kMaxLayoutWork + 1);
    for (size_t i = 0, n = el->get_children_count(); i < n; i++)
      pending.emplace_back(el->get_child(static_cast<int>(i)), within);
  }
  return work;
}

litehtml::document::ptr PreviewDocument(const std::string& page, litehtml::document_container* pPainter, bool* pbCut) {
  constexpr int kShallowest = 4;  // the html and body elements, and two within
  for (int nDepth = kMaxPreviewDepth;; nDepth = std::min(nDepth / 2, 64)) {
    std::string utf8 = page;
    *pbCut = PreviewPage(&utf8, nDepth);
    litehtml::document::ptr doc = litehtml::document::createFromString(utf8.c_str(), pPainter, PageContext());
    if (nDepth <= kShallowest || LayoutWork(doc->root()) <= kMaxLayoutWork) return doc;
  }
}

}  // namespace web
