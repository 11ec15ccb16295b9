// The stream of a section (header, data fork, their CRCs) goes through the
// run-length stage into groups of three bytes, each written as four characters in
// lines of 64, the opening colon counted as the first character.
#include "BinHexEncoder.h"

#include <afxwin.h>

#include <cstdint>
#include <string>

#include "AppSettings.h"
#include "TextEncodeRun.h"

namespace {

const textenc::RunTexts kTexts = {
    ".hqx",
    "[BinHex形式 ｴﾝｺｰﾄﾞ] ",
    "[BinHex形式 ﾌｧｲﾙ単位ｴﾝｺｰﾄﾞ]",
    "現バージョンでは2GB以上のBinHex形式ファイルの作成をサポートしていません。",
    "現バージョンでは2GB以上ののBinHex形式ファイルの作成をサポートしていません。\r\n処理を飛ばします。",
    "BinHexファイルの作成に失敗しました。\r\n処理を中断します。",
    "BinHexファイル作成に失敗しました。\r\n処理を飛ばします。",
    "ファイルを開けません。\r\n処理を中断します。",
    "ファイルを開けません。\r\n処理を飛ばします。",
    "256文字以上のファイル名は扱えません。\r\n処理を飛ばします。",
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
    m_nGroup = 0;
    m_packed.clear();
    out += ':';
    m_nColumn = 1;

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
    if (IsCompressedRun()) EndRun();
    PutCrc();
    EndRun();
    Flush(out);
    // The group completed with zeros, then the empty resource fork's CRC and
    // a spare byte.
    static const BYTE kZeros[5] = {0, 0, 0, 0, 0};
    m_packed.assign(reinterpret_cast<const char*>(kZeros), (3 - m_nGroup) % 3 + 3);
    Flush(out);
    if (m_nColumn == kLineLength) out += "\r\n";
    out += ":\r\n";
  }

private:
  bool IsCompressedRun() const { return m_nCount >= (m_nLast == kMarker ? 3 : 4); }

  void Data(const BYTE* p, size_t n) {
    uint16_t crc = m_nCrc;
    for (size_t i = 0; i < n; ++i) {
      const BYTE b = p[i];
      crc = static_cast<uint16_t>(crc << 8 ^ kCrcTable.entries[(crc >> 8) ^ b]);
      if (b == m_nLast && m_nCount < kLongestRun) {
        ++m_nCount;
        continue;
      }
      EndRun();
      m_nLast = b;
      m_nCount = 1;
    }
    m_nCrc = crc;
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

  void EndRun() {
    if (m_nLast < 0) return;
    const char c = static_cast<char>(m_nLast);
    if (IsCompressedRun()) {
      m_packed += c;
      if (m_nLast == kMarker) m_packed += '\0';
      m_packed += static_cast<char>(kMarker);
      m_packed += static_cast<char>(m_nCount);
    } else {
      for (int i = 0; i < m_nCount; ++i) {
        m_packed += c;
        if (m_nLast == kMarker) m_packed += '\0';
      }
    }
    m_nLast = -1;
    m_nCount = 0;
  }

  char* PutChar(char* p, int nValue) {
    if (m_nColumn == kLineLength) {
      *p++ = '\r';
      *p++ = '\n';
      m_nColumn = 0;
    }
    *p++ = kAlphabet[nValue];
    ++m_nColumn;
    return p;
  }

  // The whole groups of the run-length output go out as characters; up to two
  // bytes wait for the next.
  void Flush(std::string& out) {
    const size_t nOld = out.size();
    const size_t nChars = (m_packed.size() / 3 + 1) * 4;
    out.resize(nOld + nChars + 2 * (nChars / kLineLength + 2));
    char* p = &out[nOld];
    for (unsigned char b : m_packed) {
      m_group[m_nGroup++] = b;
      if (m_nGroup < 3) continue;
      m_nGroup = 0;
      p = PutChar(p, m_group[0] >> 2);
      p = PutChar(p, (m_group[0] & 3) << 4 | m_group[1] >> 4);
      p = PutChar(p, (m_group[1] & 15) << 2 | m_group[2] >> 6);
      p = PutChar(p, m_group[2] & 63);
    }
    m_packed.clear();
    out.resize(p - out.data());
  }

  std::string m_packed;  // run-length output not yet written as characters
  int m_nLast = -1;
  int m_nCount = 0;
  uint16_t m_nCrc = 0;
  BYTE m_group[3] = {0, 0, 0};
  int m_nGroup = 0;
  int m_nColumn = 0;
};

CBinHexEncoder::CBinHexEncoder() : m_pCodec(new CBinHexSection) {}

CBinHexEncoder::~CBinHexEncoder() {}

int CBinHexEncoder::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings) return -1;
  m_nSignature = pSettings->m_nBinHexSign;
  m_pCodec->m_nSignature = m_nSignature;
  return textenc::EncodeAll(*m_pCodec, kTexts, pSettings, pNames, nCount);
}

int CBinHexEncoder::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings) return -1;
  m_nSignature = pSettings->m_nBinHexSign;
  m_pCodec->m_nSignature = m_nSignature;
  return textenc::EncodeEachFile(*m_pCodec, kTexts, pSettings, pNames, nCount, m_pOverwriteAll, m_pSkipAll);
}
