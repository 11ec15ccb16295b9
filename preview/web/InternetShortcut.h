// The address an Internet shortcut (.url) points at.
#pragma once

#include <string>
#include <string_view>

namespace web {

// The text after "[InternetShortcut]\r\nURL=" up to the next "\r\n"; empty when
// the marker or the line's end is missing.
std::string InternetShortcutUrl(std::string_view fileBytes);

}  // namespace web
