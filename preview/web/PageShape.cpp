#include "PageShape.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PageText.h"

namespace web {

namespace {

// The page written out may grow past its own size by the elements the parser
// adds and the characters escaped again; past this, text only.
constexpr size_t kMaxShapedBytes = 4 * kMaxPreviewPageBytes;
// The renderer finds each cell's place by looking up every earlier row of its
// table, for the cell and for each column a span from above keeps it from.
constexpr size_t kMaxTableSteps = 32 * 1000 * 1000;

// Every block the parser holds, so that a parse stopped at the bound frees
// them all, and a finished one without walking its tree.
struct alignas(std::max_align_t) Block {
  Block* prev;
  Block* next;
  size_t size;
};

struct ParseMemory {
  Block* first = nullptr;
  size_t used = 0;
  std::jmp_buf over;
};

void* Allocate(void* userdata, size_t size) {
  auto* m = static_cast<ParseMemory*>(userdata);
  const size_t need = sizeof(Block) + size;
  // The parser is C and keeps nothing outside the blocks it asked for: it is
  // left where it stands, and its blocks freed where the parse began.
  if (size > kMaxPreviewParseBytes || need > kMaxPreviewParseBytes - m->used) std::longjmp(m->over, 1);
  auto* b = static_cast<Block*>(std::malloc(need));
  if (b == nullptr) std::longjmp(m->over, 1);
  b->prev = nullptr;
  b->next = m->first;
  b->size = need;
  if (m->first != nullptr) m->first->prev = b;
  m->first = b;
  m->used += need;
  return b + 1;
}

void Release(void* userdata, void* p) {
  if (p == nullptr) return;
  auto* m = static_cast<ParseMemory*>(userdata);
  Block* b = static_cast<Block*>(p) - 1;
  (b->prev != nullptr ? b->prev->next : m->first) = b->next;
  if (b->next != nullptr) b->next->prev = b->prev;
  m->used -= b->size;
  std::free(b);
}

void ReleaseAll(ParseMemory* m) {
  while (m->first != nullptr) {
    Block* b = m->first;
    m->first = b->next;
    std::free(b);
  }
  m->used = 0;
}

// The page's tree, or null when it would pass the parser's memory.
GumboOutput* ParseWithin(const std::string& text, ParseMemory* m) {
  // The library's defaults are data, which its lazy loading cannot give:
  // they are written out here.
  GumboOptions options{};
  options.allocator = Allocate;
  options.deallocator = Release;
  options.userdata = m;
  options.tab_stop = 8;
  options.stop_on_first_error = false;
  options.max_errors = 0;  // nobody reads them
  options.fragment_context = GUMBO_TAG_LAST;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  if (setjmp(m->over) != 0) {
    ReleaseAll(m);
    return nullptr;
  }
  return gumbo_parse_with_options(&options, text.data(), text.size());
}

bool IsTag(const GumboNode* node, GumboTag tag) {
  return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag &&
         node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool IsVoid(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
      return true;
    default:
      return false;
  }
}

// Elements whose text the parser takes as it stands, up to their end tag.
bool IsRawText(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_STYLE: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
      return true;
    default:
      return false;
  }
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}

// The element's name as the page wrote it, lower case; empty where it could
// not be written back as one name.
std::string TagName(const GumboElement& el) {
  // Text after a plaintext start tag is all text, end tags too: it is written
  // back as what it shows.
  if (el.tag == GUMBO_TAG_PLAINTEXT) return "pre";
  if (el.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(el.tag);
  GumboStringPiece piece = el.original_tag;
  if (piece.length == 0) return std::string();
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data, piece.length);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!IsNameChar(c)) return std::string();
  }
  return name.empty() || name[0] < 'a' || name[0] > 'z' ? std::string() : name;
}

const char* AttributeValue(const GumboElement& el, const char* name) {
  const GumboAttribute* attr = gumbo_get_attribute(&el.attributes, name);
  return attr != nullptr ? attr->value : nullptr;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A span as the renderer reads it (atoi), within 1 and the most.
int SpanOf(const char* value, int most) {
  if (value == nullptr) return 1;
  while (IsBlankChar(*value)) value++;
  bool bNegative = false;
  if (*value == '+' || *value == '-') bNegative = *value++ == '-';
  long long n = 0;
  for (; *value >= '0' && *value <= '9' && n <= most; value++) n = n * 10 + (*value - '0');
  if (bNegative || n < 1) return 1;
  return static_cast<int>(std::min<long long>(n, std::max(most, 1)));
}

struct Spans {
  int col = 1, row = 1;
};

// How a table is written: whole, without its spans, or its cells' text in lines.
enum class TableShape { kWhole, kNoSpans, kLines };

// The part an element plays in a table written as lines.
enum class LinePart { kNone, kTable, kGroup, kRow, kCell };

class CShapeWriter {
public:
  explicit CShapeWriter(int maxDepth) : m_maxDepth(maxDepth) {}
  std::string Write(const GumboOutput& output);

private:
  struct Frame {
    const GumboNode* node;
    unsigned next = 0;
    int depth = 0;          // elements open around the children, this one's own included
    bool bOpen = false;     // its tags are written
    bool bRawText = false;  // its text is written as it stands
    LinePart part = LinePart::kNone;
  };

  void Doctype(const GumboDocument& doc);
  void Child(const GumboNode* node, const Frame& parent);
  void Element(const GumboNode* node, const Frame& parent);
  void Close(const Frame& frame);
  void Text(const char* text, const Frame& parent);
  void StartTag(const std::string& name, const GumboNode* node);
  TableShape PlanTable(const GumboNode* table);
  // Grid cells of the rows with these spans (zero spans: ones), or 0 when
  // past what is left or the renderer's steps.
  size_t GridCells(const std::vector<std::vector<std::pair<const GumboNode*, Spans>>>& rows, bool bSpans) const;

  const int m_maxDepth;
  std::string m_out;
  std::vector<Frame> m_stack;
  size_t m_nElements = 0;
  size_t m_nCellsLeft = kMaxPreviewTableCells;
  std::unordered_map<const GumboNode*, Spans> m_spans;  // cells that keep spans
};

std::string CShapeWriter::Write(const GumboOutput& output) {
  const GumboDocument& doc = output.document->v.document;
  if (doc.has_doctype) Doctype(doc);
  m_stack.push_back(Frame{output.document});
  while (!m_stack.empty()) {
    Frame& top = m_stack.back();
    const GumboVector& children =
        top.node->type == GUMBO_NODE_DOCUMENT ? top.node->v.document.children : top.node->v.element.children;
    if (top.next < children.length) {
      const Frame parent = top;  // Child may grow the stack
      top.next++;
      Child(static_cast<const GumboNode*>(children.data[parent.next]), parent);
      continue;
    }
    const Frame done = top;
    m_stack.pop_back();
    Close(done);
  }
  return std::move(m_out);
}

void CShapeWriter::Doctype(const GumboDocument& doc) {
  // As the page wrote it, so that the renderer's parser takes the same mode;
  // a quote inside could not be written back.
  auto kept = [](const char* text, bool bBlanks) {
    std::string s;
    for (const char* p = text; p != nullptr && *p != '\0'; p++)
      if (*p != '"' && *p != '>' && (bBlanks || !IsBlankChar(*p))) s += *p;
    return s;
  };
  m_out += "<!DOCTYPE " + kept(doc.name, false);
  const std::string publicId = kept(doc.public_identifier, true), systemId = kept(doc.system_identifier, true);
  if (!publicId.empty()) {
    m_out += " PUBLIC \"" + publicId + "\"";
    if (!systemId.empty()) m_out += " \"" + systemId + "\"";
  } else if (!systemId.empty()) {
    m_out += " SYSTEM \"" + systemId + "\"";
  }
  m_out += ">";
}

void CShapeWriter::Child(const GumboNode* node, const Frame& parent) {
  switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
      Text(node->v.text.text, parent);
      break;
    case GUMBO_NODE_ELEMENT:
      Element(node, parent);
      break;
    default:  // comments and templates show nothing
      break;
  }
}

void CShapeWriter::Text(const char* text, const Frame& parent) {
  if (parent.bRawText) {
    m_out += text;
    return;
  }
  for (const char* p = text; *p != '\0'; p++) {
    switch (*p) {
      case '&': m_out += "&amp;"; break;
      case '<': m_out += "&lt;"; break;
      case '>': m_out += "&gt;"; break;
      default: m_out += *p; break;
    }
  }
}

void CShapeWriter::Element(const GumboNode* node, const Frame& parent) {
  const GumboElement& el = node->v.element;
  const bool bHtml = el.tag_namespace == GUMBO_NAMESPACE_HTML;
  if (bHtml && el.tag == GUMBO_TAG_SCRIPT) return;
  Frame frame{node};
  frame.depth = parent.depth;
  // A table written as lines: its rows end lines, its cells' texts are set apart.
  if (bHtml && parent.part != LinePart::kNone && parent.part != LinePart::kCell) {
    switch (el.tag) {
      case GUMBO_TAG_COLGROUP: case GUMBO_TAG_COL: return;
      case GUMBO_TAG_THEAD: case GUMBO_TAG_TBODY: case GUMBO_TAG_TFOOT: frame.part = LinePart::kGroup; break;
      case GUMBO_TAG_TR: case GUMBO_TAG_CAPTION: frame.part = LinePart::kRow; break;
      case GUMBO_TAG_TD: case GUMBO_TAG_TH: frame.part = LinePart::kCell; break;
      default: break;
    }
    if (frame.part != LinePart::kNone) {
      m_stack.push_back(frame);
      return;
    }
  }
  const std::string name = bHtml ? TagName(el) : std::string();  // drawings and formulas show their text
  // Elements that hold no others may stand past the depth: pictures, breaks,
  // and style sheets, which would show as text.
  const bool bLeaf = bHtml && (IsVoid(el.tag) || el.tag == GUMBO_TAG_STYLE);
  const bool bKeep = !name.empty() && (bLeaf || parent.depth < m_maxDepth) &&
                     m_nElements < kMaxPreviewElements && m_out.size() < kMaxShapedBytes;
  if (!bKeep) {
    if (!bLeaf) m_stack.push_back(frame);
    return;
  }
  if (el.tag == GUMBO_TAG_TABLE && bHtml && PlanTable(node) == TableShape::kLines) {
    frame.part = LinePart::kTable;
    m_stack.push_back(frame);
    return;
  }
  m_nElements++;
  StartTag(name, node);
  if (IsVoid(el.tag)) return;
  frame.bOpen = true;
  frame.depth = parent.depth + 1;
  frame.bRawText = IsRawText(el.tag);
  // The parser drops a line break right after these start tags.
  if ((el.tag == GUMBO_TAG_PRE || el.tag == GUMBO_TAG_LISTING || el.tag == GUMBO_TAG_TEXTAREA) &&
      el.children.length > 0) {
    const auto* first = static_cast<const GumboNode*>(el.children.data[0]);
    if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) && first->v.text.text[0] == '\n')
      m_out += '\n';
  }
  m_stack.push_back(frame);
}

void CShapeWriter::StartTag(const std::string& name, const GumboNode* node) {
  const GumboElement& el = node->v.element;
  m_out += '<';
  m_out += name;
  for (unsigned i = 0; i < el.attributes.length; i++) {
    const auto* attr = static_cast<const GumboAttribute*>(el.attributes.data[i]);
    const std::string_view attrName = attr->name;
    // Spans are the cell's, as its table was planned; the renderer reads them
    // from any element it lays out as a cell, where browsers take none.
    if (attrName.empty() || attrName == "colspan" || attrName == "rowspan" ||
        !std::all_of(attrName.begin(), attrName.end(), IsNameChar))
      continue;
    m_out += ' ';
    m_out += attrName;
    m_out += "=\"";
    for (const char* p = attr->value; *p != '\0'; p++) {
      if (*p == '&')
        m_out += "&amp;";
      else if (*p == '"')
        m_out += "&quot;";
      else
        m_out += *p;
    }
    m_out += '"';
  }
  const auto spans = m_spans.find(node);
  if (spans != m_spans.end()) {
    if (spans->second.col > 1) m_out += " colspan=\"" + std::to_string(spans->second.col) + "\"";
    if (spans->second.row > 1) m_out += " rowspan=\"" + std::to_string(spans->second.row) + "\"";
  }
  m_out += '>';
}

void CShapeWriter::Close(const Frame& frame) {
  if (frame.bOpen) {
    m_out += "</";
    m_out += TagName(frame.node->v.element);
    m_out += '>';
    return;
  }
  switch (frame.part) {
    case LinePart::kCell:
      m_out += ' ';
      break;
    case LinePart::kRow:
      if (m_nElements < kMaxPreviewElements) {
        m_nElements++;
        m_out += "<br>";
      } else {
        m_out += '\n';
      }
      break;
    default:
      break;
  }
}

TableShape CShapeWriter::PlanTable(const GumboNode* table) {
  // The rows the renderer finds in a table, with the cells of each.
  std::vector<std::vector<std::pair<const GumboNode*, Spans>>> rows;
  auto addRow = [&rows](const GumboNode* tr) {
    rows.emplace_back();
    const GumboVector& cells = tr->v.element.children;
    for (unsigned i = 0; i < cells.length; i++) {
      const auto* cell = static_cast<const GumboNode*>(cells.data[i]);
      if (IsTag(cell, GUMBO_TAG_TD) || IsTag(cell, GUMBO_TAG_TH)) rows.back().emplace_back(cell, Spans());
    }
  };
  const GumboVector& children = table->v.element.children;
  for (unsigned i = 0; i < children.length; i++) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (IsTag(child, GUMBO_TAG_TR)) addRow(child);
    if (IsTag(child, GUMBO_TAG_THEAD) || IsTag(child, GUMBO_TAG_TBODY) || IsTag(child, GUMBO_TAG_TFOOT)) {
      const GumboVector& groupRows = child->v.element.children;
      for (unsigned j = 0; j < groupRows.length; j++) {
        const auto* tr = static_cast<const GumboNode*>(groupRows.data[j]);
        if (IsTag(tr, GUMBO_TAG_TR)) addRow(tr);
      }
    }
  }
  // A row spans at most the rows left, as in browsers, which also keeps a
  // column of cells each spanning the rest from widening the grid row by row.
  for (size_t r = 0; r < rows.size(); r++)
    for (auto& [cell, spans] : rows[r]) {
      spans.col = SpanOf(AttributeValue(cell->v.element, "colspan"), kMaxPreviewColSpan);
      spans.row = SpanOf(AttributeValue(cell->v.element, "rowspan"), static_cast<int>(rows.size() - r));
    }
  size_t cells = GridCells(rows, true);
  if (cells != 0 || rows.empty()) {
    for (const auto& row : rows)
      for (const auto& [cell, spans] : row)
        if (spans.col > 1 || spans.row > 1) m_spans.emplace(cell, spans);
    m_nCellsLeft -= cells;
    return TableShape::kWhole;
  }
  cells = GridCells(rows, false);
  if (cells == 0) return TableShape::kLines;
  m_nCellsLeft -= cells;
  return TableShape::kNoSpans;
}

size_t CShapeWriter::GridCells(const std::vector<std::vector<std::pair<const GumboNode*, Spans>>>& rows,
                               bool bSpans) const {
  // The renderer's grid: a cell goes to the first column of its row that no
  // cell above spans into from that same column, and takes its columns.
  std::vector<size_t> spannedUntil;  // by column: the row a span from above ends before
  size_t width = 0, steps = 0;
  const size_t height = rows.size();
  for (size_t r = 0; r < height; r++) {
    size_t col = 0;
    for (const auto& [cell, spans] : rows[r]) {
      (void)cell;
      size_t skipped = 0;
      while (col < spannedUntil.size() && spannedUntil[col] > r) col++, skipped++;
      steps += r * (skipped + 1);
      const size_t colSpan = bSpans ? spans.col : 1, rowSpan = bSpans ? spans.row : 1;
      if (col + colSpan > width) {
        width = col + colSpan;
        if (width > m_nCellsLeft / height) return 0;
      }
      if (steps > kMaxTableSteps) return 0;
      if (rowSpan > 1) {
        if (spannedUntil.size() <= col) spannedUntil.resize(col + 1, 0);
        spannedUntil[col] = std::max(spannedUntil[col], r + rowSpan);
      }
      col += colSpan;
    }
  }
  return std::max<size_t>(width * height, 1);
}

}  // namespace

bool ShapePageForPreview(std::string* pUtf8, int maxDepth) {
  ParseMemory memory;
  const GumboOutput* output = ParseWithin(*pUtf8, &memory);
  if (output == nullptr) return false;
  std::string shaped = CShapeWriter(maxDepth).Write(*output);
  ReleaseAll(&memory);
  *pUtf8 = std::move(shaped);
  return true;
}

bool PreviewPage(std::string* pUtf8, int maxDepth) {
  std::string& text = *pUtf8;
  bool bCut = CutPageForPreview(pUtf8);
  while (!ShapePageForPreview(pUtf8, maxDepth)) {
    // Half the page, before the tag under way at the half.
    size_t cut = text.size() / 2;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    const size_t tag = text.rfind('<', cut);
    if (tag != std::string::npos && tag > 0) cut = tag;
    text.erase(cut);
    bCut = true;
  }
  return bCut;
}

}  // namespace web
