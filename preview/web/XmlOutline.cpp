/*
 * Walks UTF-8 text once, left to right, taking each run of text, comment, CDATA section,
 * declaration or tag in turn and handing it to COutliner, which keeps the lines and stops the walk
 * at the first line that passes the count or byte limit, marking the outline cut. Depth is a
 * single counter that start tags raise and end tags lower, so unbalanced tags only shift the
 * indent. XmlOutlinePage then escapes the lines into a page of indented blocks, while
 * XmlDeclaredCharset and XmlUnescaped serve the decoding of the bytes and the title.
 */
#include "XmlOutline.h"

#include <algorithm>

namespace web {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// White space runs folded to one blank, none at either end.
std::string Folded(std::string_view s) {
  std::string out;
  bool bSpace = false;
  for (char c : s) {
    if (IsSpace(c)) {
      // A blank is owed only once something has been written, and is written only before a
      // following character, so "  a \n b  " folds to "a b" with none at either end.
      bSpace = !out.empty();
      continue;
    }
    if (bSpace) out += ' ';
    bSpace = false;
    out += c;
  }
  return out;
}

// Behind the '>' that ends the markup at `at`, quoted values passed over: a
// tag, which a '<' ends where it is left open, or a <!DOCTYPE>, whose
// declarations in brackets may hold '>' and '<'.
size_t MarkupEnd(std::string_view s, size_t at, bool bDoctype) {
  int brackets = 0;
  char quote = 0;
  for (size_t i = at + 1; i < s.size(); i++) {
    const char c = s[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (bDoctype && (c == '[' || c == ']')) {
      // Only a <!DOCTYPE> counts brackets, and a stray ']' never takes the count below zero.
      brackets = c == '[' ? brackets + 1 : brackets > 0 ? brackets - 1 : 0;
    } else if (c == '>' && brackets == 0) {
      return i + 1;
    } else if (c == '<' && !bDoctype) {
      // The '<' is not taken into this tag, so the walk starts the next one there.
      return i;  // a tag left open: the next one starts here
    }
  }
  return std::string_view::npos;
}

size_t EndAfter(std::string_view s, size_t from, std::string_view mark) {
  const size_t at = s.find(mark, from);
  return at == std::string_view::npos ? std::string_view::npos : at + mark.size();
}

// The name of a start or end tag ("a:b" of "<a:b x='1'>" or "</a:b>").
std::string_view TagName(std::string_view tag) {
  // For "</a:b>" the name starts at 2 and stops at the '>', giving "a:b"; for "<br/>" it stops at
  // the '/'.
  size_t from = 1;
  if (from < tag.size() && tag[from] == '/') from++;
  size_t to = from;
  while (to < tag.size() && !IsSpace(tag[to]) && tag[to] != '>' && tag[to] != '/') to++;
  return tag.substr(from, to - from);
}

bool IsTitleName(std::string_view name) {
  // A prefix is dropped, and OR-ing 0x20 makes only the upper- and lower-case form of each letter
  // match, so "h:TITLE" counts.
  const size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  if (name.size() != 5) return false;
  for (size_t i = 0; i < 5; i++)
    if ((name[i] | 0x20) != "title"[i]) return false;
  return true;
}

class COutliner {
public:
  COutliner(XmlOutline& outline, size_t maxLines, size_t maxBytes)
      : m_outline(outline), m_maxLines(maxLines), m_maxBytes(maxBytes) {}

  // False once the limits are reached.
  bool Add(int depth, XmlLine::Kind kind, std::string text, std::string inner = {}, std::string close = {}) {
    // A line that folds to nothing is left out without ending the walk.
    if (text.empty()) return true;
    const size_t size = text.size() + inner.size() + close.size();
    // The line that would pass either limit is dropped whole, and every later Add fails with it.
    if (m_outline.lines.size() >= m_maxLines || m_bytes + size > m_maxBytes) {
      m_outline.bCut = true;
      return false;
    }
    m_bytes += size;
    m_outline.lines.push_back({depth, kind, std::move(text), std::move(inner), std::move(close)});
    return true;
  }
  // Text that runs over lines: each line of it on its own, its blanks folded.
  bool AddLines(int depth, XmlLine::Kind kind, std::string_view text) {
    size_t at = 0;
    // The bound is inclusive, so the piece after a final newline is tried too; it is empty and Add
    // passes over it.
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      if (!Add(depth, kind, Folded(text.substr(at, end - at)))) return false;
      at = end + 1;
    }
    return true;
  }

private:
  XmlOutline& m_outline;
  size_t m_maxLines, m_maxBytes;
  size_t m_bytes = 0;
};

std::string Escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace

std::string XmlUnescaped(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '&') {
      const size_t semi = s.find(';', i);
      // Only names of up to nine characters between '&' and ';' are looked at; any other name,
      // such as "&nbsp;", keeps its '&' and the rest is copied as it stands.
      if (semi != std::string_view::npos && semi - i <= 10) {
        const std::string_view name = s.substr(i + 1, semi - i - 1);
        const char* plain = name == "lt" ? "<" : name == "gt" ? ">" : name == "amp" ? "&" : name == "quot" ? "\""
                            : name == "apos" ? "'" : nullptr;
        if (plain != nullptr) {
          out += plain;
          i = semi;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

size_t XmlTagEnd(std::string_view s, size_t at) { return MarkupEnd(s, at, false); }

XmlOutline OutlineXml(std::string_view s, size_t maxLines, size_t maxBytes) {
  XmlOutline outline;
  COutliner out(outline, maxLines, maxBytes);
  int depth = 0;
  bool bInTitle = false, bTitleDone = false;
  size_t at = 0;
  // A byte order mark is no part of the text.
  if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  while (at < s.size()) {
    if (s[at] != '<') {
      size_t end = s.find('<', at);
      if (end == std::string_view::npos) end = s.size();
      const std::string_view text = s.substr(at, end - at);
      // Text is appended only while the title is under 1024 bytes, so it may pass that by one run.
      if (bInTitle && outline.title.size() < 1024) outline.title += XmlUnescaped(text);
      if (!out.AddLines(depth, XmlLine::kText, text)) break;
      at = end;
      continue;
    }
    size_t end;
    XmlLine::Kind kind = XmlLine::kMarkup;
    int lineDepth = depth;
    // Comments and CDATA are tried before the general "<!", which would otherwise take them for a
    // declaration.
    if (s.compare(at, 4, "<!--") == 0) {
      end = EndAfter(s, at + 4, "-->");
      kind = XmlLine::kComment;
    } else if (s.compare(at, 9, "<![CDATA[") == 0) {
      end = EndAfter(s, at + 9, "]]>");
      kind = XmlLine::kText;
    } else if (s.compare(at, 2, "<?") == 0) {
      end = EndAfter(s, at + 2, "?>");
    } else if (s.compare(at, 2, "<!") == 0) {
      end = MarkupEnd(s, at, true);
    } else {
      end = XmlTagEnd(s, at);
    }
    // Markup left unended runs to the end of the text.
    if (end == std::string_view::npos) end = s.size();
    const std::string_view tag = s.substr(at, end - at);
    // Only tags proper move the depth; comments, CDATA, processing instructions and declarations
    // do not.
    if (kind == XmlLine::kMarkup && tag.size() >= 2 && tag[1] != '!' && tag[1] != '?') {
      const bool bEnd = tag[1] == '/';
      const bool bEmpty = !bEnd && tag.size() >= 3 && tag[tag.size() - 2] == '/' && tag.back() == '>';
      if (bEnd) {
        // An end tag stands at its start tag's depth, and extra end tags never take the depth
        // below zero.
        if (depth > 0) depth--;
        lineDepth = depth;
        bInTitle = false;
      } else if (!bEmpty) {
        // A start tag with no more than a short line of text before its own end
        // tag stands on one line with them.
        const size_t textEnd = s.find('<', end);
        // It is one line when the next '<' is within 120 bytes, starts an end tag of the same
        // name, and the text between them has no newline: "<name>Bob</name>" becomes the line
        // "<name>" with "Bob" and "</name>", and the depth does not change.
        if (textEnd != std::string_view::npos && textEnd - end <= 120 && s.compare(textEnd, 2, "</") == 0 &&
            TagName(s.substr(textEnd)) == TagName(tag) &&
            s.substr(end, textEnd - end).find('\n') == std::string_view::npos) {
          const size_t closeEnd = XmlTagEnd(s, textEnd);
          if (closeEnd != std::string_view::npos) {
            const std::string_view text = s.substr(end, textEnd - end);
            if (!bTitleDone && IsTitleName(TagName(tag))) {
              outline.title = XmlUnescaped(text);
              bTitleDone = true;
            }
            if (!out.Add(depth, XmlLine::kMarkup, Folded(tag), Folded(text),
                         Folded(s.substr(textEnd, closeEnd - textEnd))))
              break;
            at = closeEnd;
            continue;
          }
        }
        if (!bTitleDone && IsTitleName(TagName(tag))) bInTitle = bTitleDone = true;
        // The depth stops rising at the largest int rather than overflowing.
        depth = depth < 0x7FFFFFFF ? depth + 1 : depth;
      }
    }
    // A tag is folded onto one line; comments, CDATA and other runs keep their own line breaks
    // through AddLines.
    if (kind == XmlLine::kMarkup ? !out.Add(lineDepth, kind, Folded(tag)) : !out.AddLines(lineDepth, kind, tag)) break;
    at = end;
  }
  outline.title = Folded(outline.title);
  return outline;
}

std::string XmlDeclaredCharset(std::string_view bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.remove_prefix(3);
  if (bytes.compare(0, 5, "<?xml") != 0) return std::string();
  const size_t end = bytes.find("?>");
  // The encoding is looked for only up to "?>" or the first 256 bytes, whichever comes first; a
  // missing "?>" gives npos, so 256.
  const std::string_view decl = bytes.substr(0, std::min(end, static_cast<size_t>(256)));
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return std::string();
  size_t i = at + 8;
  while (i < decl.size() && IsSpace(decl[i])) i++;
  if (i >= decl.size() || decl[i] != '=') return std::string();
  i++;
  while (i < decl.size() && IsSpace(decl[i])) i++;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return std::string();
  // The value ends at the next quote of the same kind that opened it.
  const size_t close = decl.find(decl[i], i + 1);
  if (close == std::string_view::npos) return std::string();
  std::string name(decl.substr(i + 1, close - i - 1));
  // Only ASCII letters are lower-cased.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::string XmlOutlinePage(const XmlOutline& outline) {
  // A line of its own for each, so that a long one wraps under its own indent.
  std::string page =
      "<html><head><title>" + Escaped(outline.title) +
      "</title><style>"
      "body{margin:4px;background:#fff}"
      ".x{font-family:monospace;font-size:13px;white-space:pre-wrap}"
      ".m{color:#800000}.c{color:#808080}"
      "</style></head><body><div class=x>";
  for (const XmlLine& line : outline.lines) {
    page += "<div style=\"margin-left:" + std::to_string(std::min(line.nDepth, kMaxXmlIndent) * kXmlIndentPixels) +
            "px\">";
    if (line.kind == XmlLine::kMarkup) {
      page += "<span class=m>" + Escaped(line.text) + "</span>";
      // Text and end tag follow only for the lines that took an element with its short text.
      if (!line.close.empty()) page += Escaped(line.inner) + "<span class=m>" + Escaped(line.close) + "</span>";
    } else if (line.kind == XmlLine::kComment) {
      page += "<span class=c>" + Escaped(line.text) + "</span>";
    } else {
      page += Escaped(line.text);
    }
    page += "</div>";
  }
  // A line of dots shows where the outline was cut.
  if (outline.bCut) page += "<div>...</div>";
  page += "</div></body></html>";
  return page;
}

}  // namespace web
