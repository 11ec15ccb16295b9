/*
 * Turns resource-script text into tokens while carrying out a C-like preprocessor: #include pushes
 * another Source onto a stack, and #if-style directives push Cond records that decide whether text
 * is active. Next serves a peeked token first, then tokens queued from an earlier macro expansion,
 * then RawNext, which lexes the top Source, handles directives and pops finished files. Macros
 * take no parameters; Expand replaces them recursively and keeps a set of names already being
 * expanded. A precedence-climbing evaluator over any TokenStream handles #if lines and callers'
 * expressions, and UTF-8 helpers check text and convert it to UTF-16.
 */
#include "lexer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bfrc {

namespace {

// Only ASCII letters and '_' start an identifier; bytes 0x80 and above fall through to "unexpected
// character" in Lex.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// For example, "a/b/c.rc" gives "a/b", while a name with no slash gives ".".
std::string DirOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A file counts as present when it can be opened for reading.
bool FileExists(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

// Headers a Windows resource script includes for constants we already know.
bool IsSystemHeader(const std::string& name) {
  static const char* const kNames[] = {"windows.h", "winres.h",   "afxres.h",   "commctrl.h",
                                       "winver.h",  "winuser.h",  "winresrc.h", "winnt.h"};
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char* n : kNames)
    if (lower == n) return true;
  return false;
}

// Locations are not compared, so repeating a definition elsewhere with the same tokens is not a
// different definition.
bool SameTokens(const std::vector<Token>& a, const std::vector<Token>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].text != b[i].text || a[i].value != b[i].value) return false;
  return true;
}

// Tokens of a #if line, read back one by one.
class VectorStream : public TokenStream {
public:
  VectorStream(const Lexer& lexer, std::vector<Token> tokens, Loc end)
      : m_lexer(lexer), m_tokens(std::move(tokens)) {
    m_end.loc = end;
  }
  const Token& Peek() override { return m_pos < m_tokens.size() ? m_tokens[m_pos] : m_end; }
  Token Next() override { return m_pos < m_tokens.size() ? m_tokens[m_pos++] : m_end; }
  ExprValue Unknown(const Token&) override { return {}; }
  std::string Where(const Loc& loc) const override { return m_lexer.Where(loc); }
  bool AtEnd() const { return m_pos >= m_tokens.size(); }

private:
  const Lexer& m_lexer;
  std::vector<Token> m_tokens;
  size_t m_pos = 0;
  Token m_end;
};

}  // namespace

// Compares an identifier with w while ignoring ASCII case. For example, "Begin" matches "BEGIN".
bool Token::IsWord(const char* w) const {
  if (kind != Ident || text.size() != std::strlen(w)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char a = text[i], b = w[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// lineStart stays true until the first token on a line, which is how Lex recognises '#'. condDepth
// holds the size of m_conds when the file was entered, so the file can neither close an #if it did
// not open nor end with one of its own still open.
struct Lexer::Source {
  std::string text;
  size_t pos = 0;
  int line = 1;
  int file = -1;
  bool lineStart = true;
  size_t condDepth = 0;

  bool AtEnd() const { return pos >= text.size(); }
  // At and past the end, Cur and At return '\0', so the scanning loops can look ahead without
  // bounds checks.
  char Cur() const { return pos < text.size() ? text[pos] : '\0'; }
  char At(size_t ahead) const { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
};

Lexer::Lexer(std::vector<std::string> includeDirs) : m_includeDirs(std::move(includeDirs)) {}
Lexer::~Lexer() = default;

// Looks paths up by exact string, so the same file reached through two different spellings gets
// two indices.
int Lexer::FileIndex(const std::string& path) {
  for (size_t i = 0; i < m_files.size(); ++i)
    if (m_files[i] == path) return static_cast<int>(i);
  m_files.push_back(path);
  return static_cast<int>(m_files.size() - 1);
}

// Index -1 belongs to text that is not from a file, such as the bodies passed to DefineText.
std::string Lexer::Where(const Loc& loc) const {
  if (loc.file < 0) return "<command line>";
  return m_files[static_cast<size_t>(loc.file)] + ":" + std::to_string(loc.line);
}

void Lexer::Fail(const Loc& loc, const std::string& message) const {
  throw RcError(Where(loc) + ": error: " + message);
}

// The text is lexed with the full lexer, so a body may hold several tokens. Removing the name from
// m_builtinNames means a later #define with a different body counts as a redefinition.
void Lexer::DefineText(const std::string& name, const std::string& text) {
  Source src;
  src.text = text;
  std::vector<Token> body;
  for (Token t = Lex(src, false); t.kind != Token::End; t = Lex(src, false)) body.push_back(t);
  m_macros[name] = body;
  m_builtinNames.erase(name);
}

void Lexer::DefineString(const std::string& name, const std::string& value) {
  Token t;
  t.kind = Token::String;
  t.text = value;
  m_macros[name] = {t};
  m_builtinNames.erase(name);
}

void Lexer::DefineNumber(const std::string& name, uint32_t value) {
  Token t;
  t.kind = Token::Number;
  t.value = value;
  t.text = std::to_string(value);
  m_macros[name] = {t};
  m_builtinNames.erase(name);
}

// Fail throws, so the stream is read only after a successful open. The path is registered so that
// Where can name it.
std::string Lexer::ReadFile(const std::string& path, const Loc& from) {
  std::ifstream f(path, std::ios::binary);
  if (!f) Fail(from, "cannot open '" + path + "': " + std::strerror(errno));
  std::ostringstream s;
  s << f.rdbuf();
  FileIndex(path);
  return s.str();
}

// Names starting with '/' are used as they are. Otherwise the directory of the including file is
// searched first, then the include directories in order. Fail throws, so control never falls off
// the end of the function.
std::string Lexer::ResolveFile(const std::string& name, const Loc& from) const {
  if (name.empty()) Fail(from, "empty file name");
  if (name[0] == '/') return name;
  std::vector<std::string> dirs;
  if (from.file >= 0) dirs.push_back(DirOf(m_files[static_cast<size_t>(from.file)]));
  dirs.insert(dirs.end(), m_includeDirs.begin(), m_includeDirs.end());
  for (const std::string& d : dirs)
    if (FileExists(d + "/" + name)) return d + "/" + name;
  Fail(from, "cannot find file '" + name + "'");
}

// condDepth takes the current conditional depth, so the opened file must close every #if it opens.
void Lexer::Open(const std::string& path) {
  auto src = std::make_unique<Source>();
  src->text = ReadFile(path, Loc{});
  src->file = FileIndex(path);
  src->condDepth = m_conds.size();
  m_stack.push_back(std::move(src));
}

// Returns an End token both at the end of the text and at a '#' that starts a line; RawNext tells
// the two apart with AtEnd. With stopAtNewline set, it returns End at a newline without consuming
// it, which keeps directive lines to themselves.
Token Lexer::Lex(Source& src, bool stopAtNewline) {
  for (;;) {
    char c = src.Cur();
    if (c == '\n') {
      if (stopAtNewline) return Token{};
      ++src.pos;
      ++src.line;
      src.lineStart = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++src.pos;
    } else if (c == '/' && src.At(1) == '/') {
      while (!src.AtEnd() && src.Cur() != '\n') ++src.pos;
    } else if (c == '/' && src.At(1) == '*') {
      // Saved before the scan, so an unterminated comment is reported at its start and not at the
      // end of the file.
      Loc start{src.file, src.line};
      src.pos += 2;
      while (!(src.Cur() == '*' && src.At(1) == '/')) {
        if (src.AtEnd()) Fail(start, "unterminated comment");
        if (src.Cur() == '\n') ++src.line;
        ++src.pos;
      }
      src.pos += 2;
    } else {
      break;
    }
  }
  Token t;
  t.loc = Loc{src.file, src.line};
  if (src.AtEnd()) return t;
  if (src.lineStart && src.Cur() == '#') return t;  // the caller handles directives
  src.lineStart = false;
  char c = src.Cur();
  // An L or l prefix marks the string as wide and is then read like a plain string.
  if ((c == 'L' || c == 'l') && src.At(1) == '"') {
    t.wide = true;
    ++src.pos;
    c = '"';
  }
  if (c == '"') {
    t.kind = Token::String;
    ++src.pos;
    for (;;) {
      if (src.AtEnd() || src.Cur() == '\n') Fail(t.loc, "unterminated string");
      char ch = src.Cur();
      ++src.pos;
      if (ch == '"') {
        // For example, "a""b" lexes as a"b.
        if (src.Cur() == '"') {  // "" is a quote inside the string
          t.text += '"';
          ++src.pos;
          continue;
        }
        break;
      }
      if (ch != '\\') {
        t.text += ch;
        continue;
      }
      char e = src.Cur();
      ++src.pos;
      switch (e) {
        case 'n': t.text += '\n'; break;
        case 'r': t.text += '\r'; break;
        case 't': t.text += '\t'; break;
        case 'a': t.text += '\a'; break;
        case 'b': t.text += '\b'; break;
        case 'f': t.text += '\f'; break;
        case 'v': t.text += '\v'; break;
        case '\\': t.text += '\\'; break;
        case '"': t.text += '"'; break;
        case '\'': t.text += '\''; break;
        case '?': t.text += '?'; break;
        // At most two hex digits are taken. For example, \x414 gives the byte 0x41 followed by
        // '4'.
        case 'x': {
          int v = 0, n = 0;
          while (n < 2 && HexDigit(src.Cur()) >= 0) {
            v = v * 16 + HexDigit(src.Cur());
            ++src.pos;
            ++n;
          }
          if (n == 0) Fail(t.loc, "\\x without hex digits");
          t.text += static_cast<char>(v);
          break;
        }
        default:
          // Up to three octal digits are taken, and the value must stay within a byte: \400 (256)
          // fails.
          if (e >= '0' && e <= '7') {
            int v = e - '0', n = 1;
            while (n < 3 && src.Cur() >= '0' && src.Cur() <= '7') {
              v = v * 8 + (src.Cur() - '0');
              ++src.pos;
              ++n;
            }
            if (v > 255) Fail(t.loc, "octal escape out of range");
            t.text += static_cast<char>(v);
            break;
          }
          Fail(t.loc, std::string("unknown escape '\\") + e + "'");
      }
    }
    return t;
  }
  if (IsIdentStart(c)) {
    t.kind = Token::Ident;
    while (IsIdentChar(src.Cur())) t.text += src.text[src.pos++];
    return t;
  }
  if (c >= '0' && c <= '9') {
    t.kind = Token::Number;
    uint64_t v = 0;
    if (c == '0' && (src.At(1) == 'x' || src.At(1) == 'X')) {
      src.pos += 2;
      if (HexDigit(src.Cur()) < 0) Fail(t.loc, "bad hexadecimal number");
      while (HexDigit(src.Cur()) >= 0) {
        v = v * 16 + static_cast<uint64_t>(HexDigit(src.Cur()));
        // Checking after each digit keeps v within 64 bits and any accepted value within 32 bits.
        if (v > 0xFFFFFFFFu) Fail(t.loc, "number too large");
        ++src.pos;
      }
    } else {
      // Decimal even with a leading zero, as resource compilers read it.
      while (src.Cur() >= '0' && src.Cur() <= '9') {
        v = v * 10 + static_cast<uint64_t>(src.Cur() - '0');
        if (v > 0xFFFFFFFFu) Fail(t.loc, "number too large");
        ++src.pos;
      }
    }
    // Suffixes may come in any order and number; only l or L sets isLong.
    while (src.Cur() == 'l' || src.Cur() == 'L' || src.Cur() == 'u' || src.Cur() == 'U') {
      if (src.Cur() == 'l' || src.Cur() == 'L') t.isLong = true;
      ++src.pos;
    }
    // Letters or digits right after the number, as in 12ab, are rejected.
    if (IsIdentChar(src.Cur())) Fail(t.loc, "bad number");
    t.value = static_cast<uint32_t>(v);
    // text holds the decimal form, so 0x10 has the text "16".
    t.text = std::to_string(t.value);
    return t;
  }
  // Two-character operators are tried first, so "<=" is not split into "<" and "=".
  static const char* const kTwo[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
  for (const char* p : kTwo) {
    if (c == p[0] && src.At(1) == p[1]) {
      t.kind = Token::Punct;
      t.text = p;
      src.pos += 2;
      return t;
    }
  }
  if (std::strchr(",|&+-*/%~!(){}<>^=;", c)) {
    t.kind = Token::Punct;
    t.text = std::string(1, c);
    ++src.pos;
    return t;
  }
  Fail(t.loc, std::string("unexpected character '") + c + "'");
}

// Collects the rest of a directive line up to its newline.
std::vector<Token> Lexer::LineTokens(Source& src) {
  std::vector<Token> out;
  for (Token t = Lex(src, true); t.kind != Token::End; t = Lex(src, true)) out.push_back(t);
  return out;
}

// Loops until it has a real token or the stack is empty. Directives and finished files are handled
// here and never reach the caller.
Token Lexer::RawNext() {
  while (!m_stack.empty()) {
    Source& src = *m_stack.back();
    if (!Active()) {
      // In a false conditional only directives count; the rest need not even lex.
      while (!src.AtEnd() && std::strchr(" \t\r\n\f\v", src.Cur())) {
        if (src.Cur() == '\n') {
          ++src.line;
          src.lineStart = true;
        }
        ++src.pos;
      }
      // In an inactive region, a '#' that starts a line is still handled, so #elif, #else and
      // #endif can end the region.
      if (!src.AtEnd() && src.lineStart && src.Cur() == '#') {
        Directive(src);
        continue;
      }
      if (!src.AtEnd()) {
        src.lineStart = false;
        while (!src.AtEnd() && src.Cur() != '\n') ++src.pos;
        continue;
      }
    }
    Token t = Lex(src, false);
    if (t.kind == Token::End && !src.AtEnd()) {  // '#' at the start of a line
      Directive(src);
      continue;
    }
    if (t.kind == Token::End) {
      // An #if opened in this file has no matching #endif before the file ends.
      if (m_conds.size() > src.condDepth) Fail(m_conds.back().loc, "#if without #endif");
      m_stack.pop_back();
      if (m_stack.empty()) return t;  // the end of the script, with its place
      continue;
    }
    return t;
  }
  return Token{};
}

// src is left at the newline, so the next Lex call moves to the next line and sets lineStart
// again.
void Lexer::Directive(Source& src) {
  Loc loc{src.file, src.line};
  // The logical line after '#', with backslash-newline joined.
  std::string line;
  ++src.pos;
  while (!src.AtEnd() && src.Cur() != '\n') {
    // A backslash before LF or CRLF joins the lines with a space, and the line count still
    // advances.
    if (src.Cur() == '\\' && (src.At(1) == '\n' || (src.At(1) == '\r' && src.At(2) == '\n'))) {
      src.pos += src.At(1) == '\n' ? 2 : 3;
      ++src.line;
      line += ' ';
      continue;
    }
    line += src.text[src.pos++];
  }
  Source lineSrc;
  lineSrc.text = line;
  lineSrc.file = loc.file;
  lineSrc.line = loc.line;
  // With lineStart false, a '#' inside the directive line is not taken as another directive.
  lineSrc.lineStart = false;
  Token word = Lex(lineSrc, true);
  if (word.kind == Token::End) return;  // a lone '#'
  if (word.kind != Token::Ident) Fail(loc, "bad preprocessor line");
  const std::string& d = word.text;

  // Inside an inactive region, the condition is not evaluated, so a bad expression there cannot
  // fail. The new Cond records a parent that is not active, so none of its branches can become
  // active.
  if (d == "if" || d == "ifdef" || d == "ifndef") {
    bool parent = Active();
    bool value = false;
    if (parent) {
      std::vector<Token> rest = LineTokens(lineSrc);
      if (d == "if") {
        value = EvalCondition(rest, loc);
      } else {
        if (rest.size() != 1 || rest[0].kind != Token::Ident) Fail(loc, "#" + d + " needs one name");
        value = m_macros.count(rest[0].text) != 0;
        if (d == "ifndef") value = !value;
      }
    }
    m_conds.push_back(Cond{loc, parent, parent && value, parent && value, false});
    return;
  }
  if (d == "elif" || d == "else" || d == "endif") {
    // An #if from an including file does not count, so a file cannot close conditionals it did not
    // open.
    if (m_conds.size() <= src.condDepth) Fail(loc, "#" + d + " without #if");
    Cond& c = m_conds.back();
    if (d == "endif") {
      m_conds.pop_back();
      return;
    }
    if (c.sawElse) Fail(loc, "#" + d + " after #else");
    if (d == "else") {
      c.sawElse = true;
      // #else is active only when its parent is active and no earlier branch was taken.
      c.active = c.parentActive && !c.taken;
      c.taken = true;
      return;
    }
    // The condition is evaluated only when this branch could be chosen. For example, after #if 1,
    // a following #elif 1/0 raises no division error.
    bool value = c.parentActive && !c.taken && EvalCondition(LineTokens(lineSrc), loc);
    c.active = value;
    c.taken = c.taken || value;
    return;
  }
  // Every directive below is ignored in an inactive region.
  if (!Active()) return;

  if (d == "include") {
    // The name is read from the raw line after the directive word, without lexing or macro
    // expansion, so it may contain characters the lexer would reject.
    size_t p = lineSrc.pos;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    char close = p < line.size() && line[p] == '"' ? '"' : p < line.size() && line[p] == '<' ? '>' : 0;
    size_t end = close ? line.find(close, p + 1) : std::string::npos;
    if (!close || end == std::string::npos) Fail(loc, "#include needs \"file\" or <file>");
    std::string name = line.substr(p + 1, end - p - 1);
    if (IsSystemHeader(name)) return;
    // With more than 32 sources on the stack, the include fails, which stops an include cycle from
    // recursing without end.
    if (m_stack.size() > 32) Fail(loc, "#include nested too deeply");
    std::string path = ResolveFile(name, loc);
    auto inc = std::make_unique<Source>();
    inc->text = ReadFile(path, loc);
    inc->file = FileIndex(path);
    inc->condDepth = m_conds.size();
    m_stack.push_back(std::move(inc));
    return;
  }
  if (d == "define") {
    Token name = Lex(lineSrc, true);
    if (name.kind != Token::Ident) Fail(loc, "#define needs a name");
    // Only a '(' directly after the name marks parameters; "#define X (1)", with a space, defines
    // an object-like macro.
    if (lineSrc.Cur() == '(') Fail(loc, "macros with parameters are not supported");
    std::vector<Token> body = LineTokens(lineSrc);
    auto it = m_macros.find(name.text);
    // A name may be redefined with the same tokens. A built-in name may be replaced once, after
    // which it is held to its new body.
    if (it != m_macros.end() && !m_builtinNames.count(name.text) && !SameTokens(it->second, body))
      Fail(loc, "'" + name.text + "' redefined differently");
    m_macros[name.text] = body;
    m_builtinNames.erase(name.text);
    return;
  }
  if (d == "undef") {
    Token name = Lex(lineSrc, true);
    if (name.kind != Token::Ident) Fail(loc, "#undef needs a name");
    m_macros.erase(name.text);
    return;
  }
  if (d == "pragma") return;  // code_page and the like: scripts are UTF-8
  // The message is the raw text of the line after the word "error".
  if (d == "error") Fail(loc, "#error" + line.substr(lineSrc.pos));
  Fail(loc, "unknown directive #" + d);
}

// defined X and defined(X) become 0 or 1 before expansion, so their names are never expanded.
// Every other identifier is expanded in full, and whatever remains goes to VectorStream::Unknown.
bool Lexer::EvalCondition(std::vector<Token> tokens, const Loc& loc) {
  std::vector<Token> resolved;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].Is(Token::Ident, "defined")) {
      bool paren = i + 1 < tokens.size() && tokens[i + 1].IsPunct("(");
      size_t n = i + (paren ? 2 : 1);
      if (n >= tokens.size() || tokens[n].kind != Token::Ident) Fail(loc, "defined needs a name");
      if (paren && (n + 1 >= tokens.size() || !tokens[n + 1].IsPunct(")"))) Fail(loc, "missing ')'");
      Token v;
      v.kind = Token::Number;
      v.value = m_macros.count(tokens[n].text) ? 1 : 0;
      v.loc = tokens[i].loc;
      resolved.push_back(v);
      i = n + (paren ? 1 : 0);
      continue;
    }
    // Each token gets a fresh set, so a name guarded in one expansion is not blocked in the next.
    std::set<std::string> active;
    std::vector<Token> e = tokens[i].kind == Token::Ident ? Expand(tokens[i], active) : std::vector<Token>{tokens[i]};
    resolved.insert(resolved.end(), e.begin(), e.end());
  }
  if (resolved.empty()) Fail(loc, "#if needs an expression");
  VectorStream in(*this, resolved, loc);
  ExprValue v = EvalExpr(in);
  // Leftover tokens are an error; for example, "#if 1 2" fails.
  if (!in.AtEnd()) Fail(loc, "junk after #if expression");
  return v.value != 0;
}

// A name that is already in active is returned as it is, which ends cycles. For example, with
// #define A B and #define B A, expanding A gives B, then A, and stops.
std::vector<Token> Lexer::Expand(const Token& tok, std::set<std::string>& active) {
  auto it = m_macros.find(tok.text);
  if (it == m_macros.end() || active.count(tok.text)) return {tok};
  active.insert(tok.text);
  std::vector<Token> out;
  for (Token b : it->second) {
    b.loc = tok.loc;  // errors point at the use, not at the header
    if (b.kind == Token::Ident) {
      std::vector<Token> e = Expand(b, active);
      out.insert(out.end(), e.begin(), e.end());
    } else {
      out.push_back(b);
    }
  }
  active.erase(tok.text);
  return out;
}

// The order is the peeked token, then queued expansion tokens, then RawNext. Queued tokens are
// already fully expanded, so they are returned without another lookup, and a macro with an empty
// body makes its name vanish.
Token Lexer::Next() {
  if (m_hasPeek) {
    m_hasPeek = false;
    return m_peek;
  }
  for (;;) {
    if (!m_pending.empty()) {
      Token t = m_pending.front();
      m_pending.pop_front();
      return t;
    }
    Token t = RawNext();
    if (t.kind != Token::Ident || !m_macros.count(t.text)) return t;
    std::set<std::string> active;
    std::vector<Token> e = Expand(t, active);
    // Inserted at the front, so the expansion comes out before tokens queued earlier.
    m_pending.insert(m_pending.begin(), e.begin(), e.end());
  }
}

const Token& Lexer::Peek() {
  if (!m_hasPeek) {
    m_peek = Next();
    m_hasPeek = true;
  }
  return m_peek;
}

// ---- expressions ----

namespace {

// Higher numbers bind tighter. Anything that is not an operator gives -1, which is below every
// minPrec and so ends Binary's loop.
int Precedence(const Token& t) {
  if (t.kind != Token::Punct) return -1;
  static const struct {
    const char* op;
    int prec;
  } kOps[] = {{"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6},
              {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
              {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
  for (const auto& o : kOps)
    if (t.text == o.op) return o.prec;
  return -1;
}

ExprValue Unary(TokenStream& in);

// Uses precedence climbing. Parsing the right side at prec + 1 makes operators of equal precedence
// group to the left: 8-3-2 gives (8-3)-2 = 3.
ExprValue Binary(TokenStream& in, int minPrec) {
  ExprValue lhs = Unary(in);
  for (;;) {
    const Token& op = in.Peek();
    int prec = Precedence(op);
    if (prec < minPrec) return lhs;
    Token o = in.Next();
    ExprValue rhs = Binary(in, prec + 1);
    // Arithmetic is done in 64 bits. Shift counts are masked to 6 bits, so 1<<65 gives 2.
    int64_t a = lhs.value, b = rhs.value, r = 0;
    const std::string& s = o.text;
    if ((s == "/" || s == "%") && b == 0) in.Fail(o.loc, "division by zero");
    if (s == "||") r = a || b;
    else if (s == "&&") r = a && b;
    else if (s == "|") r = a | b;
    else if (s == "^") r = a ^ b;
    else if (s == "&") r = a & b;
    else if (s == "==") r = a == b;
    else if (s == "!=") r = a != b;
    else if (s == "<") r = a < b;
    else if (s == ">") r = a > b;
    else if (s == "<=") r = a <= b;
    else if (s == ">=") r = a >= b;
    else if (s == "<<") r = static_cast<int64_t>(static_cast<uint64_t>(a) << (b & 63));
    else if (s == ">>") r = a >> (b & 63);
    else if (s == "+") r = a + b;
    else if (s == "-") r = a - b;
    else if (s == "*") r = a * b;
    else if (s == "/") r = a / b;
    else r = a % b;
    lhs.value = r;
    // isLong carries through, so one long operand makes the whole result long.
    lhs.isLong = lhs.isLong || rhs.isLong;
  }
}

ExprValue Unary(TokenStream& in) {
  Token t = in.Next();
  if (t.kind == Token::Punct) {
    if (t.text == "(") {
      // A parenthesised part starts again at the lowest precedence.
      ExprValue v = Binary(in, 1);
      if (!in.Peek().IsPunct(")")) in.Fail(in.Peek().loc, "missing ')'");
      in.Next();
      return v;
    }
    if (t.text == "-" || t.text == "+" || t.text == "~" || t.text == "!") {
      ExprValue v = Unary(in);
      if (t.text == "-") v.value = -v.value;
      else if (t.text == "~") v.value = static_cast<int64_t>(~static_cast<uint32_t>(v.value));
      else if (t.text == "!") v.value = !v.value;
      return v;
    }
  }
  if (t.kind == Token::Number) return ExprValue{t.value, t.isLong};
  // Identifiers are left to the stream, which decides their value or reports them.
  if (t.kind == Token::Ident) return in.Unknown(t);
  if (t.kind == Token::End) in.Fail(t.loc, "expected a number, found the end of the file");
  in.Fail(t.loc, "expected a number, found '" + t.text + "'");
}

}  // namespace

// Parses a whole expression, taking in every operator from || upward.
ExprValue EvalExpr(TokenStream& in) { return Binary(in, 1); }

// Exposed for style lists, whose terms stop at '|'.
ExprValue EvalTerm(TokenStream& in) { return Binary(in, 4); }

// ---- UTF-8 ----

namespace {

// Decodes one well-formed sequence; 0 bytes used means malformed.
size_t DecodeUtf8(const std::string& s, size_t i, char32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  // Lead bytes 0x80 to 0xC1 get n = 0, which rejects stray continuation bytes and two-byte
  // overlongs. Bytes 0xF5 and above get n = 3 here but are rejected on the next line.
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
  // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and 0x07 for four.
  char32_t v = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    v = (v << 6) | (t & 0x3F);
  }
  // Rejects overlong three- and four-byte forms, code points above 0x10FFFF and the surrogate
  // range.
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return n;
}

}  // namespace

// An empty string counts as UTF-8.
bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t n = DecodeUtf8(s, i, &cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t n = DecodeUtf8(s, i, &cp);
    if (n == 0) {
      // For example, a stray 0xE9 becomes U+00E9.
      cp = static_cast<unsigned char>(s[i]);  // a lone byte stays itself
      n = 1;
    }
    // Code points above the BMP become surrogate pairs. For example, U+1F600 gives 0xF600 after
    // the subtraction, then 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += n;
  }
  return out;
}

}  // namespace bfrc
