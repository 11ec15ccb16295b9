// UTF-16 to UTF-8 for RAR 3's coded names. A lone surrogate becomes U+FFFD, so a
// damaged name still gives valid UTF-8.
#pragma once

#include <string>

namespace rar {

std::string Utf16ToUtf8(const std::u16string& s);

}  // namespace rar
