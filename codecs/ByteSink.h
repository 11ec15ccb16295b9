// Where a codec writes what it decodes, so that it creates no file of its own: readers hand
// it the file being extracted, tests and fuzz targets memory.
#pragma once

#include <cstddef>

class CByteSink {
public:
  virtual ~CByteSink() = default;
  // The bytes taken from pData; fewer than nBytes (a failed write, a full buffer, a stop)
  // stops the codec.
  virtual size_t Write(const void* pData, size_t nBytes) = 0;
};
