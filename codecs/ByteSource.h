// Where a codec reads its input from, so that it opens no file of its own: readers hand it
// the archive positioned at the packed data, tests and fuzz targets hand it memory.
#pragma once

#include <cstddef>

class CByteSource {
public:
  virtual ~CByteSource() = default;
  // Bytes placed in pData, at most nBytes; fewer only at the end of the data or on a
  // read error.
  virtual size_t Read(void* pData, size_t nBytes) = 0;
};
