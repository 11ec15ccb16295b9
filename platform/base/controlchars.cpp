/*
 * Finds and escapes the bytes 0x01 to 0x1F and 0x7F; NUL does not count as a control here.
 * EscapeControls writes each such byte as \x and two lower-case hex digits, and can leave line
 * ends as they are.
 */
#include "win/controlchars.h"

namespace bfwin {

namespace {

bool IsControl(unsigned char c) { return (c >= 0x01 && c < 0x20) || c == 0x7F; }

}  // namespace

bool HasControlCharacter(std::string_view text) {
  for (const char c : text)
    if (IsControl(static_cast<unsigned char>(c))) return true;
  return false;
}

std::string EscapeControls(std::string_view text, bool keepLineEnds) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A \r counts as a line end only when \n follows it, so a lone \r is always escaped.
    const bool bLineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if (!IsControl(c) || (keepLineEnds && bLineEnd)) {
      s.push_back(static_cast<char>(c));
      continue;
    }
    s += "\\x";
    s.push_back(kHex[c >> 4]);
    s.push_back(kHex[c & 15]);
  }
  return s;
}

}  // namespace bfwin
