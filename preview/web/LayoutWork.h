// What laying a page out costs litehtml, told from its elements before it is
// laid out. A box that shrinks to fit its content (a table, a float, an inline
// block) is laid out to measure it and again to place it, everything in it
// with it: each level of such boxes nested multiplies the work below it, and
// a page of a few kilobytes could take hours.
#pragma once

#include <cstddef>
#include <string>

#include <litehtml.h>

namespace web {

// Elements laid out, each counted once for every layout its boxes give it;
// about two microseconds each.
constexpr size_t kMaxLayoutWork = 600000;

// The work of laying out the elements under root, counted up to a little
// past kMaxLayoutWork.
size_t LayoutWork(const litehtml::element::ptr& root);

// The document a preview lays out of a page (UTF-8): the page as PreviewPage
// gives it, shaped shallower until the work of its layout is within the bound.
// *pbCut: whether the page was cut.
litehtml::document::ptr PreviewDocument(const std::string& page, litehtml::document_container* pPainter, bool* pbCut);

}  // namespace web
