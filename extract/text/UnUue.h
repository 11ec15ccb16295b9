// The readers of uuencoded and xxencoded texts, twins that differ in their alphabet.
#pragma once

#include "TextDecoderRun.h"
#include "text/UueFormat.h"

class CUnUue : public CTextReader<textfmt::CUueFormat> {
public:
  CUnUue();
};

class CUnXxe : public CTextReader<textfmt::CXxeFormat> {
public:
  CUnXxe();
};
