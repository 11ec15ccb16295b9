/*
 * Parses the preprocessed token stream of a resource script into a Script: a list of resources,
 * each with a type, a name, a language and binary data, plus one table of strings keyed by id.
 * Parser implements TokenStream, so EvalExpr and EvalTerm pull their tokens through it, and an
 * identifier left after expansion is an error. Run reads top-level statements. LANGUAGE changes
 * the default language for the statements that follow. STRINGTABLE fills the string map. Any other
 * statement is a name and a type keyword that Statement sends to a reader. Each reader builds its
 * blob with a ByteWriter and hands it to Add, which rejects a second resource with the same type,
 * name and language. File-based resources are read through the Lexer and checked before they are
 * stored.
 */
#include "parser.h"

#include <cstring>

#include "bytewriter.h"
#include "resformat.h"

namespace bfrc {

namespace {

using bfres::ByteWriter;

// Numeric types given to the resources this parser builds itself; any other statement keeps the
// script's own number or its upper-cased type name.
constexpr uint16_t kRtBitmap = 2, kRtMenu = 4, kRtDialog = 5, kRtRcData = 10, kRtGroupCursor = 12,
                   kRtGroupIcon = 14, kRtVersion = 16, kRtHtml = 23;

// Style bits used as defaults for dialogs and controls; CAPTION and FONT also or in kWsCaption and
// kDsSetFont after a dialog header is read.
constexpr uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsPopup = 0x80000000,
                   kWsBorder = 0x00800000, kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000,
                   kWsGroup = 0x00020000, kWsTabStop = 0x00010000, kWsVScroll = 0x00200000,
                   kDsSetFont = 0x40;

// How a control statement's arguments begin. Text is text then id. NoText has no text and stores
// an empty string. Icon has text and an optional size. Generic is CONTROL, with its class and
// style read from the script.
enum class Form { Text, NoText, Icon, Generic };

// The short control statements: their class and the styles a resource
// compiler gives them before the script's own style is or-ed in. A script
// style that names a control type (bits of typeMask) replaces the default
// type, so COMBOBOX with CBS_DROPDOWN is a drop-down, not CBS_SIMPLE | CBS_DROPDOWN.
struct ControlKind {
  const char* word;
  const char* cls;
  uint32_t style;
  // Type bits of the default style that a script style may replace; with 0 the script style is
  // only or-ed over the default. COMBOBOX default 0x1 with CBS_DROPDOWN (0x2): 0x2 & 0x3 is
  // nonzero, so 0x1 is cleared first.
  uint32_t typeMask;
  Form form;
};

// Searched by keyword in Control. CONTROL has no class here because ControlClass reads it from the
// script.
const ControlKind kControls[] = {
    {"LTEXT", "Static", 0x0 | kWsGroup, 0x1F, Form::Text},
    {"RTEXT", "Static", 0x2 | kWsGroup, 0x1F, Form::Text},
    {"CTEXT", "Static", 0x1 | kWsGroup, 0x1F, Form::Text},
    {"PUSHBUTTON", "Button", 0x0 | kWsTabStop, 0xF, Form::Text},
    {"DEFPUSHBUTTON", "Button", 0x1 | kWsTabStop, 0xF, Form::Text},
    {"PUSHBOX", "Button", 0xA | kWsTabStop, 0xF, Form::Text},
    {"CHECKBOX", "Button", 0x2 | kWsTabStop, 0xF, Form::Text},
    {"AUTOCHECKBOX", "Button", 0x3 | kWsTabStop, 0xF, Form::Text},
    {"STATE3", "Button", 0x5 | kWsTabStop, 0xF, Form::Text},
    {"AUTO3STATE", "Button", 0x6 | kWsTabStop, 0xF, Form::Text},
    {"RADIOBUTTON", "Button", 0x4 | kWsTabStop, 0xF, Form::Text},
    {"AUTORADIOBUTTON", "Button", 0x9 | kWsTabStop, 0xF, Form::Text},
    {"GROUPBOX", "Button", 0x7, 0xF, Form::Text},
    {"EDITTEXT", "Edit", 0x0 | kWsBorder | kWsTabStop, 0x0, Form::NoText},
    {"LISTBOX", "ListBox", 0x1 | kWsBorder | kWsVScroll, 0x0, Form::NoText},
    {"COMBOBOX", "ComboBox", 0x1 | kWsTabStop, 0x3, Form::NoText},
    {"SCROLLBAR", "ScrollBar", 0x0, 0x0, Form::NoText},
    {"ICON", "Static", 0x3, 0x1F, Form::Icon},
    {"CONTROL", nullptr, 0, 0x0, Form::Generic},
};

// The predefined classes, by keyword and by their ordinal in a template.
const struct {
  // Lets ControlClass turn either a keyword or an ordinal 0x80..0x85 into the class name, so a
  // template always stores the class as a string.
  const char* word;
  uint16_t ordinal;
  const char* name;
} kClasses[] = {
    {"BUTTON", 0x80, "Button"},      {"EDIT", 0x81, "Edit"},           {"STATIC", 0x82, "Static"},
    {"LISTBOX", 0x83, "ListBox"},    {"SCROLLBAR", 0x84, "ScrollBar"}, {"COMBOBOX", 0x85, "ComboBox"},
};

// Accepted in any number and order before a body and then discarded.
const char* const kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                      "PURE", "IMPURE", "SHARED", "NONSHARED"};

// ASCII-only upper-casing: bytes outside a-z, including UTF-8 sequences, pass through unchanged.
// Names are stored this way so ABOUT and "about" are the same name.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A string name and an ordinal never match each other; string names compare by their upper-cased
// text.
bool SameName(const ResName& a, const ResName& b) {
  return a.isString == b.isString && (a.isString ? a.name == b.name : a.id == b.id);
}

// One control as Control reads it; Dialog writes the fields in this order, followed by the data
// from a trailing BEGIN block.
struct DialogItem {
  uint32_t style = 0, exStyle = 0, helpId = 0, id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  ResName cls, text;
  std::vector<uint8_t> data;
};

// m_language and m_script accumulate across statements, so each Parser runs once; ParseScript
// builds a temporary one for this.
class Parser : public TokenStream {
public:
  explicit Parser(Lexer& lexer) : m_lex(lexer) {}

  Script Run() {
    // Each pass consumes at least one token or throws, so the loop ends at the End token.
    while (Peek().kind != Token::End) {
      const Token& t = Peek();
      if (t.IsWord("LANGUAGE")) {
        Next();
        m_language = Language();
        continue;
      }
      if (t.IsWord("STRINGTABLE")) {
        Next();
        StringTable();
        continue;
      }
      // The loc is copied before Name consumes the token that t refers to.
      Loc loc = t.loc;
      ResName name = Name("resource name");
      // Taken even at the end of input; Statement then fails with "expected a resource type, found
      // the end of the file".
      Token type = Next();
      Statement(name, type, loc);
    }
    return std::move(m_script);
  }

  const Token& Peek() override { return m_lex.Peek(); }
  Token Next() override { return m_lex.Next(); }
  // Any identifier left after macro expansion inside an expression is an error here. Fail throws,
  // so nothing is returned.
  [[noreturn]] ExprValue Unknown(const Token& t) override { m_lex.Fail(t.loc, "unknown symbol '" + t.text + "'"); }
  std::string Where(const Loc& loc) const override { return m_lex.Where(loc); }

private:
  // ---- small readers ----

  static std::string Show(const Token& t) {
    // Used to name the offending token in messages; a string token is not quoted with its
    // contents.
    if (t.kind == Token::End) return "the end of the file";
    if (t.kind == Token::String) return "a string";
    return "'" + t.text + "'";
  }

  void Expect(const char* punct) {
    if (!Peek().IsPunct(punct)) Fail(Peek().loc, std::string("expected '") + punct + "', found " + Show(Peek()));
    Next();
  }

  // Commas are optional in many places; this consumes one when present.
  bool TryComma() {
    if (!Peek().IsPunct(",")) return false;
    Next();
    return true;
  }

  // BEGIN/END are matched without case and are interchangeable with braces, so BEGIN ... } is
  // accepted.
  static bool IsBegin(const Token& t) { return t.IsWord("BEGIN") || t.IsPunct("{"); }
  static bool IsEnd(const Token& t) { return t.IsWord("END") || t.IsPunct("}"); }

  void ExpectBegin(const char* what) {
    if (!IsBegin(Peek())) Fail(Peek().loc, std::string("expected BEGIN of ") + what + ", found " + Show(Peek()));
    Next();
  }

  // Ends a BEGIN ... END body; false when the body goes on.
  bool AtEnd(const char* what) {
    const Token& t = Peek();
    // End of input inside a body is an error, which guarantees that every AtEnd loop terminates.
    if (t.kind == Token::End) Fail(t.loc, std::string("missing END of ") + what);
    if (!IsEnd(t)) return false;
    Next();
    return true;
  }

  // The full 64-bit result of an expression, with no range check of its own.
  int64_t Value() { return EvalExpr(*this).value; }

  uint32_t U32() {
    Loc loc = Peek().loc;
    int64_t v = Value();
    // Accepts -2^31..2^32-1, so signed and unsigned writings both fit. -1 becomes 0xFFFFFFFF.
    if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)) Fail(loc, "value out of range");
    return static_cast<uint32_t>(v);
  }

  // The bounds are inclusive. The cast comes after the check, so a negative value becomes its
  // two's complement: -5 gives 0xFFFFFFFB, and Coord turns that back into -5.
  uint32_t Ranged(int64_t lo, int64_t hi, const char* what) {
    Loc loc = Peek().loc;
    int64_t v = Value();
    if (v < lo || v > hi) Fail(loc, std::string(what) + " out of range (" + std::to_string(v) + ")");
    return static_cast<uint32_t>(v);
  }

  int16_t Coord() { return static_cast<int16_t>(Ranged(-32768, 32767, "dialog unit")); }

  // One or more adjacent strings, which must be UTF-8 (texts the program shows).
  std::string Text(const char* what) {
    const Token& t = Peek();
    if (t.kind != Token::String) Fail(t.loc, std::string("expected ") + what + " in quotes, found " + Show(t));
    Loc loc = t.loc;
    // Adjacent strings are concatenated before the UTF-8 check: "a" "b" gives "ab". The wide flag
    // is not looked at here.
    std::string s = RawString();
    if (!IsUtf8(s)) Fail(loc, std::string(what) + " is not valid UTF-8");
    return s;
  }

  std::string RawString() {
    std::string s;
    while (Peek().kind == Token::String) s += Next().text;
    return s;
  }

  ResName Name(const char* what) {
    const Token& t = Peek();
    ResName n;
    // Identifiers and strings become upper-cased string names. An expression that begins with an
    // identifier is therefore read as a name, not a number.
    if (t.kind == Token::Ident || t.kind == Token::String) {
      Token tok = Next();
      if (tok.text.empty()) Fail(tok.loc, std::string("empty ") + what);
      n.isString = true;
      n.name = Upper(tok.text);
      return n;
    }
    // Only tokens that can begin a numeric expression lead here, and the value must be an ordinal
    // from 1 to 65535.
    if (t.kind == Token::Number || t.IsPunct("(") || t.IsPunct("-") || t.IsPunct("~")) {
      n.id = static_cast<uint16_t>(Ranged(1, 0xFFFF, what));
      return n;
    }
    Fail(t.loc, std::string("expected ") + what + ", found " + Show(t));
  }

  // A style list: terms joined by '|', each or-ed in or, after NOT, taken out,
  // from left to right over the style the statement starts with.
  struct StyleBits {
    // set and clear are kept disjoint, so a later term overrides an earlier one. WS_BORDER | NOT
    // WS_BORDER leaves set 0 and clear holding the border bit, and Over removes it from the base.
    uint32_t set = 0, clear = 0;
    uint32_t Over(uint32_t base) const { return (base & ~clear) | set; }
  };

  StyleBits StyleList() {
    StyleBits bits;
    for (;;) {
      bool negate = false;
      if (Peek().IsWord("NOT")) {
        Next();
        negate = true;
      }
      // EvalTerm stops before '|', so the bar separates terms here instead of acting as bitwise
      // or. The 64-bit value is truncated to 32 bits.
      uint32_t term = static_cast<uint32_t>(EvalTerm(*this).value);
      if (negate) {
        bits.clear |= term;
        bits.set &= ~term;
      } else {
        bits.set |= term;
        bits.clear &= ~term;
      }
      if (!Peek().IsPunct("|")) return bits;
      Next();
    }
  }

  // Style(0) makes the script's list the whole style. A non-zero base lets NOT remove default
  // bits.
  uint32_t Style(uint32_t base) { return StyleList().Over(base); }

  uint16_t Language() {
    uint32_t primary = Ranged(0, 0x3FF, "language");
    Expect(",");
    uint32_t sub = Ranged(0, 0x3F, "sublanguage");
    // Packs a LANGID: primary language in the low 10 bits, sublanguage above them. 0x09 with 0x01
    // gives 0x0409.
    return static_cast<uint16_t>((sub << 10) | primary);
  }

  void SkipMemoryOptions() {
    for (;;) {
      bool found = false;
      for (const char* w : kMemoryOptions)
        if (Peek().IsWord(w)) found = true;
      if (!found) return;
      Next();
    }
  }

  // Memory options and LANGUAGE, CHARACTERISTICS, VERSION lines before a
  // body; gives the language the resource takes.
  uint16_t Options() {
    // Memory options must come first. The language starts as the script-wide default, and only a
    // LANGUAGE line here changes it, and only for this resource.
    SkipMemoryOptions();
    uint16_t language = m_language;
    while (CommonOption(&language)) {
    }
    return language;
  }

  // LANGUAGE, CHARACTERISTICS and VERSION may stand before a body; true when one did.
  bool CommonOption(uint16_t* language) {
    if (Peek().IsWord("LANGUAGE")) {
      Next();
      *language = Language();
      return true;
    }
    // A CHARACTERISTICS or VERSION value is read for its syntax and then dropped.
    if (Peek().IsWord("CHARACTERISTICS") || Peek().IsWord("VERSION")) {
      Next();
      U32();
      return true;
    }
    return false;
  }

  // A 16-bit length prefix and the bytes, with no terminator. For texts the length is kept within
  // 65535 by CheckLength.
  static void WriteStr(ByteWriter& w, const std::string& s) {
    w.U16(static_cast<uint32_t>(s.size()));
    w.Bytes(s.data(), s.size());
  }

  void CheckLength(const std::string& s, const Loc& loc) {
    if (s.size() > 0xFFFF) Fail(loc, "text longer than 65535 bytes");
  }

  static void WriteName(ByteWriter& w, const ResName& n, bool present) {
    // A tag byte says whether the name is absent, a string or an ordinal. Dialogs without MENU or
    // CLASS write the absent tag.
    if (!present) {
      w.U8(bfres::kNameNone);
    } else if (n.isString) {
      w.U8(bfres::kNameString);
      WriteStr(w, n.name);
    } else {
      w.U8(bfres::kNameOrdinal);
      w.U16(n.id);
    }
  }

  void Add(ResName type, ResName name, uint16_t language, std::vector<uint8_t> data, const Loc& loc) {
    // Linear scan of every earlier resource. The key is type, name and language, so the same name
    // may appear once per language.
    for (const Resource& r : m_script.resources) {
      if (SameName(r.type, type) && SameName(r.name, name) && r.language == language)
        Fail(loc, "resource defined twice (first at " + m_lex.Where(r.loc) + ")");
    }
    Resource r;
    r.type = std::move(type);
    r.name = std::move(name);
    r.language = language;
    r.data = std::move(data);
    r.loc = loc;
    m_script.resources.push_back(std::move(r));
  }

  // An ordinal name; isString keeps its default.
  static ResName Numbered(uint16_t id) {
    ResName n;
    n.id = id;
    return n;
  }

  // ---- statements ----

  void Statement(const ResName& name, const Token& type, const Loc& loc) {
    if (type.IsWord("DIALOG") || type.IsWord("DIALOGEX")) return Dialog(name, type.IsWord("DIALOGEX"), loc);
    if (type.IsWord("MENU") || type.IsWord("MENUEX")) return Menu(name, type.IsWord("MENUEX"), loc);
    // The last argument is the type field an .ico (1) or .cur (2) file carries in its header,
    // which IconFile checks.
    if (type.IsWord("ICON")) return IconFile(name, kRtGroupIcon, 1, loc);
    if (type.IsWord("CURSOR")) return IconFile(name, kRtGroupCursor, 2, loc);
    if (type.IsWord("BITMAP")) return Bitmap(name, loc);
    if (type.IsWord("RCDATA")) return UserData(name, Numbered(kRtRcData), loc);
    if (type.IsWord("HTML")) return UserData(name, Numbered(kRtHtml), loc);
    if (type.IsWord("VERSIONINFO")) return VersionInfo(name, loc);
    // Known resource keywords that are rejected by name, rather than being taken as user types.
    static const char* const kUnsupported[] = {"ACCELERATORS", "MESSAGETABLE", "TOOLBAR",  "DLGINIT",
                                               "FONT",         "TEXTINCLUDE",  "DESIGNINFO", "PLUGPLAY",
                                               "VXD",          "ANICURSOR",    "ANIICON",  "DLGINCLUDE"};
    for (const char* w : kUnsupported)
      if (type.IsWord(w)) Fail(type.loc, std::string(w) + " resources are not supported");
    ResName t;
    // The type is a single token, not an expression: 10 is accepted, but (10) fails below as an
    // unexpected '('.
    if (type.kind == Token::Number) {
      if (type.value == 0 || type.value > 0xFFFF) Fail(type.loc, "resource type out of range");
      t.id = static_cast<uint16_t>(type.value);
    } else if (type.kind == Token::Ident || (type.kind == Token::String && !type.text.empty())) {
      t.isString = true;
      t.name = Upper(type.text);
    } else {
      Fail(type.loc, "expected a resource type, found " + Show(type));
    }
    UserData(name, t, loc);
  }

  void Dialog(const ResName& name, bool ex, const Loc& loc) {
    SkipMemoryOptions();
    // The four coordinates come first, before any header option.
    int16_t x = Coord();
    Expect(",");
    int16_t y = Coord();
    Expect(",");
    int16_t cx = Coord();
    Expect(",");
    int16_t cy = Coord();
    uint32_t helpId = 0;
    // Only DIALOGEX takes a help id after the size.
    if (ex && TryComma()) helpId = U32();

    // STYLE replaces this default completely. CAPTION and FONT still or in their bits after the
    // header, so STYLE WS_CHILD with a caption gives 0x40000000 | 0x00C00000.
    uint32_t style = kWsPopup | kWsBorder | kWsSysMenu, exStyle = 0;
    bool hasCaption = false, hasFont = false, hasMenu = false, hasClass = false;
    std::string caption, face;
    // A charset is written even without FONT; the size, weight and italic fields stay 0 in that
    // case.
    uint32_t pointSize = 0, weight = 0, italic = 0, charset = 1;
    ResName menu, cls;
    uint16_t language = m_language;
    // Header lines are read until BEGIN; a repeated line overwrites the earlier value. The token
    // is copied because the next call may replace it.
    while (!IsBegin(Peek())) {
      Token t = Peek();
      if (CommonOption(&language)) continue;
      Next();
      if (t.IsWord("STYLE")) {
        style = Style(0);
      } else if (t.IsWord("EXSTYLE")) {
        exStyle = Style(0);
      } else if (t.IsWord("CAPTION")) {
        caption = Text("caption");
        CheckLength(caption, t.loc);
        hasCaption = true;
      } else if (t.IsWord("FONT")) {
        hasFont = true;
        pointSize = Ranged(1, 0xFFFF, "point size");
        Expect(",");
        face = Text("font name");
        CheckLength(face, t.loc);
        if (TryComma()) {
          weight = Ranged(0, 1000, "font weight");
          Expect(",");
          italic = Ranged(0, 1, "italic flag");
          if (TryComma()) charset = Ranged(0, 255, "character set");
        }
      } else if (t.IsWord("MENU")) {
        menu = Name("menu name");
        hasMenu = true;
      } else if (t.IsWord("CLASS")) {
        cls = Name("class name");
        hasClass = true;
      } else {
        Fail(t.loc, "unexpected " + Show(t) + " in the dialog header");
      }
    }
    // Consumes the BEGIN that ended the header loop.
    Next();
    if (hasCaption) style |= kWsCaption;
    if (hasFont) style |= kDsSetFont;

    std::vector<DialogItem> items;
    while (!AtEnd("the dialog")) items.push_back(Control(ex));
    if (items.size() > 0xFFFF) Fail(loc, "too many controls");

    ByteWriter w;
    // Layout: magic, a length placeholder, format version, flags, then the header fields and each
    // control in DialogItem order.
    w.U32(bfres::kDialogMagic);
    w.U32(0);
    w.U16(bfres::kFormatVersion);
    w.U16((ex ? bfres::kDialogEx : 0) | (hasFont ? bfres::kDialogHasFont : 0));
    w.U32(style);
    w.U32(exStyle);
    w.U32(helpId);
    w.U16(static_cast<uint16_t>(x));
    w.U16(static_cast<uint16_t>(y));
    w.U16(static_cast<uint16_t>(cx));
    w.U16(static_cast<uint16_t>(cy));
    w.U16(pointSize);
    w.U16(weight);
    w.U8(italic);
    w.U8(charset);
    WriteName(w, menu, hasMenu);
    WriteName(w, cls, hasClass);
    WriteStr(w, caption);
    WriteStr(w, face);
    // The cast cannot lose bits, because the count was checked against 0xFFFF above.
    w.U16(static_cast<uint32_t>(items.size()));
    for (const DialogItem& it : items) {
      w.U32(it.style);
      w.U32(it.exStyle);
      w.U32(it.helpId);
      w.U32(it.id);
      w.U16(static_cast<uint16_t>(it.x));
      w.U16(static_cast<uint16_t>(it.y));
      w.U16(static_cast<uint16_t>(it.cx));
      w.U16(static_cast<uint16_t>(it.cy));
      WriteName(w, it.cls, true);
      WriteName(w, it.text, true);
      w.U16(static_cast<uint32_t>(it.data.size()));
      w.Bytes(it.data.data(), it.data.size());
    }
    // Fills the placeholder written after the magic with the blob's total size, which is only
    // known at this point.
    w.PatchU32(4, static_cast<uint32_t>(w.Size()));
    Add(Numbered(kRtDialog), name, language, std::move(w.Data()), loc);
  }

  // A control's text: a string, or an icon's resource id or name.
  ResName ControlText() {
    const Token& t = Peek();
    // A quoted text is checked for UTF-8 and length. Anything else is read as a name, so an ICON
    // can refer to an icon resource by ordinal or name.
    if (t.kind == Token::String) {
      ResName n;
      n.isString = true;
      Loc loc = t.loc;
      n.name = Text("control text");
      CheckLength(n.name, loc);
      return n;
    }
    return Name("control text or resource id");
  }

  ResName ControlClass() {
    const Token& t = Peek();
    ResName n;
    n.isString = true;
    // A quoted class is stored as written, not upper-cased. Bare words must be one of the six
    // keywords; anything else must evaluate to one of their ordinals.
    if (t.kind == Token::String) {
      Loc loc = t.loc;
      n.name = Text("class name");
      if (n.name.empty()) Fail(loc, "empty class name");
      CheckLength(n.name, loc);
      return n;
    }
    if (t.kind == Token::Ident) {
      for (const auto& c : kClasses) {
        if (t.IsWord(c.word)) {
          Next();
          n.name = c.name;
          return n;
        }
      }
      Fail(t.loc, "unknown control class " + Show(t));
    }
    Loc loc = t.loc;
    uint32_t ordinal = Ranged(0, 0xFFFF, "class ordinal");
    for (const auto& c : kClasses) {
      if (c.ordinal == ordinal) {
        n.name = c.name;
        return n;
      }
    }
    Fail(loc, "unknown class ordinal " + std::to_string(ordinal));
  }

  DialogItem Control(bool ex) {
    // The keyword is consumed before the lookup. END never reaches here, because the caller's
    // AtEnd stops first.
    Token kw = Next();
    const ControlKind* kind = nullptr;
    for (const ControlKind& k : kControls)
      if (kw.IsWord(k.word)) kind = &k;
    if (!kind) Fail(kw.loc, "expected a control statement or END, found " + Show(kw));

    DialogItem it;
    if (kind->form != Form::NoText) {
      it.text = ControlText();
      Expect(",");
    } else {
      // Controls without text store an empty string as their text.
      it.text.isString = true;
    }
    uint32_t id = U32();
    it.id = ex ? id : (id & 0xFFFF);  // a DIALOG item has a 16-bit id, as on Windows
    Expect(",");
    if (kind->form == Form::Generic) {
      it.cls = ControlClass();
      Expect(",");
      // CONTROL's style is applied over WS_CHILD | WS_VISIBLE, so NOT WS_VISIBLE can remove a
      // default bit.
      it.style = Style(kWsChild | kWsVisible);
      Expect(",");
    } else {
      it.cls.isString = true;
      it.cls.name = kind->cls;
      it.style = kWsChild | kWsVisible | kind->style;
    }
    it.x = Coord();
    Expect(",");
    it.y = Coord();
    bool more = true;
    // For ICON the size is optional. Without it, no style, extended style or help id may follow
    // either.
    if (kind->form == Form::Icon) {
      more = TryComma();
      if (more) {
        it.cx = Coord();
        Expect(",");
        it.cy = Coord();
      }
    } else {
      Expect(",");
      it.cx = Coord();
      Expect(",");
      it.cy = Coord();
    }
    // Short statements may add a style after the size. CONTROL already had its style, so it skips
    // this step. Example: COMBOBOX with CBS_DROPDOWN gives 0x2 in the type bits, not 0x3.
    if (more && kind->form != Form::Generic && TryComma()) {
      StyleBits bits = StyleList();
      uint32_t base = it.style;
      if (bits.set & kind->typeMask) base &= ~kind->typeMask;
      it.style = bits.Over(base);
    }
    // Extended style and then help id, each optional and in that order, for DIALOG and DIALOGEX
    // alike.
    if (more && TryComma()) {
      it.exStyle = Style(0);
      if (TryComma()) it.helpId = U32();
    }
    // A trailing BEGIN block becomes raw control data stored with the item.
    if (IsBegin(Peek())) {
      Next();
      it.data = DataBlock("the control data");
      if (it.data.size() > 0xFFFF) Fail(kw.loc, "control data longer than 65535 bytes");
    }
    return it;
  }

  // ---- menus ----

  void Menu(const ResName& name, bool ex, const Loc& loc) {
    uint16_t language = Options();
    ExpectBegin("the menu");
    ByteWriter w;
    // Magic, a length placeholder, format version, the MENUEX flag and a zero word, followed by
    // the item tree.
    w.U32(bfres::kMenuMagic);
    w.U32(0);
    w.U16(bfres::kFormatVersion);
    w.U16(ex ? bfres::kMenuEx : 0);
    w.U32(0);
    MenuItems(w, ex, 0);
    w.PatchU32(4, static_cast<uint32_t>(w.Size()));
    Add(Numbered(kRtMenu), name, language, std::move(w.Data()), loc);
  }

  // Old-style item options, separated by commas or blanks.
  void MenuOptions(uint32_t* type, uint32_t* state) {
    // Each option or's its type or state bits. "GRAYED, CHECKED" gives state 0x1 | 0x8 = 0x9.
    static const struct {
      const char* word;
      uint32_t type, state;
    } kOptions[] = {{"CHECKED", 0, 0x8},        {"GRAYED", 0, 0x1},       {"INACTIVE", 0, 0x2},
                    {"HELP", 0x4000, 0},        {"MENUBARBREAK", 0x20, 0}, {"MENUBREAK", 0x40, 0}};
    for (;;) {
      bool comma = TryComma();
      bool found = false;
      for (const auto& o : kOptions) {
        if (Peek().IsWord(o.word)) {
          Next();
          *type |= o.type;
          *state |= o.state;
          found = true;
          break;
        }
      }
      if (found) continue;
      // A comma must be followed by an option; without a comma, an unknown word ends the list
      // without being consumed.
      if (comma) Fail(Peek().loc, "expected a menu option, found " + Show(Peek()));
      return;
    }
  }

  // An optional MENUEX field: present unless the next token ends it.
  bool ExField() { return !Peek().IsPunct(",") && !IsBegin(Peek()) && !IsEnd(Peek()) && !IsMenuWord(Peek()); }
  static bool IsMenuWord(const Token& t) { return t.IsWord("MENUITEM") || t.IsWord("POPUP"); }

  void MenuItems(ByteWriter& w, bool ex, int depth) {
    // The root is depth 0, so at most 17 levels of lists are accepted.
    if (depth > 16) Fail(Peek().loc, "menus nested too deeply");
    // Each list begins with a 16-bit count that is unknown until its END, so its position is kept
    // for patching below.
    size_t countAt = w.Size();
    w.U16(0);
    uint32_t count = 0;
    while (!AtEnd("the menu")) {
      Token kw = Next();
      bool popup = kw.IsWord("POPUP");
      if (!popup && !kw.IsWord("MENUITEM")) Fail(kw.loc, "expected MENUITEM, POPUP or END, found " + Show(kw));
      uint32_t id = 0, type = 0, state = 0, helpId = 0;
      std::string text;
      if (!popup && Peek().IsWord("SEPARATOR")) {
        Next();
        // A separator has type 0x800, id 0 and empty text.
        type = 0x800;
      } else {
        Loc tl = Peek().loc;
        text = Text("menu text");
        CheckLength(text, tl);
        if (ex) {
          uint32_t* fields[] = {&id, &type, &state, &helpId};
          size_t n = popup ? 4 : 3;
          // Fields may be left empty between commas. MENUITEM "a", 5, , 8 gives id 5, type 0,
          // state 8. Only POPUP reads the fourth field, the help id.
          for (size_t i = 0; i < n && TryComma(); ++i)
            if (ExField()) *fields[i] = U32();
        } else if (popup) {
          MenuOptions(&type, &state);
        } else {
          Expect(",");
          id = U32();
          MenuOptions(&type, &state);
        }
      }
      w.U32(id);
      w.U32(type);
      w.U32(state);
      w.U32(helpId);
      // The popup flag says that this record's child list follows immediately, so children are
      // written depth-first.
      w.U8(popup ? 1 : 0);
      WriteStr(w, text);
      if (popup) {
        ExpectBegin("the popup");
        MenuItems(w, ex, depth + 1);
      }
      if (++count > 0xFFFF) Fail(kw.loc, "too many menu items");
    }
    // Writes the real count into the placeholder, low byte first.
    w.Data()[countAt] = static_cast<uint8_t>(count);
    w.Data()[countAt + 1] = static_cast<uint8_t>(count >> 8);
  }

  // ---- string tables ----

  void StringTable() {
    Options();  // one table for all languages: the program has one
    ExpectBegin("the string table");
    while (!AtEnd("the string table")) {
      Loc loc = Peek().loc;
      // Ids range over 0..65535, and the comma after the id is optional.
      uint32_t id = Ranged(0, 0xFFFF, "string id");
      TryComma();
      std::string text = Text("string");
      if (text.size() > 0xFFFF) Fail(loc, "string longer than 65535 bytes");
      // The map is shared by every STRINGTABLE, so reusing an id anywhere in the script is an
      // error, whatever the language.
      if (!m_script.strings.emplace(id, text).second) Fail(loc, "string " + std::to_string(id) + " defined twice");
    }
  }

  // ---- files and data ----

  std::vector<uint8_t> FileData(const char* what) {
    const Token& t = Peek();
    if (t.kind != Token::String) Fail(t.loc, std::string("expected the ") + what + " file name in quotes, found " + Show(t));
    Loc loc = t.loc;
    // Adjacent strings are joined into a single file name before it is resolved.
    std::string path = m_lex.ResolveFile(RawString(), loc);
    // Kept so that BadFile can name the file and place while the caller checks its bytes.
    m_fileLoc = loc;
    m_filePath = path;
    std::string bytes = m_lex.ReadFile(path, loc);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }

  [[noreturn]] void BadFile(const std::string& why) { Fail(m_fileLoc, "'" + m_filePath + "': " + why); }

  // Little-endian reads; callers check the bounds first. Le32 widens the top byte before its
  // 24-bit shift.
  static uint32_t Le16(const std::vector<uint8_t>& d, size_t at) { return d[at] | (d[at + 1] << 8); }
  static uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
  }

  // Icons and cursors keep their file bytes; the loader picks the image.
  void IconFile(const ResName& name, uint16_t rt, uint32_t kind, const Loc& loc) {
    SkipMemoryOptions();
    std::vector<uint8_t> d = FileData(kind == 1 ? "icon" : "cursor");
    // Header: reserved 0, the type that must match kind, and the image count, followed by one
    // 16-byte directory entry per image.
    if (d.size() < 6 || Le16(d, 0) != 0 || Le16(d, 2) != kind)
      BadFile(kind == 1 ? "not an icon file" : "not a cursor file");
    uint32_t count = Le16(d, 4);
    if (count == 0) BadFile("holds no images");
    if (6 + 16 * static_cast<size_t>(count) > d.size()) BadFile("directory runs past the end of the file");
    for (uint32_t i = 0; i < count; ++i) {
      size_t e = 6 + 16 * i;
      // Each entry holds the image size at +8 and its offset at +12. The sum is taken in 64 bits
      // so that two large 32-bit values cannot wrap.
      uint64_t size = Le32(d, e + 8), offset = Le32(d, e + 12);
      // Each image must be non-empty, start after the directory and end inside the file. With two
      // images the directory ends at 38, so an offset of 30 is rejected.
      if (size == 0 || offset < 6 + 16 * count || offset + size > d.size())
        BadFile("image " + std::to_string(i) + " lies outside the file");
    }
    // No LANGUAGE line is read here, so the script-wide language applies.
    Add(Numbered(rt), name, m_language, std::move(d), loc);
  }

  // A bitmap is kept as Windows keeps it: the DIB without its file header,
  // with the pixels right after the colour table.
  void Bitmap(const ResName& name, const Loc& loc) {
    SkipMemoryOptions();
    std::vector<uint8_t> d = FileData("bitmap");
    // A 14-byte file header with 'BM' and the pixel offset at 10, followed by an info header of at
    // least 40 bytes.
    if (d.size() < 14 + 40 || d[0] != 'B' || d[1] != 'M') BadFile("not a bitmap file");
    uint32_t bitsAt = Le32(d, 10), headerSize = Le32(d, 14);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
      BadFile("unsupported bitmap header (size " + std::to_string(headerSize) + ")");
    if (14 + static_cast<size_t>(headerSize) > d.size()) BadFile("truncated header");
    // Info header fields: width at 18, height at 22, planes at 26, bit count at 28, compression at
    // 30 and colours used at 46.
    int32_t width = static_cast<int32_t>(Le32(d, 18)), height = static_cast<int32_t>(Le32(d, 22));
    uint32_t planes = Le16(d, 26), bits = Le16(d, 28), compression = Le32(d, 30), used = Le32(d, 46);
    // A negative height means rows stored top-down. INT32_MIN is excluded so that its negation
    // below stays in range.
    if (width <= 0 || height == 0 || height == INT32_MIN || width > 32767 || height > 32767 || height < -32767 ||
        planes != 1)
      BadFile("bad bitmap size");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
      BadFile("unsupported bit count " + std::to_string(bits));
    // Only uncompressed data is accepted, or bitfields (3) with 16 or 32 bits.
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
      BadFile("compressed bitmaps are not supported");
    // The colour table: masks after a 40-byte header, then the palette.
    if (bits <= 8 && used > (1u << bits)) BadFile("colour table too large");
    // Four bytes per entry: the used count, or else 2^bits for paletted images. An 8-bit image
    // with used 0 has a 1024-byte table.
    size_t table = 4 * static_cast<size_t>(used ? used : bits <= 8 ? 1u << bits : 0u);
    // A 40-byte header with bitfields is followed by three 4-byte masks; the larger headers hold
    // the masks inside themselves.
    if (compression == 3 && headerSize == 40) table += 12;
    // Rows are padded to 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    size_t pixels = stride * static_cast<size_t>(height < 0 ? -height : height);
    // The checks run in this order so that d.size() - bitsAt is only computed once bitsAt is
    // within the file.
    if (14 + headerSize + table > d.size() || bitsAt < 14 + headerSize + table || bitsAt > d.size() ||
        d.size() - bitsAt < pixels)
      BadFile("truncated pixel data");
    // Header and table, then exactly the pixel bytes from bitsAt; any gap before them and any
    // bytes after them are dropped.
    std::vector<uint8_t> dib(d.begin() + 14, d.begin() + 14 + headerSize + table);
    dib.insert(dib.end(), d.begin() + bitsAt, d.begin() + bitsAt + pixels);
    Add(Numbered(kRtBitmap), name, m_language, std::move(dib), loc);
  }

  // Inline data: numbers are 16-bit words (32-bit with an L suffix) and
  // strings their bytes without a terminator, as a resource compiler has it.
  std::vector<uint8_t> DataBlock(const char* what) {
    ByteWriter w;
    while (!AtEnd(what)) {
      const Token& t = Peek();
      if (t.kind == Token::String) {
        Token s = Next();
        if (s.wide) {
          // L"..." strings become UTF-16 code units; plain strings keep their bytes. 1, 2L, "ab"
          // gives 2 + 4 + 2 = 8 bytes.
          for (char16_t c : Utf8ToUtf16(s.text)) w.U16(c);
        } else {
          w.Bytes(s.text.data(), s.text.size());
        }
      } else {
        ExprValue v = EvalExpr(*this);
        // The value is truncated to the chosen width, so 0x12345 without L is stored as 0x2345.
        if (v.isLong) w.U32(static_cast<uint32_t>(v.value));
        else w.U16(static_cast<uint32_t>(v.value));
      }
      // Commas between items are optional.
      TryComma();
    }
    return std::move(w.Data());
  }

  void UserData(const ResName& name, const ResName& type, const Loc& loc) {
    uint16_t language = Options();
    std::vector<uint8_t> data;
    // A BEGIN block holds the data inline; otherwise a quoted file name must follow.
    if (IsBegin(Peek())) {
      Next();
      data = DataBlock("the data");
    } else {
      data = FileData("data");
    }
    Add(type, name, language, std::move(data), loc);
  }

  // ---- version blocks ----

  uint32_t VersionPair(uint32_t* ls) {
    uint32_t part[4] = {0, 0, 0, 0};
    part[0] = Ranged(0, 0xFFFF, "version part");
    // Missing trailing parts stay 0. 1,2,3 gives a high word of 0x00010002 and a low word of
    // 0x00030000.
    for (int i = 1; i < 4 && TryComma(); ++i) part[i] = Ranged(0, 0xFFFF, "version part");
    *ls = (part[2] << 16) | part[3];
    return (part[0] << 16) | part[1];
  }

  void VersionInfo(const ResName& name, const Loc& loc) {
    SkipMemoryOptions();
    // The fixed file info words: signature and struct version first. Indices 2-5 are the file and
    // product versions, 6-10 the flags mask, flags, OS, type and subtype. The date words 11 and 12
    // stay 0.
    uint32_t fixed[13] = {0xFEEF04BD, 0x00010000};
    uint16_t language = m_language;
    while (!IsBegin(Peek())) {
      if (CommonOption(&language)) continue;
      Token t = Next();
      if (t.IsWord("FILEVERSION")) fixed[2] = VersionPair(&fixed[3]);
      else if (t.IsWord("PRODUCTVERSION")) fixed[4] = VersionPair(&fixed[5]);
      else if (t.IsWord("FILEFLAGSMASK")) fixed[6] = U32();
      else if (t.IsWord("FILEFLAGS")) fixed[7] = U32();
      else if (t.IsWord("FILEOS")) fixed[8] = U32();
      else if (t.IsWord("FILETYPE")) fixed[9] = U32();
      else if (t.IsWord("FILESUBTYPE")) fixed[10] = U32();
      else Fail(t.loc, "unexpected " + Show(t) + " in the version header");
    }
    Next();
    ByteWriter w;
    // The returned position is passed to SetVersionValue and EndVersionNode; nodes begun between
    // Begin and End are written inside this one.
    size_t root = w.BeginVersionNode("VS_VERSION_INFO", bfres::kVersionBinary);
    uint8_t value[52];
    for (int i = 0; i < 13; ++i)
      for (int b = 0; b < 4; ++b) value[i * 4 + b] = static_cast<uint8_t>(fixed[i] >> (8 * b));
    w.SetVersionValue(root, value, sizeof value);
    VersionItems(w, 0);
    w.EndVersionNode(root);
    Add(Numbered(kRtVersion), name, language, std::move(w.Data()), loc);
  }

  void VersionItems(ByteWriter& w, int depth) {
    // The root's children are depth 0, so up to nine nested levels of BLOCK are accepted.
    if (depth > 8) Fail(Peek().loc, "version blocks nested too deeply");
    while (!AtEnd("the version block")) {
      Token kw = Next();
      if (kw.IsWord("BLOCK")) {
        size_t node = w.BeginVersionNode(Text("block name"), bfres::kVersionText);
        ExpectBegin("the block");
        VersionItems(w, depth + 1);
        w.EndVersionNode(node);
      } else if (kw.IsWord("VALUE")) {
        std::string key = Text("value name");
        // A string value is stored as text, and size + 1 includes the terminating NUL from c_str.
        if (TryComma() && Peek().kind == Token::String) {
          std::string text = Text("value");
          size_t node = w.BeginVersionNode(key, bfres::kVersionText);
          w.SetVersionValue(node, text.c_str(), text.size() + 1);
          w.EndVersionNode(node);
        } else {
          ByteWriter bin;
          // Only tokens that can begin a number are taken. VALUE "x" with nothing after it stores
          // an empty binary value.
          while (Peek().kind == Token::Number || Peek().IsPunct("(") || Peek().IsPunct("-") || Peek().IsPunct("~")) {
            ExprValue v = EvalExpr(*this);
            if (v.isLong) bin.U32(static_cast<uint32_t>(v.value));
            else bin.U16(static_cast<uint32_t>(v.value));
            if (!TryComma()) break;
          }
          size_t node = w.BeginVersionNode(key, bfres::kVersionBinary);
          w.SetVersionValue(node, bin.Data().data(), bin.Size());
          w.EndVersionNode(node);
        }
      } else {
        Fail(kw.loc, "expected BLOCK, VALUE or END, found " + Show(kw));
      }
    }
  }

  Lexer& m_lex;
  Script m_script;
  // The script-wide default set by a top-level LANGUAGE; it affects only the statements after that
  // line.
  uint16_t m_language = 0;
  // The last file read by FileData, used by BadFile messages.
  Loc m_fileLoc;
  std::string m_filePath;
};

}  // namespace

// Runs a fresh Parser over the lexer; errors propagate as RcError from Fail.
Script ParseScript(Lexer& lexer) { return Parser(lexer).Run(); }

}  // namespace bfrc
