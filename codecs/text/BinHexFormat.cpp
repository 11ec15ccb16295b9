/*
 * Finds BinHex texts and decodes the data fork of each. FindNext finds an introductory line with
 * data behind it and calls ReadHeader, which resets the bit and run state and reads the header
 * from the same byte stream that Decode then goes on with, so Decode belongs right after a
 * FindNext that gave kFound. ReadEncodedByte turns characters between two ':' into bytes, ReadByte
 * expands runs and ReadWord joins two bytes big-endian; each gives a negative value once the data
 * has ended.
 */
#include "BinHexFormat.h"

#include <array>

#include "FormatSignatures.h"
#include "win/text.h"

namespace textfmt {

namespace {

const char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
const int kRunMarker = 0x90;
const int kSkippedHeaderBytes = 11;  // version, type, creator, flags

const std::array<signed char, 256> kValues = [] {
  std::array<signed char, 256> values;
  values.fill(-1);
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return values;
}();

}  // namespace

// Brings the byte in at the top and shifts eight times, XORing in the constant whenever a set bit
// leaves the high end; callers start at zero and feed every byte in order.
uint16_t BinHexCrc(uint16_t nCrc, unsigned char c) {
  nCrc ^= static_cast<uint16_t>(c << 8);
  for (int i = 0; i < 8; ++i) nCrc = (nCrc & 0x8000) ? static_cast<uint16_t>((nCrc << 1) ^ 0x1021) : static_cast<uint16_t>(nCrc << 1);
  return nCrc;
}

FindResult CBinHexFormat::FindNext() {
  m_strName.clear();
  m_bNameHasNul = false;
  m_nDataForkLength = 0;
  // The classifier takes a text for BinHex by the same test: an introductory line
  // with data behind it. A line with none is passed over.
  for (;;) {
    const char* p = m_introCache.Get(
        m_pCursor, [this](const char* pFrom) { return signature::FindBinHexIntro(pFrom, m_pEnd); });
    if (!p) return kNoMore;
    if (const char* pData = signature::BinHexDataStart(p, m_pEnd)) {
      m_pCursor = pData;
      return ReadHeader();
    }
    m_pCursor = p + 1;
  }
}

int CBinHexFormat::ReadEncodedByte() {
  while (!m_bDataEnded) {
    if (m_pCursor >= m_pEnd) {
      m_bDataEnded = true;
      break;
    }
    const unsigned char c = static_cast<unsigned char>(*m_pCursor++);
    // The first ':' opens the data, all before it being passed over; the second ends it, and from
    // then on every call returns -1 without moving the cursor.
    if (c == ':') {
      if (m_bDataStarted) m_bDataEnded = true;
      m_bDataStarted = true;
      continue;
    }
    if (!m_bDataStarted) continue;
    const int nValue = kValues[c];
    if (nValue < 0) {  // line ends and blanks
      Passed(m_pCursor);
      continue;
    }
    m_nBits = (m_nBits << 6) | static_cast<uint32_t>(nValue);
    m_nBitCount += 6;
    // Each character adds six bits, so four characters give 24 bits and three bytes, with none
    // left over.
    if (m_nBitCount >= 8) {
      m_nBitCount -= 8;
      return static_cast<int>((m_nBits >> m_nBitCount) & 0xFF);
    }
  }
  return -1;
}

int CBinHexFormat::ReadByte() {
  for (;;) {
    if (m_nRepeat > 0) {
      --m_nRepeat;
      return m_nLastByte;
    }
    const int b = ReadEncodedByte();
    if (b != kRunMarker) {
      if (b >= 0) m_nLastByte = b;
      return b;
    }
    // A count of 0 is the marker byte itself; otherwise, e.g. 'A', marker, 4 gives 'A' once and
    // then three repeats through m_nRepeat.
    const int nCount = ReadEncodedByte();
    if (nCount < 0) return -1;
    if (nCount == 0) {  // the marker byte itself
      m_nLastByte = kRunMarker;
      return kRunMarker;
    }
    // The last byte stands nCount times in all; a run with nothing before it, or of
    // one, adds nothing.
    if (m_nLastByte >= 0) m_nRepeat = nCount - 1;
  }
}

long CBinHexFormat::ReadWord() {
  const int hi = ReadByte();
  const int lo = ReadByte();
  return hi < 0 || lo < 0 ? -1 : (static_cast<long>(hi) << 8) | lo;
}

FindResult CBinHexFormat::ReadHeader() {
  m_bDataStarted = m_bDataEnded = false;
  m_nLastByte = -1;
  m_nRepeat = 0;
  m_nBits = 0;
  m_nBitCount = 0;
  uint16_t nCrc = 0;
  auto next = [this, &nCrc]() {
    const int b = ReadByte();
    if (b >= 0) nCrc = BinHexCrc(nCrc, static_cast<unsigned char>(b));
    return b;
  };
  const int nNameLength = next();
  if (nNameLength < 0) return kHeaderTruncated;
  std::string strRaw;
  for (int i = 0; i < nNameLength; ++i) {
    const int b = next();
    if (b < 0) {
      m_strName = bfwin::NameFromArchive(strRaw, false);
      return kHeaderTruncated;
    }
    strRaw += static_cast<char>(b);
    if (b == 0) m_bNameHasNul = true;
  }
  m_strName = bfwin::NameFromArchive(strRaw, false);
  // After the 11 skipped bytes come two 4-byte big-endian fork lengths: indexes 11 to 14 fill
  // nForks[0], the data fork, and 15 to 18 nForks[1], which only feeds the CRC.
  uint32_t nForks[2] = {0, 0};
  for (int i = 0; i < kSkippedHeaderBytes + 8; ++i) {
    const int b = next();
    if (b < 0) return kHeaderTruncated;
    if (i >= kSkippedHeaderBytes) nForks[(i - kSkippedHeaderBytes) / 4] = (nForks[(i - kSkippedHeaderBytes) / 4] << 8) | b;
  }
  // Read with ReadWord rather than next, so the stored CRC is left out of the CRC it is compared
  // with.
  const long nStored = ReadWord();
  if (nStored < 0) return kHeaderTruncated;
  if (nStored != nCrc) return kHeaderCrcError;
  m_nDataForkLength = nForks[0];
  return kFound;
}

DataEnd CBinHexFormat::Decode(CByteSink& sink) {
  text::COutBuffer out(sink);
  uint16_t nCrc = 0;
  for (uint32_t i = 0; i < m_nDataForkLength; ++i) {
    const int b = ReadByte();
    if (b < 0) return out.Flush() ? kDataTruncated : kDataStopped;
    nCrc = BinHexCrc(nCrc, static_cast<unsigned char>(b));
    if (!out.Put(static_cast<unsigned char>(b))) return kDataStopped;
  }
  if (!out.Flush()) return kDataStopped;
  const long nStored = ReadWord();
  if (nStored < 0) return kDataTruncated;
  return nStored == nCrc ? kDataComplete : kDataCrcError;
}

uint64_t CBinHexFormat::DataSpan() {
  const char* p = m_pCursor;
  while (p < m_pEnd && *p != ':') ++p;
  return static_cast<uint64_t>(p - m_pCursor) + (p < m_pEnd ? 1 : 0);
}

}  // namespace textfmt
