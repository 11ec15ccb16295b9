// The page a preview hands the renderer: read into its tree by the parser the
// renderer itself uses, and written out again within bounds the renderer's
// time and memory can take. litehtml lays out recursively, keeps a grid of
// rows times columns for every table, and matches style rules by walking up
// each element's parents, so a few kilobytes of deep nesting or wide spans
// would cost minutes and gigabytes; the cut of a long page bounds its pieces,
// these bound its shape.
#pragma once

#include <cstddef>
#include <string>

namespace web {

// Elements within elements; deeper ones give their text to the one at the
// bound (browsers stop nesting at 512).
constexpr int kMaxPreviewDepth = 256;
// A cell spans at most this many columns, as in browsers, and at most the
// rows its table has left.
constexpr int kMaxPreviewColSpan = 1000;
// Grid cells (rows times columns) of all the page's tables. A table whose
// grid passes what is left loses its spans, then, still too wide, shows its
// cells' text in lines.
constexpr size_t kMaxPreviewTableCells = 200000;
// Elements of the page as written out, those the parser adds among them;
// past the count, text only.
constexpr size_t kMaxPreviewElements = 16000;
// The parser's memory for one page, some times what the tree of a page
// within the cut takes: a page whose tree would take more (the parser copies
// open formatting elements for every piece of text after them) is cut to a
// shorter beginning.
constexpr size_t kMaxPreviewParseBytes = 16 * 1024 * 1024;

// Rewrites a page (UTF-8) as its tree within the bounds above: scripts,
// comments, templates and drawings left out, what the tree keeps written
// back with the same elements, attributes and text. False (and the page
// untouched) when its tree would pass the parser's memory.
// maxDepth: a shallower bound, for a page whose layout passed its own.
bool ShapePageForPreview(std::string* pUtf8, int maxDepth = kMaxPreviewDepth);

// What a preview lays out of a page: its beginning within the pieces and
// bytes CutPageForPreview keeps, shaped as above, shorter where its tree
// would not fit. True when the page was cut.
bool PreviewPage(std::string* pUtf8, int maxDepth = kMaxPreviewDepth);

}  // namespace web
