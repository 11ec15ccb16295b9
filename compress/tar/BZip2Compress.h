// The BZ2 writer: each selected file compressed into a bzip2 file of its own.
#pragma once

#include "SingleFileCompress.h"

class CBZip2Compress : public CSingleFileCompress {
public:
  CBZip2Compress();
};
