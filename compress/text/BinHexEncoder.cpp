// The stream of a section (header, data fork, their CRCs) goes through the
// run-length stage into groups of three bytes, each written as four characters in
// lines of 64, the opening colon counted as the first character.
#include "BinHexEncoder.h"

#include <afxwin.h>

#include <cstdint>
#include <string>

#include "text/SixBitLines.h"
#include "TextEncodeRun.h"
#include "resource.h"

namespace {

const textenc::RunTexts kTexts = {
    ".hqx",
    IDS_BINHEX_WRITER_CAPTION_ALL,
    IDS_BINHEX_WRITER_CAPTION_EACH_FILE,
    IDS_BINHEX_WRITER_TOO_LARGE_ALL,
    IDS_BINHEX_WRITER_TOO_LARGE_EACH_FILE,
    IDS_BINHEX_WRITER_CREATE_FAILED_ALL,
    IDS_BINHEX_WRITER_CREATE_FAILED_EACH_FILE,
    IDS_TEXTENC_CANNOT_OPEN_ALL,
    IDS_TEXTENC_CANNOT_OPEN_EACH_FILE,
    IDS_BINHEX_WRITER_NAME_TOO_LONG,
};

const char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
const char kEnglishLine[] = "(This file must be converted with BinHex 4.0)\r\n";
const char kJapaneseLine[] = "（このファイルは BinHex4.0 で変換される必要があります。）\r\n";

const int kLineLength = 64;
const BYTE kMarker = 0x90;
const int kLongestRun = 255;
const size_t kLongestName = 255;

struct CrcTable {
  uint16_t entries[256];
  CrcTable() {
    for (int i = 0; i < 256; ++i) {
      uint16_t crc = static_cast<uint16_t>(i << 8);
      for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
      entries[i] = crc;
    }
  }
};
const CrcTable kCrcTable;

}  // namespace

// The pure part: a section's text from its name and bytes.
class CBinHexSection : public textenc::CSectionCodec {
public:
  short m_nSignature = 1;

  BOOL AcceptsName(const std::string& strNameBytes) const override { return strNameBytes.size() <= kLongestName; }

  void Begin(const std::string& strNameBytes, const CString&, ULONGLONG nSize, std::string& out) override {
    out += m_nSignature == 1 ? kEnglishLine : kJapaneseLine;
    m_nLast = -1;
    m_nCount = 0;
    m_packed.clear();
    // The colon counts as the first character of the first line.
    out += ':';
    m_chars.Restart(kLineLength, 1);

    std::string header;
    header += static_cast<char>(strNameBytes.size());
    header += strNameBytes;
    header += '\0';
    header += "TEXTmdos";
    header.append(2, '\0');
    const uint32_t nLength = static_cast<uint32_t>(nSize);
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>(nLength >> shift);
    header.append(4, '\0');
    m_nCrc = 0;
    Data(reinterpret_cast<const BYTE*>(header.data()), header.size());
    PutCrc();
    m_nCrc = 0;
    Flush(out);
  }

  void Encode(const BYTE* pData, size_t nLength, std::string& out) override {
    Data(pData, nLength);
    Flush(out);
  }

  void End(std::string& out) override {
    // The data fork's last run, once compressed, ends with the fork, as when
    // the run is read ahead from the file.
    if (IsCompressedRun(m_nLast, m_nCount)) EndRun();
    PutCrc();
    EndRun();
    Flush(out);
    // The group completed with zeros, then the empty resource fork's CRC and
    // a spare byte.
    static const BYTE kZeros[5] = {0, 0, 0, 0, 0};
    m_chars.Encode(kZeros, (3 - m_chars.Pending()) % 3 + 3, out);
    if (m_chars.Column() == kLineLength) out += "\r\n";
    out += ":\r\n";
  }

private:
  void Data(const BYTE* p, size_t n) {
    // A byte becomes at most two (a literal marker), and the run that was open
    // before gives at most four.
    const size_t nOld = m_packed.size();
    m_packed.resize(nOld + n * 2 + 4);
    char* o = &m_packed[nOld];
    uint16_t crc = m_nCrc;
    int nLast = m_nLast, nCount = m_nCount;
    for (size_t i = 0; i < n; ++i) {
      const BYTE b = p[i];
      crc = static_cast<uint16_t>(crc << 8 ^ kCrcTable.entries[(crc >> 8) ^ b]);
      if (b == nLast && nCount < kLongestRun) {
        ++nCount;
        continue;
      }
      o = PutRun(o, nLast, nCount);
      nLast = b;
      nCount = 1;
    }
    m_nCrc = crc;
    m_nLast = nLast;
    m_nCount = nCount;
    m_packed.resize(o - m_packed.data());
  }

  // The CRC goes through the run-length stage without entering the CRC.
  void PutCrc() {
    const uint16_t crc = m_nCrc;
    for (BYTE b : {static_cast<BYTE>(crc >> 8), static_cast<BYTE>(crc)}) {
      if (b == m_nLast && m_nCount < kLongestRun) {
        ++m_nCount;
        continue;
      }
      EndRun();
      m_nLast = b;
      m_nCount = 1;
    }
  }

  static bool IsCompressedRun(int nByte, int nCount) { return nCount >= (nByte == kMarker ? 3 : 4); }

  // The bytes of a run that has ended.
  static char* PutRun(char* o, int nByte, int nCount) {
    if (nByte < 0) return o;
    const char c = static_cast<char>(nByte);
    if (IsCompressedRun(nByte, nCount)) {
      *o++ = c;
      if (nByte == kMarker) *o++ = '\0';
      *o++ = static_cast<char>(kMarker);
      *o++ = static_cast<char>(nCount);
    } else {
      for (int i = 0; i < nCount; ++i) {
        *o++ = c;
        if (nByte == kMarker) *o++ = '\0';
      }
    }
    return o;
  }

  void EndRun() {
    const size_t nOld = m_packed.size();
    m_packed.resize(nOld + 8);
    m_packed.resize(PutRun(&m_packed[nOld], m_nLast, m_nCount) - m_packed.data());
    m_nLast = -1;
    m_nCount = 0;
  }

  void Flush(std::string& out) {
    m_chars.Encode(reinterpret_cast<const BYTE*>(m_packed.data()), m_packed.size(), out);
    m_packed.clear();
  }

  std::string m_packed;  // run-length output not yet written as characters
  int m_nLast = -1;
  int m_nCount = 0;
  uint16_t m_nCrc = 0;
  CSixBitLines m_chars{kLineLength, kAlphabet};
};

CBinHexEncoder::CBinHexEncoder() : m_pCodec(new CBinHexSection) {}

CBinHexEncoder::~CBinHexEncoder() {}

int CBinHexEncoder::CompressAll(const CompressRequest& request, CRunContext& context) {
  m_nSignature = request.options.text.nBinHexSign;
  m_pCodec->m_nSignature = m_nSignature;
  return textenc::EncodeAll(*m_pCodec, kTexts, request, context);
}

int CBinHexEncoder::CompressEachFile(const CompressRequest& request, CRunContext& context) {
  m_nSignature = request.options.text.nBinHexSign;
  m_pCodec->m_nSignature = m_nSignature;
  return textenc::EncodeEachFile(*m_pCodec, kTexts, request, context);
}
