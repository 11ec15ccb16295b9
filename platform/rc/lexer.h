// Tokens of a resource script after preprocessing: #include, object-like
// #define/#undef, conditionals, comments, and macro expansion.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace bfrc {

struct Loc {
  int file = -1;
  int line = 0;
};

struct Token {
  enum Kind { End, Ident, Number, String, Punct } kind = End;
  std::string text;      // identifier, punctuator, or the string's bytes
  uint32_t value = 0;    // a number's value
  bool isLong = false;   // a number written with an L suffix
  bool wide = false;     // L"..."
  Loc loc;

  bool Is(Kind k, const char* t) const { return kind == k && text == t; }
  bool IsPunct(const char* p) const { return Is(Punct, p); }
  bool IsWord(const char* w) const;  // identifier, compared without case
};

// A failure with its place already in the message ("file:line: error: ...").
class RcError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Lexer {
public:
  explicit Lexer(std::vector<std::string> includeDirs);
  ~Lexer();

  // -D NAME=text (text tokenized as a #define body) and NAME as a string.
  void DefineText(const std::string& name, const std::string& text);
  void DefineString(const std::string& name, const std::string& value);
  void DefineNumber(const std::string& name, uint32_t value);
  // A built-in name a script may define again without complaint.
  void MarkBuiltin(const std::string& name) { m_builtinNames.insert(name); }

  void Open(const std::string& path);
  Token Next();
  const Token& Peek();

  [[noreturn]] void Fail(const Loc& loc, const std::string& message) const;
  std::string Where(const Loc& loc) const;

  // A file a resource names: beside the script that names it, then in the
  // include folders. Every file read is remembered for the depfile.
  std::string ResolveFile(const std::string& name, const Loc& from) const;
  std::string ReadFile(const std::string& path, const Loc& from);
  const std::vector<std::string>& FilesRead() const { return m_files; }

private:
  struct Source;
  struct Cond {
    Loc loc;  // of the #if, for a missing #endif
    bool parentActive;
    bool active;
    bool taken;
    bool sawElse;
  };

  Token Lex(Source& src, bool stopAtNewline);
  Token RawNext();
  void Directive(Source& src);
  std::vector<Token> LineTokens(Source& src);
  bool EvalCondition(std::vector<Token> tokens, const Loc& loc);
  std::vector<Token> Expand(const Token& tok, std::set<std::string>& active);
  bool Active() const { return m_conds.empty() || m_conds.back().active; }
  int FileIndex(const std::string& path);

  std::vector<std::string> m_includeDirs;
  std::vector<std::string> m_files;
  std::vector<std::unique_ptr<Source>> m_stack;
  std::vector<Cond> m_conds;
  std::map<std::string, std::vector<Token>> m_macros;
  std::set<std::string> m_builtinNames;
  std::deque<Token> m_pending;
  Token m_peek;
  bool m_hasPeek = false;
};

// Expression over tokens: C operators and precedence; identifiers left after
// expansion are unknown symbols (the hook decides: error, or 0 in #if).
struct ExprValue {
  int64_t value = 0;
  bool isLong = false;
};

class TokenStream {
public:
  virtual ~TokenStream() = default;
  virtual const Token& Peek() = 0;
  virtual Token Next() = 0;
  virtual ExprValue Unknown(const Token& ident) = 0;
  virtual std::string Where(const Loc& loc) const = 0;
  [[noreturn]] void Fail(const Loc& loc, const std::string& message) const {
    throw RcError(Where(loc) + ": error: " + message);
  }
};

ExprValue EvalExpr(TokenStream& in);
// One term of a style list: an expression that stops before '|'.
ExprValue EvalTerm(TokenStream& in);

// Win32 constants the scripts use (styles, ids, languages, version flags) and
// the common control class names, as macros every script sees.
void DefineBuiltins(Lexer& lexer);

// UTF-8 helpers for text checks and L"..." data.
bool IsUtf8(const std::string& s);
std::u16string Utf8ToUtf16(const std::string& s);

}  // namespace bfrc
