// Control characters in text that comes from outside (names in archives): found, and
// shown escaped where they would otherwise move a terminal.
#pragma once

#include <string>
#include <string_view>

namespace bfwin {

// Whether text holds a control character (0x01-0x1F or 0x7F): no Windows name does.
bool HasControlCharacter(std::string_view text);
// text with each control character written as \xHH, so that it is seen as it is and
// moves no terminal; with keepLineEnds the line ends ("\r\n", "\n") stay.
std::string EscapeControls(std::string_view text, bool keepLineEnds);

}  // namespace bfwin
