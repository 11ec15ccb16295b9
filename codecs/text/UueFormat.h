// uuencoded and xxencoded texts: a "begin" line with mode and name, data lines that
// each start with the count of bytes they carry, a line of count 0, "end" and, from
// some writers (this program's among them), a line with the count of bytes. The two
// forms differ only in their alphabet.
//
// A file whose "begin" line was damaged is still known by its end: a line of count 0
// followed by "end". More such ends between two headers than the first of them owns
// is a file the walk could not find the header of, which it tells (kHeaderDamaged).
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

protected:
  void OnRewind() override;
  void OnNewView() override {
    m_beginCache.Reset();
    m_endCache.Reset();
  }

private:
  // The ends of encoded files (a line of count 0, then "end") in [pFrom, pTo).
  int EndsIn(const char* pFrom, const char* pTo);
  // Whether the header found at pHeader (the end of the text: none found) comes after
  // more ends than the files found so far own; the next search then starts there.
  bool PassesUnfoundFile(const char* pHeader);
  // Behind an "end" line at p, a line "<count> bytes": true with the count.
  bool ReadByteCountLine(const char* p, uint64_t* pnCount) const;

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

  // The searches for "begin" and "end" lines, which the walk counting the files and
  // the one decoding them would otherwise each run over the whole text.
  const char* FindBegin(const char* pFrom);
  const char* FindEnd(const char* pFrom);

  const signed char* m_pValues;  // the alphabet's value of each character, -1 outside it
  const uint16_t* m_pPairs;      // the same for pairs of characters
  // Where the ends still to be counted begin: the text's start, or the data of the last
  // file found, which owns one end.
  const char* m_pEndsFrom = nullptr;
  int m_nEndsOwned = 0;
  text::CSearchCache m_beginCache;
  text::CSearchCache m_endCache;
};

class CXxeFormat : public CUueFormat {
public:
  CXxeFormat() : CUueFormat(kXxe) {}
};

}  // namespace textfmt
