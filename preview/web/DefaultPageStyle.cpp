// What a browser gives each element before a page's own rules: the block and
// table elements, the headings' sizes, lists, links and the elements that are
// never shown.
#include "WebPainter.h"

namespace web {

// PageContext loads this as litehtml's master style sheet, so its rules come before any page's
// own. Head elements, scripts and hidden inputs get display: none, so their text is never laid out
// or drawn. Nested lists change marker by depth and lose their vertical margins. Tables with a
// border attribute get grey inset cell borders. br is a block so that it breaks the line.
const char kDefaultPageStyle[] = R"CSS(
html { display: block; position: relative; }
head, meta, title, script, style, link, base, noscript, template, param, object, embed, applet, iframe, frame,
frameset, input[type="hidden"] { display: none; }
body { display: block; margin: 8px; }
address, blockquote, center, div, figure, figcaption, footer, form, header, hr, menu, nav, section, article,
aside, main, p, pre, dl, dd, dt, fieldset, legend, details, summary, ul, ol, dir, h1, h2, h3, h4, h5, h6 {
  display: block;
}
p, blockquote, dl, ul, ol, dir, menu, pre, fieldset, figure { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { font-size: 1em; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
pre, tt, code, kbd, samp, listing, xmp, plaintext { font-family: monospace; }
pre, listing, xmp, plaintext { white-space: pre; }
nobr { white-space: nowrap; }
hr { border-style: inset; border-width: 1px; border-color: #808080; margin-top: 0.5em; margin-bottom: 0.5em; }
ul, menu, dir { list-style-type: disc; padding-left: 40px; }
ol { list-style-type: decimal; padding-left: 40px; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ol ul, ol ul ul, ul ol ul { list-style-type: square; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
a:link, a:visited { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
br { display: block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
table[border] { border-style: outset; border-color: #808080; }
table[border] td, table[border] th { border-style: inset; border-width: 1px; border-color: #808080; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
textarea, select, button, input { display: inline-block; }
)CSS";

// The function-local static is built once, on the first call; C++ makes that first initialization
// thread-safe. Every later call returns the same context, so every document created with it shares
// one parsed copy of the default style.
litehtml::context* PageContext() {
  static litehtml::context* const context = [] {
    auto* c = new litehtml::context;  // kept for the pages the program shows until it ends
    // The sheet is loaded inside the initializer, so no caller ever gets a context without its
    // defaults.
    c->load_master_stylesheet(kDefaultPageStyle);
    return c;
  }();
  return context;
}

}  // namespace web
