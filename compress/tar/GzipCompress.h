// The GZ writer: each selected file compressed into a gzip file of its own.
#pragma once

#include "SingleFileCompress.h"

class CGzipCompress : public CSingleFileCompress {
public:
  CGzipCompress();
};
