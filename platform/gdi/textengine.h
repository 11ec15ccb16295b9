// The text engine shared by the text calls: fonts (Pango descriptions and
// Windows metrics), cached layouts, measuring and drawing runs of text into
// a canvas. Every function needs a TextLock held: Pango is not thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "gdi_private.h"

namespace bfwin::gdi {

class TextLock {
public:
  TextLock();
  ~TextLock();
  TextLock(const TextLock&) = delete;
  TextLock& operator=(const TextLock&) = delete;
};

struct FontFace;

// The face of the DC's selected font.
FontFace* FaceOf(const DC* dc);
const TEXTMETRIC& FaceMetrics(const FontFace* face);
// Logical width of a run in pixels.
int TextWidth(FontFace* face, std::string_view s);
// xs[i] = pixel offset where byte i's character starts (bytes inside a
// character repeat their character's start); xs[s.size()] = the width.
void CharPositions(FontFace* face, std::string_view s, std::vector<int>& xs);
// Draws a run with its cell's top-left at (x, top) in target pixels, in
// `color`, through the canvas clip and `clip` (target pixels) when given.
void DrawRun(Canvas& cv, FontFace* face, std::string_view s, int x, int top, uint32_t color, const RECT* clip);

// Text as given, with invalid UTF-8 bytes replaced so that Pango accepts it.
std::string ValidUtf8(const char* s, size_t len);
// Bytes of the character at `at` (1 for a byte that starts none), and the
// characters of a run.
size_t CharLength(std::string_view s, size_t at);
size_t CharCount(std::string_view s);

}  // namespace bfwin::gdi
