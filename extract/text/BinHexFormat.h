// BinHex 4.0 texts: after the introductory line, data between two colons in a
// 64-character alphabet, run-length coded with the marker 0x90; a header with the
// file name and the fork lengths, the data fork and the resource fork, each closed by
// a CRC. The data fork is the file; the resource fork is dropped.
#pragma once

#include "TextFormat.h"

namespace textfmt {

class CBinHexFormat : public CTextFormat {
public:
  FindResult FindNext() override;
  DataEnd Decode(CByteSink& sink) override;
  uint64_t DecodedSize() override { return m_nDataForkLength; }
  uint64_t DataSpan() override;

private:
  void OnRewind() override { m_introCache.Reset(); }
  FindResult ReadHeader();
  int ReadEncodedByte();
  int ReadByte();
  // Two bytes, most significant first, or -1 when the data ends.
  long ReadWord();

  uint32_t m_nDataForkLength = 0;
  bool m_bDataStarted = false;
  bool m_bDataEnded = false;
  int m_nLastByte = -1;
  int m_nRepeat = 0;
  uint32_t m_nBits = 0;
  int m_nBitCount = 0;
  uint16_t m_nCrc = 0;
  text::CSearchCache m_introCache;
};

// The BinHex 4.0 CRC (equal to CRC-16/XMODEM) of one more byte.
uint16_t BinHexCrc(uint16_t nCrc, unsigned char c);

}  // namespace textfmt
