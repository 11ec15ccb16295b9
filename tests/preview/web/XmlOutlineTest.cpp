// XML documents as the web view shows them: each tag on its own line,
// indented by its depth, short elements on one line, the first <title> as the
// page's title, and hostile shapes bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "XmlOutline.h"

namespace {

// The outline as the lines of text it shows, two blanks a level.
std::vector<std::string> Shown(const web::XmlOutline& outline) {
  std::vector<std::string> lines;
  for (const web::XmlLine& line : outline.lines)
    lines.push_back(std::string(static_cast<size_t>(line.nDepth) * 2, ' ') + line.text + line.inner + line.close);
  return lines;
}

TEST(XmlOutlineTest, TagsStandOnLinesIndentedByTheirDepth) {
  const struct {
    const char* name;
    const char* xml;
    std::vector<std::string> lines;
  } cases[] = {
      {"nested elements", "<?xml version=\"1.0\"?><a><b x='1'><c/></b></a>",
       {"<?xml version=\"1.0\"?>", "<a>", "  <b x='1'>", "    <c/>", "  </b>", "</a>"}},
      {"short text on its element's line", "<r>\n  <name>Ann &amp; Bob</name>\n  <e></e>\n</r>",
       {"<r>", "  <name>Ann &amp; Bob</name>", "  <e></e>", "</r>"}},
      {"text over lines, each line on its own", "<r><p>one\n   two</p></r>",
       {"<r>", "  <p>", "    one", "    two", "  </p>", "</r>"}},
      {"attributes folded, '>' inside a value", "<a\n  href=\"x>y\"\n  b='2'>t</a>", {"<a href=\"x>y\" b='2'>t</a>"}},
      {"comments, CDATA and a doctype with declarations",
       "<!DOCTYPE r [<!ENTITY e \"v>\">]><r><!-- a\n b --><![CDATA[<raw>]]></r>",
       {"<!DOCTYPE r [<!ENTITY e \"v>\">]>", "<r>", "  <!-- a", "  b -->", "  <![CDATA[<raw>]]>", "</r>"}},
      {"more end tags than starts stay at the margin", "</x></y><z/>", {"</x>", "</y>", "<z/>"}},
      {"a tag left open", "<a><b", {"<a>", "  <b"}},
      {"a byte order mark", "\xEF\xBB\xBF<a/>", {"<a/>"}},
  };
  for (const auto& c : cases) {
    const web::XmlOutline outline = web::OutlineXml(c.xml);
    EXPECT_EQ(c.lines, Shown(outline)) << c.name;
    EXPECT_FALSE(outline.bCut) << c.name;
  }
}

TEST(XmlOutlineTest, TheFirstTitleIsThePagesTitle) {
  EXPECT_EQ("A & B", web::OutlineXml("<rss><channel><title>A &amp; B</title><title>no</title></channel></rss>").title);
  EXPECT_EQ("two lines", web::OutlineXml("<doc><dc:title>\n two\n  lines\n</dc:title></doc>").title);
  EXPECT_EQ("", web::OutlineXml("<doc><subtitle>no</subtitle></doc>").title);
  const std::string page = web::XmlOutlinePage(web::OutlineXml("<r><title>&lt;T&gt;</title></r>"));
  EXPECT_NE(std::string::npos, page.find("<title>&lt;T&gt;</title>")) << page;
  // The document's own markup is text on the page, never markup of it.
  EXPECT_EQ(std::string::npos, page.find("<r>")) << page;
}

TEST(XmlOutlineTest, TheDeclaredEncodingIsRead) {
  EXPECT_EQ("shift_jis", web::XmlDeclaredCharset("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>"));
  EXPECT_EQ("euc-jp", web::XmlDeclaredCharset("\xEF\xBB\xBF<?xml version='1.0' encoding = 'EUC-JP' ?>"));
  EXPECT_EQ("", web::XmlDeclaredCharset("<?xml version=\"1.0\"?><a encoding=\"x\"/>"));
  EXPECT_EQ("", web::XmlDeclaredCharset("<a/>"));
}

// Hostile documents: nesting a million deep, a file of endless lines, one
// endless tag. Each is bounded in lines and bytes, and walked in one pass.
TEST(XmlOutlineTest, HostileDocumentsAreCutAtTheLimits) {
  std::string deep;
  for (int i = 0; i < 1000000; i++) deep += "<a>";
  const web::XmlOutline nested = web::OutlineXml(deep);
  EXPECT_TRUE(nested.bCut);
  EXPECT_EQ(web::kMaxXmlLines, nested.lines.size());
  EXPECT_EQ(static_cast<int>(web::kMaxXmlLines) - 1, nested.lines.back().nDepth);
  // The page indents no further than its cap.
  const std::string page = web::XmlOutlinePage(nested);
  const std::string deepest = "margin-left:" + std::to_string(web::kMaxXmlIndent * web::kXmlIndentPixels) + "px";
  EXPECT_NE(std::string::npos, page.find(deepest));
  EXPECT_EQ(std::string::npos,
            page.find("margin-left:" + std::to_string((web::kMaxXmlIndent + 1) * web::kXmlIndentPixels) + "px"));
  EXPECT_NE(std::string::npos, page.find("<div>...</div>"));

  std::string wide;
  for (int i = 0; i < 200000; i++) wide += "<item>" + std::string(20, 'x') + "</item>\n";
  const web::XmlOutline lines = web::OutlineXml(wide);
  EXPECT_TRUE(lines.bCut);
  size_t bytes = 0;
  for (const web::XmlLine& line : lines.lines) bytes += line.text.size() + line.inner.size() + line.close.size();
  EXPECT_LE(bytes, web::kMaxXmlBytes);

  const web::XmlOutline endless = web::OutlineXml("<a b=\"" + std::string(4 << 20, 'v'));
  EXPECT_TRUE(endless.bCut);
  EXPECT_TRUE(endless.lines.empty());
}

}  // namespace
