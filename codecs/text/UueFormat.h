// uuencoded and xxencoded texts: a "begin" line with mode and name, data lines that
// each start with the count of bytes they carry, a line of count 0 and "end". The
// two forms differ only in their alphabet.
#pragma once

#include "TextFormat.h"

namespace textfmt {

class CUueFormat : public CTextFormat {
public:
  enum Alphabet { kUue, kXxe };
  explicit CUueFormat(Alphabet alphabet = kUue);

  FindResult FindNext() override;
  DataEnd Decode(CByteSink& sink) override;
  uint64_t DecodedSize() override;
  uint64_t DataSpan() override;

  // The value of a character, or -1 outside the alphabet.
  int Value(unsigned char c) const;

private:
  // Walks the data lines from the cursor, decoding them into pOut when it is given;
  // ppEnd gets where the walk stopped.
  DataEnd WalkLines(text::COutBuffer* pOut, uint64_t* pSize, const char** ppEnd);

  enum LineResult { kLineDone, kLineOther, kLineStopped };
  // Decodes a data line of the usual form at p, ending before pEnd, and moves p
  // behind it; kLineOther, with p left alone, for any other line, which the careful
  // walk takes.
  LineResult DecodeWholeLine(text::COutBuffer& out, const char*& p, const char* pEnd);
  // Decodes the data lines of the usual form from p on, reading ahead of the view,
  // and moves p behind them.
  LineResult DecodeUsualLines(text::COutBuffer& out, const char*& p);

  const signed char* m_pValues;  // the alphabet's value of each character, -1 outside it
};

class CXxeFormat : public CUueFormat {
public:
  CXxeFormat() : CUueFormat(kXxe) {}
};

}  // namespace textfmt
