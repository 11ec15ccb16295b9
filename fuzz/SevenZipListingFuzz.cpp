// The 7z program's listing as the 7z reader reads it, on arbitrary text: short
// lines, missing columns, separators without a header, summaries of any form,
// technical fields of any form; and its reading of an extraction's errors.
#include <cstddef>
#include <cstdint>

#include "sevenzip/SevenZipListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  SevenZipListing::Parse(text);
  SevenZipListing::SaysWrongPassword(text);
  return 0;
}
