// The uuencode and xxencode writers: twins that differ only in their alphabet, their
// settings and their texts. Each file becomes a begin line, lines of up to 45 bytes
// (a length character and 60 characters), a line of length 0, "end" and, when set,
// the byte count.
#pragma once

#include <afx.h>

#include <memory>

#include "ArchiveJob.h"

class CUuSection;
namespace textenc {
struct RunTexts;
}

class CUuEncoderBase {
public:
  virtual ~CUuEncoderBase();

  int CompressAll(const CompressRequest& request, CRunContext& context);
  int CompressEachFile(const CompressRequest& request, CRunContext& context);


  int m_bWriteSize = 1;
  short m_nFileMode = 644;

protected:
  // The alphabet starts with value 0, which is also the pad character.
  CUuEncoderBase(const char* lpszAlphabet, const textenc::RunTexts& texts, short TextEncodeOptions::*pModeField,
                 BOOL TextEncodeOptions::*pSizeField);

private:
  void LoadOptions(const TextEncodeOptions& options);

  std::unique_ptr<CUuSection> m_pCodec;
  const textenc::RunTexts& m_texts;
  short TextEncodeOptions::*m_pModeField;
  BOOL TextEncodeOptions::*m_pSizeField;
};

class CUueEncoder : public CUuEncoderBase {
public:
  CUueEncoder();
};

class CXxeEncoder : public CUuEncoderBase {
public:
  CXxeEncoder();
};
