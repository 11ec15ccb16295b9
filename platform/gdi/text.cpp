// Fonts and text through Pango and Cairo.
#include "gdi_private.h"

namespace bfwin::gdi {
Font::~Font() {}
}  // namespace bfwin::gdi
