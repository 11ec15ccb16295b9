#include "InternetShortcut.h"

#include <windows.h>

namespace web {

namespace {

constexpr std::string_view kMarker = "[InternetShortcut]\r\nURL=";

// Where the marker starts. A shortcut written on a Japanese machine may hold
// CP932 text before it, whose second bytes can be '[': such text is walked
// by character so that a '[' inside a character never starts the marker.
size_t FindMarker(std::string_view text) {
  if (bfwin::IsValidUtf8(text)) return text.find(kMarker);
  for (size_t i = 0; i < text.size(); i += bfwin::Cp932CharLen(text.data() + i, text.size() - i))
    if (text.compare(i, kMarker.size(), kMarker) == 0) return i;
  return std::string_view::npos;
}

}  // namespace

std::string InternetShortcutUrl(std::string_view text) {
  const size_t at = FindMarker(text);
  if (at == std::string_view::npos) return std::string();
  const size_t from = at + kMarker.size();
  // CR and LF are below every second byte of CP932: a byte search is safe here.
  const size_t end = text.find("\r\n", from);
  if (end == std::string_view::npos) return std::string();
  return std::string(text.substr(from, end - from));
}

}  // namespace web
