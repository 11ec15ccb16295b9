// The reader of BinHex 4.0 texts: each section's data fork under its header's name.
#pragma once

#include "text/BinHexFormat.h"
#include "TextDecoderRun.h"

class CUnBinHex : public CTextReader<textfmt::CBinHexFormat> {
public:
  CUnBinHex();
};
