/*
 * Helpers that split file paths and copy text into fixed-size buffers.
 */
#include "mfcutil.h"

#include <algorithm>
#include <cstring>

namespace bfmfc {

CString NameOf(const CString& path) {
  // With no separator ReverseFind gives -1, so Mid(0) keeps the whole path.
  int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return path.Mid(cut + 1);
}

CString TitleOf(const CString& name) {
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

void CopyCut(LPTSTR dst, size_t size, LPCTSTR src) {
  if (!size) return;
  size_t n = std::strlen(src);
  if (n >= size) {
    // Steps back over UTF-8 continuation bytes so the cut never splits a character.
    n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace bfmfc
