// MFC code calls GetSafeHwnd, GetSafeHdc and GetSafeHandle through pointers
// that may be NULL (GetDlgItem(id)->GetSafeHwnd()) and expects NULL back.
// The compiler may assume `this` is never null and drop the test, so the
// pointer is passed through an empty asm statement that hides where it came from.
#pragma once

namespace bfmfc {

template <class T>
inline const T* OpaqueThis(const T* p) {
  asm("" : "+r"(p));
  return p;
}

}  // namespace bfmfc
