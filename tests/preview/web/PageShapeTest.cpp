// Pages handed to the renderer within the preview's bounds: hostile pages of
// a few kilobytes (wide spans, deep nesting of every kind, nested tables,
// formatting elements the parser copies) come out bounded in depth, elements,
// spans and table grid as litehtml itself reads them, with their text kept;
// ordinary pages come out as they were written.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <litehtml.h>

#include "LayoutWork.h"
#include "PageShape.h"
#include "PageText.h"
#include "WebPainter.h"

namespace {

// Concatenates n copies of unit, so Times(3, "<td>x") gives "<td>x<td>x<td>x"; an n of 0 gives an
// empty string.
std::string Times(size_t n, const std::string& unit) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += unit;
  return s;
}

std::string Page(const std::string& body) { return "<html><body>" + body + "</body></html>"; }

// A missing attribute reads as "1", so a cell with no span counts as one column or row; atoi turns
// text that is no number into 0 and keeps a sign, so "-3" comes back as -3 and callers must clamp.
int AttributeNumber(const litehtml::element::ptr& el, const char* name) {
  const char* value = el->get_attr(name, "1");
  return std::atoi(value);
}

// What litehtml reads of a page.
struct Shape {
  // Levels from the root, which counts as 1, down to the deepest node reached.
  int depth = 0;
  // Only nodes with a non-empty tag name are counted.
  size_t elements = 0;
  // Raw colspan values, unclamped; it starts at 1 so a page with no cells passes any bound of at
  // least 1.
  int widestColSpan = 1;
  // Set when a cell's rowspan reaches past the last row of its own table.
  bool bRowSpanPastItsTable = false;
  // Summed over every table found in the tree, nested ones included.
  size_t gridCells = 0;  // at most, of all the tables
  size_t work = 0;       // of its layout
};

// Rows are taken as direct tr children, or tr children one level down in thead, tbody or tfoot;
// rows of nested tables are left to the walk in MeasurePreview, which calls this again for each
// table it meets.
void MeasureTable(const litehtml::element::ptr& table, Shape* s) {
  std::vector<litehtml::element::ptr> rows;
  for (size_t i = 0; i < table->get_children_count(); i++) {
    const litehtml::element::ptr child = table->get_child(static_cast<int>(i));
    const std::string tag = child->get_tagName();
    if (tag == "tr") rows.push_back(child);
    if (tag == "thead" || tag == "tbody" || tag == "tfoot")
      for (size_t j = 0; j < child->get_children_count(); j++)
        if (std::string(child->get_child(static_cast<int>(j))->get_tagName()) == "tr")
          rows.push_back(child->get_child(static_cast<int>(j)));
  }
  // Each row is as wide as its cells' spans and every span from above.
  size_t widest = 0, spannedFromAbove = 0;
  // The grid estimate is rows times the widest row, where a row's width is its own cells' columns
  // plus spannedFromAbove.
  for (size_t r = 0; r < rows.size(); r++) {
    size_t width = 0;
    for (size_t i = 0; i < rows[r]->get_children_count(); i++) {
      const litehtml::element::ptr cell = rows[r]->get_child(static_cast<int>(i));
      const std::string tag = cell->get_tagName();
      if (tag != "td" && tag != "th") continue;
      const int colSpan = AttributeNumber(cell, "colspan"), rowSpan = AttributeNumber(cell, "rowspan");
      s->widestColSpan = std::max(s->widestColSpan, colSpan);
      // rows.size() - r counts this row and every row after it: with 3 rows, a cell in row 1 may
      // span 2, so a rowspan of 3 sets the flag.
      if (rowSpan > static_cast<int>(rows.size() - r)) s->bRowSpanPastItsTable = true;
      // A colspan of 0 or less still takes one column.
      width += std::max(colSpan, 1);
      // spannedFromAbove only grows as later rows are read, so every rowspan cell adds its columns
      // to every row's width, an upper bound.
      if (rowSpan > 1) spannedFromAbove += std::max(colSpan, 1);
    }
    widest = std::max(widest, width);
  }
  // Two rows, the widest of 3 columns, and one rowspan cell of colspan 2 give 2 * (3 + 2) = 10
  // cells for this table.
  s->gridCells += rows.size() * (widest + spannedFromAbove);
}

// The document a preview lays out of the page.
Shape MeasurePreview(const std::string& page) {
  // The painter is given a client size before PreviewDocument lays out against it; whether the
  // page was cut, left in bCut, is not checked here.
  web::CWebPainter painter("");
  painter.SetClientSize(320, 240);
  bool bCut = false;
  litehtml::document::ptr doc = web::PreviewDocument(page, &painter, &bCut);
  Shape s;
  // The layout cost is taken from the whole tree once, before the walk.
  s.work = web::LayoutWork(doc->root());
  // An explicit stack of element and depth pairs walks the tree, so a deep tree needs no deep
  // recursion in the test; the root starts at depth 1.
  std::vector<std::pair<litehtml::element::ptr, int>> pending{{doc->root(), 1}};
  while (!pending.empty()) {
    auto [el, depth] = pending.back();
    pending.pop_back();
    s.depth = std::max(s.depth, depth);
    const std::string tag = el->get_tagName();
    if (!tag.empty()) s.elements++;
    // Each table is measured when reached, and its children are still pushed, so tables inside it
    // are measured too.
    if (tag == "table") MeasureTable(el, &s);
    for (size_t i = 0; i < el->get_children_count(); i++)
      pending.emplace_back(el->get_child(static_cast<int>(i)), depth + 1);
  }
  return s;
}

size_t CountOf(const std::string& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

TEST(PageShapeTest, HostilePagesAreBoundedInDepthSpansGridAndLayoutWithTheirTextKept) {
  // Eight inline tags are opened in turn and never closed, so every kind nests inside every other.
  std::string nestedInline;
  for (size_t i = 0; i < 12000; i++) {
    static const char* const kTags[] = {"span", "b", "i", "a href=\"#\"", "font color=\"red\"", "em", "u", "small"};
    nestedInline += std::string("<") + kTags[i % 8] + ">x";
  }
  // 3000 open b elements inside a div are followed by 4000 divs, which makes the parser copy the
  // open formatting elements again and again.
  std::string copied = "<div>";
  for (int i = 0; i < 3000; i++) copied += "<b id=\"" + std::to_string(i) + "\">";
  copied += "</div>" + Times(4000, "<div>x</div>");
  const struct Case {
    const char* what;
    std::string page;
    // When false, the text counts of the cut page and the shown page are not compared.
    bool bTreeFits = true;  // in the parser's memory, and so keeps all its text
  } cases[] = {
      {"a row of cells spanning 65534 columns", Page("<table><tr>" + Times(200, "<td colspan=65534>x</td>") + "</tr></table>")},
      {"2000 such cells", Page("<table><tr>" + Times(2000, "<td colspan=65534>x</td>") + "</tr></table>")},
      {"each row a cell spanning all rows below", Page("<table>" + Times(3000, "<tr><td rowspan=65534>x</td></tr>") + "</table>")},
      {"wide cells spanning all rows below",
       Page("<table>" + Times(3000, "<tr><td colspan=1000 rowspan=65534>x</td></tr>") + "</table>")},
      {"a long row over many short ones",
       Page("<table><tr>" + Times(5000, "<td>x") + "</tr>" + Times(5000, "<tr><td>x</td></tr>") + "</table>")},
      {"12,000 nested inline elements of every kind", Page(nestedInline)},
      {"12,000 nested blocks", Page(Times(12000, "<div>x"))},
      {"4,000 nested tables", Page(Times(4000, "<table><tr><td>x"))},
      {"nested lists", Page(Times(6000, "<ul><li>x"))},
      {"spans on elements that are not cells", Page(Times(3000, "<span colspan=65534 rowspan=65534>x</span>"))},
      {"formatting elements the parser copies for every paragraph", Page(copied), false},
      {"nested floats", Page(Times(12000, "<div style=\"float:left\">x "))},
      {"nested inline blocks", Page(Times(12000, "<span style=\"display:inline-block\">x "))},
      {"nested tables made by style", Page(Times(12000, "<div style=\"display:table-cell\">x "))},
  };
  for (const Case& c : cases) {
    // cut holds the page after CutPageForPreview alone, and shown the page after the whole
    // PreviewPage; the shape is measured by MeasurePreview from the untouched page.
    std::string cut = c.page;
    web::CutPageForPreview(&cut);
    std::string shown = c.page;
    web::PreviewPage(&shown);
    const Shape s = MeasurePreview(c.page);
    // Two levels past kMaxPreviewDepth are allowed, as the message says, for the elements and
    // their text.
    EXPECT_LE(s.depth, web::kMaxPreviewDepth + 2) << c.what << ": the elements and their text";
    EXPECT_LE(s.elements, web::kMaxPreviewElements) << c.what;
    EXPECT_LE(s.widestColSpan, web::kMaxPreviewColSpan) << c.what;
    EXPECT_FALSE(s.bRowSpanPastItsTable) << c.what;
    EXPECT_LE(s.gridCells, web::kMaxPreviewTableCells) << c.what;
    EXPECT_LE(s.work, web::kMaxLayoutWork) << c.what;
    if (c.bTreeFits) {
      // Each case writes its text as the letter x, so an equal count of x shows that shaping after
      // the cut dropped none of the text.
      EXPECT_EQ(CountOf(cut, 'x'), CountOf(shown, 'x')) << c.what << ": the text within the cut is all shown";
    }
  }
}

// 5000 open b elements followed by 5000 paragraphs would give about 25 million copies, more than
// the parser's memory holds.
TEST(PageShapeTest, FormattingElementsCopiedPastTheParsersMemoryCutThePage) {
  // Each paragraph after the open formatting elements gets a copy of them all:
  // the tree grows as their number times the paragraphs'.
  std::string page = "<p>";
  for (int i = 0; i < 5000; i++) page += "<b id=\"" + std::to_string(i) + "\">";
  page += Times(5000, "<p>x");
  std::string whole = page;
  // ShapePageForPreview returns false and must leave the string as it was.
  EXPECT_FALSE(web::ShapePageForPreview(&whole));
  EXPECT_EQ(page, whole) << "left as it was";
  std::string shown = page;
  // PreviewPage returns true when it shortens the page, and here it must.
  EXPECT_TRUE(web::PreviewPage(&shown)) << "shown as far as its tree fits, and said to be cut";
  EXPECT_LT(shown.size(), page.size());
  EXPECT_LE(MeasurePreview(page).elements, web::kMaxPreviewElements);
}

// Each box is left open, so the next one nests inside it; 60 levels must cost more than
// kMaxLayoutWork, and 8 must cost no more.
TEST(PageShapeTest, BoxesThatShrinkToFitNestedDeepAreTooMuchToLayOut) {
  const struct Case {
    const char* what;
    std::string box;
  } cases[] = {
      {"floats", "<div style=\"float:left\">x "},
      {"inline blocks", "<div style=\"display:inline-block\">x "},
      {"tables", "<table><tr><td>x "},
      {"tables made by style", "<div style=\"display:table\">x "},
  };
  for (const Case& c : cases) {
    std::string page = Page(Times(60, c.box));
    web::PreviewPage(&page);
    web::CWebPainter painter("");
    // The document is built straight from the shaped text with createFromString and PageContext,
    // not through PreviewDocument, so the cost measured is that of the shape alone.
    litehtml::document::ptr doc = litehtml::document::createFromString(page.c_str(), &painter, web::PageContext());
    EXPECT_GT(web::LayoutWork(doc->root()), web::kMaxLayoutWork) << c.what;
    // Shallow enough, the same boxes are laid out in time.
    page = Page(Times(8, c.box));
    web::PreviewPage(&page);
    doc = litehtml::document::createFromString(page.c_str(), &painter, web::PageContext());
    EXPECT_LE(web::LayoutWork(doc->root()), web::kMaxLayoutWork) << c.what;
  }
}

TEST(PageShapeTest, OrdinaryPagesAreWrittenBackAsTheyWere) {
  const struct Case {
    const char* what;
    std::string page;
    // Searched for as a substring, since the parser also adds html, head and body around the page.
    std::string expected;  // in what is handed on
  } cases[] = {
      {"elements, attributes and text", "<p class=a id='b'>one &amp; two &lt;three&gt;</p>",
       "<p class=\"a\" id=\"b\">one &amp; two &lt;three&gt;</p>"},
      {"quotes in a value", "<a title='say \"hi\" &amp; go' href=x.html>l</a>",
       "<a title=\"say &quot;hi&quot; &amp; go\" href=\"x.html\">l</a>"},
      {"style sheets as written", "<style>p > b { color: red } /* & */</style>", "<style>p > b { color: red } /* & */</style>"},
      {"the line break after pre", "<pre>\n\nx</pre>", "<pre>\n\nx</pre>"},
      {"what the parser adds", "<table><tr><td>x</table>", "<table><tbody><tr><td>x</td></tr></tbody></table>"},
      {"spans within the bounds", "<table><tr><td colspan=2 rowspan=2>x<td>y<tr><td>z</table>",
       "<td colspan=\"2\" rowspan=\"2\">x</td>"},
      {"a span past the rows left", "<table><tr><td rowspan=9>x<tr><td>y</table>", "<td rowspan=\"2\">x</td>"},
      {"a span of nothing", "<table><tr><td colspan=0 rowspan=-3>x</table>", "<td>x</td>"},
      {"the page's doctype", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><p>x",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html>"},
      {"a doctype of no name", "<!doctype><p>x", "<!DOCTYPE ><html>"},
      {"scripts and comments left out", "<p>a<script>document.write('<b>')</script><!-- c -->b</p>", "<p>ab</p>"},
      {"a plaintext's text as it shows", "<plaintext><b>&amp;", "<pre>&lt;b&gt;&amp;amp;</pre>"},
      {"names of elements the parser does not know", "<my-box Data-X=1>x</my-box>", "<my-box data-x=\"1\">x</my-box>"},
  };
  for (const Case& c : cases) {
    std::string page = c.page;
    // Shaping must succeed for each of these pages; the cases show values quoted again with double
    // quotes, a rowspan cut to the rows left (9 becomes 2), spans of 0 or less dropped, scripts
    // and comments removed, and element names in lower case.
    ASSERT_TRUE(web::ShapePageForPreview(&page)) << c.what;
    EXPECT_NE(page.find(c.expected), std::string::npos) << c.what << ": " << page;
  }
}

}  // namespace
