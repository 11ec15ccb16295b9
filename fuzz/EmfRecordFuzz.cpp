// Enhanced metafile records on arbitrary bytes: the input's first eight bytes
// choose the picture's bounds and the size of the object table, the rest are
// the records after a well-formed header, so that every run reaches the
// records. The loader must fail or give a picture of its bounds.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ximage.h"

namespace {

void Put32(std::vector<BYTE>* out, DWORD v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<BYTE>(v >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const DWORD right = (data[0] | (data[1] << 8)) % 1024, bottom = (data[2] | (data[3] << 8)) % 1024;
  const DWORD handles = data[4] | (data[5] << 8);
  std::vector<BYTE> emf;
  for (DWORD v : {1u, 88u, 0u, 0u, right, bottom, 0u, 0u, 2000u, 2000u, 0x464D4520u, 0x10000u, 0u, 0u, handles, 0u,
                  0u, 0u, 1024u, 768u, 320u, 240u})
    Put32(&emf, v);
  emf.insert(emf.end(), data + 8, data + size);
  CxImage image;
  if (!image.Decode(emf.data(), static_cast<DWORD>(emf.size()), CXIMAGE_FORMAT_WMF)) {
    if (image.IsValid() || image.GetLastError()[0] == '\0') abort();
    return 0;
  }
  if (image.GetWidth() != right + 1 || image.GetHeight() != bottom + 1) abort();
  DWORD sum = 0;
  for (DWORD v : image.Pixels()) sum += v;
  return sum == 0x12345678 ? 0 : 0;
}
