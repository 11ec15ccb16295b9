// The BinHex 4.0 writer: each file as a section of its own under the introductory
// line, with an empty resource fork, type "TEXT" and creator "mdos" whatever it
// holds, into one output or one per file.
#pragma once

#include <afx.h>

#include <memory>

#include "ArchiveJob.h"

class CBinHexSection;

class CBinHexEncoder {
public:
  CBinHexEncoder();
  virtual ~CBinHexEncoder();

  int CompressAll(const CompressRequest& request, CRunContext& context);
  int CompressEachFile(const CompressRequest& request, CRunContext& context);


  short m_nSignature = 1;  // 1 the English introductory line, else the Japanese one

private:
  std::unique_ptr<CBinHexSection> m_pCodec;
};
