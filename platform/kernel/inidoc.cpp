/*
 * Parses INI text into a list of lines, each keeping its raw text beside its kind, trimmed name
 * and unquoted value. Serialize writes only the raw text back, with the file's line ending and
 * BOM, so lines no edit touched keep their bytes. Reindex rebuilds the section list and the
 * first-section-by-name map from the lines. Every edit that inserts or removes lines must call
 * Reindex, since all indexes are line positions. Lookups use the first section of a name and the
 * first key of a name in it, while deletes remove every match across repeated sections.
 */
#include "inidoc.h"

namespace bfwin {
namespace {

// Only spaces and tabs count as blank; an all-blank string gives an empty view.
std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Section and key names compare as on Windows, without regard to case; the
// program's names are ASCII, so folding ASCII letters is enough.
std::string Lower(std::string_view s) {
  // Trims before folding, so " Key " and "key" map to the same entry.
  std::string out(Trim(s));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// As on Windows, a value in a matching pair of quotes is read without them.
std::string_view Unquote(std::string_view v) {
  // Needs at least two characters, so a lone quote stays; "'a'" reads as a, but "'a\"" is left
  // whole.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

IniDocument::Line IniDocument::ParseLine(std::string raw) {
  Line l;
  std::string_view t = Trim(raw);
  if (!t.empty() && t[0] == '[') {
    // rfind takes the last ']', so "[a]b]" names section "a]b"; a '[' line without any ']' falls
    // through and may still be read as a key.
    size_t close = t.rfind(']');
    if (close != std::string_view::npos) {
      l.kind = Kind::kSection;
      l.name = std::string(Trim(t.substr(1, close - 1)));
    }
  }
  // Lines starting with ';' are comments; a line without '=' or with '=' first stays kOther and is
  // kept only as raw text.
  if (l.kind == Kind::kOther && !t.empty() && t[0] != ';') {
    size_t eq = t.find('=');
    if (eq != std::string_view::npos && eq > 0) {
      l.kind = Kind::kKey;
      l.name = std::string(Trim(t.substr(0, eq)));
      l.value = std::string(Unquote(Trim(t.substr(eq + 1))));
    }
  }
  l.raw = std::move(raw);
  return l;
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument doc;
  // The BOM is remembered for Serialize and kept out of every line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    doc.m_bom = true;
    text.remove_prefix(3);
  }
  size_t nl = text.find_first_of("\r\n");
  // The first break picks the ending for the whole file: "\n" only when it is a bare LF, so a CR
  // first or no break at all keeps "\r\n".
  if (nl != std::string_view::npos && text[nl] == '\n') doc.m_eol = "\n";
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    doc.m_lines.push_back(ParseLine(std::string(text.substr(start, i - start))));
    // CR LF is one break, but a lone CR or LF each ends a line, so "a\r\rb" yields a, an empty
    // line, and b.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without a break is kept; Serialize then writes m_eol after it.
  if (start < text.size()) doc.m_lines.push_back(ParseLine(std::string(text.substr(start))));
  doc.Reindex();
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out = m_bom ? "\xEF\xBB\xBF" : "";
  for (const Line& l : m_lines) {
    out += l.raw;
    out += m_eol;
  }
  return out;
}

void IniDocument::Reindex() {
  m_sections.clear();
  m_firstSection.clear();
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const Line& l = m_lines[i];
    if (l.kind == Kind::kSection) {
      // A section runs up to the next header; the last one keeps m_lines.size() as its end.
      if (!m_sections.empty()) m_sections.back().end = i;
      // emplace keeps the first index for a repeated name, which Find and KeyNames then use.
      m_firstSection.emplace(Lower(l.name), m_sections.size());
      m_sections.push_back(Section{i, m_lines.size(), {}, {}});
    } else if (l.kind == Kind::kKey && !m_sections.empty()) {  // keys before any section belong nowhere
      Section& s = m_sections.back();
      // A repeated key keeps its first line and is listed once in keyOrder.
      if (s.keys.emplace(Lower(l.name), i).second) s.keyOrder.push_back(i);
    }
  }
}

std::vector<size_t> IniDocument::SectionsNamed(std::string_view section) const {
  std::vector<size_t> found;
  std::string want = Lower(section);
  for (size_t i = 0; i < m_sections.size(); ++i)
    if (Lower(m_lines[m_sections[i].header].name) == want) found.push_back(i);
  return found;
}

const std::string* IniDocument::Find(std::string_view section, std::string_view key) const {
  auto s = m_firstSection.find(Lower(section));
  if (s == m_firstSection.end()) return nullptr;
  const Section& sec = m_sections[s->second];
  auto k = sec.keys.find(Lower(key));
  return k == sec.keys.end() ? nullptr : &m_lines[k->second].value;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& s : m_sections) {
    const std::string& name = m_lines[s.header].name;
    // Lists each name once, at its first section, in file order.
    if (&m_sections[m_firstSection.at(Lower(name))] == &s) names.push_back(name);
  }
  return names;
}

bool IniDocument::KeyNames(std::string_view section, std::vector<std::string>* keys) const {
  keys->clear();
  auto s = m_firstSection.find(Lower(section));
  if (s == m_firstSection.end()) return false;
  for (size_t line : m_sections[s->second].keyOrder) keys->push_back(m_lines[line].name);
  return true;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  auto s = m_firstSection.find(Lower(section));
  if (s == m_firstSection.end()) {
    // A missing section is appended with its key at the end of the file.
    m_lines.push_back(ParseLine("[" + std::string(section) + "]"));
    m_lines.push_back(ParseLine(std::string(key) + "=" + std::string(value)));
    Reindex();
    return true;
  }
  const Section& sec = m_sections[s->second];
  auto k = sec.keys.find(Lower(key));
  if (k != sec.keys.end()) {
    Line& old = m_lines[k->second];
    // ParseLine trims and unquotes the same way, so a value that reads as before reports no change
    // and leaves the line untouched.
    Line line = ParseLine(old.name + "=" + std::string(value));  // the file's spelling of the key stays
    if (line.value == old.value) return false;
    // The line count is unchanged, so the indexes stay valid without Reindex.
    old = std::move(line);
    return true;
  }
  // After the section's last non-blank line, so that a blank line before the
  // next section stays where it is.
  size_t pos = sec.end;
  while (pos > sec.header + 1 && Trim(m_lines[pos - 1].raw).empty()) --pos;
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(pos),
                 ParseLine(std::string(key) + "=" + std::string(value)));
  // The insert shifts every later line index, so the whole index is rebuilt.
  Reindex();
  return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  std::string want = Lower(key);
  std::vector<size_t> doomed;
  for (size_t si : SectionsNamed(section)) {
    const Section& sec = m_sections[si];
    for (size_t i = sec.header + 1; i < sec.end; ++i)
      if (m_lines[i].kind == Kind::kKey && Lower(m_lines[i].name) == want) doomed.push_back(i);
  }
  // Erasing from the highest index down keeps the lower indexes still to erase valid.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*it));
  if (doomed.empty()) return false;
  Reindex();
  return true;
}

bool IniDocument::DeleteSection(std::string_view section) {
  std::vector<size_t> doomed = SectionsNamed(section);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    const Section& sec = m_sections[*it];
    // Removes the header and every line up to the next header, comments and blank lines included.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(sec.header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(sec.end));
  }
  if (doomed.empty()) return false;
  Reindex();
  return true;
}

}  // namespace bfwin
