// The reader of Base64 texts: "begin-base64" sections and MIME attachments.
#pragma once

#include "text/Base64Format.h"
#include "TextDecoderRun.h"

class CUnBase64 : public CTextReader<textfmt::CBase64Format> {
public:
  CUnBase64();
};
