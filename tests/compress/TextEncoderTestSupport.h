// What the text writers' suites share: a source and an output folder with settings
// pointing at them, runs of each writer over names, and decoders of our own for
// reading back what the writers made, independently of the program's readers.
// Shared by the writers' tests and the peer checks.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "WriterTestFixture.h"
#include "bftest/testing.h"
#include "text/Base64Encoder.h"
#include "text/BinHexEncoder.h"
#include "text/UueEncoder.h"

namespace texttest {

inline std::string Noise(size_t n, uint32_t x = 7) { return writertest::Noise(n, x); }

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Base64 text without line ends to bytes; false on a character outside the alphabet.
inline bool DecodeBase64(const std::string& text, std::string* out) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out->clear();
  uint32_t bits = 0;
  int n = 0;
  for (char c : text) {
    if (c == '=') break;
    const size_t v = kAlphabet.find(c);
    if (v == std::string::npos) return false;
    bits = bits << 6 | static_cast<uint32_t>(v);
    n += 6;
    if (n >= 8) {
      n -= 8;
      out->push_back(static_cast<char>(bits >> n));
    }
  }
  return true;
}

// The data lines of a uuencoded or xxencoded section (after its begin line, up to
// the length-0 line) to bytes; false when a line's length does not match its text.
inline bool DecodeUuLines(const std::vector<std::string>& lines, size_t first, const std::string& alphabet,
                          std::string* out, size_t* pEndLine) {
  out->clear();
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) return false;
    const size_t n = alphabet.find(line[0]);
    if (n == std::string::npos) return false;
    if (n == 0) {
      *pEndLine = i;
      return line.size() == 1;
    }
    if (line.size() != 1 + (n + 2) / 3 * 4) return false;
    std::string bytes;
    for (size_t g = 1; g < line.size(); g += 4) {
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) {
        const size_t d = alphabet.find(line[g + k]);
        if (d == std::string::npos) return false;
        v = v << 6 | static_cast<uint32_t>(d);
      }
      bytes += static_cast<char>(v >> 16);
      bytes += static_cast<char>(v >> 8);
      bytes += static_cast<char>(v);
    }
    out->append(bytes, 0, n);
  }
  return false;
}

const char kUueAlphabet[] = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
const char kXxeAlphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char kBinHexAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

inline uint16_t BinHexCrc(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char b : bytes) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
  }
  return crc;
}

// A BinHex section read back: the bytes between the colons before run-length
// decoding, and after it the header fields, the forks and whether the CRCs hold.
struct BinHexSection {
  bool ok = false;
  std::string packed;
  size_t dataPackedAt = 0;  // where the data fork's first byte is in `packed`
  std::string name, type, creator;
  std::string data;
  uint32_t resourceLength = 0;
  bool headerCrcOk = false, dataCrcOk = false, resourceCrcOk = false;
};

inline BinHexSection ReadBinHex(const std::string& text, size_t from = 0) {
  BinHexSection s;
  const size_t open = text.find(":", from);
  const size_t close = open == std::string::npos ? open : text.find(':', open + 1);
  if (close == std::string::npos) return s;
  uint32_t bits = 0;
  int n = 0;
  for (size_t i = open + 1; i < close; ++i) {
    if (text[i] == '\r' || text[i] == '\n') continue;
    const char* p = std::strchr(kBinHexAlphabet, text[i]);
    if (!p || !text[i]) return s;
    bits = bits << 6 | static_cast<uint32_t>(p - kBinHexAlphabet);
    n += 6;
    if (n >= 8) {
      n -= 8;
      s.packed.push_back(static_cast<char>(bits >> n));
    }
  }
  std::string plain;
  std::vector<size_t> origin;  // the packed position each plain byte comes from
  for (size_t i = 0; i < s.packed.size(); ++i) {
    const unsigned char b = s.packed[i];
    if (b != 0x90) {
      plain += static_cast<char>(b);
      origin.push_back(i);
      continue;
    }
    if (++i >= s.packed.size()) return s;
    const unsigned char count = s.packed[i];
    if (count == 0) {
      plain += '\x90';
      origin.push_back(i - 1);
    } else if (!plain.empty()) {
      plain.append(count - 1, plain.back());
      origin.resize(plain.size(), i - 1);
    }
  }
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(plain[at])) << 24 | uint32_t(uint8_t(plain[at + 1])) << 16 |
           uint32_t(uint8_t(plain[at + 2])) << 8 | uint8_t(plain[at + 3]);
  };
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(plain[at]) << 8 | uint8_t(plain[at + 1])); };
  if (plain.empty()) return s;
  const size_t nameLength = uint8_t(plain[0]);
  const size_t headerEnd = 1 + nameLength + 1 + 4 + 4 + 2 + 4 + 4;
  if (plain.size() < headerEnd + 2) return s;
  s.name = plain.substr(1, nameLength);
  s.type = plain.substr(2 + nameLength, 4);
  s.creator = plain.substr(6 + nameLength, 4);
  const uint32_t dataLength = u32(12 + nameLength);
  s.resourceLength = u32(16 + nameLength);
  s.headerCrcOk = u16(headerEnd) == BinHexCrc(plain.substr(0, headerEnd));
  const size_t dataAt = headerEnd + 2;
  if (plain.size() < dataAt + dataLength + 2 + s.resourceLength + 2) return s;
  s.data = plain.substr(dataAt, dataLength);
  s.dataPackedAt = origin[dataAt];
  s.dataCrcOk = u16(dataAt + dataLength) == BinHexCrc(s.data);
  s.resourceCrcOk = u16(dataAt + dataLength + 2 + s.resourceLength) == 0;
  s.ok = s.headerCrcOk && s.dataCrcOk && s.resourceCrcOk;
  return s;
}

class TextEncoderTest : public writertest::WriterTest {
protected:
  void SetUp() override {
    WriterTest::SetUp();
    m_settings.output.strName = "arc.txt";
    m_settings.m_bBase64Jis = 0;
    m_settings.m_nBase64LineLength = 76;
    m_settings.m_nBase64Header = 1;
    m_settings.m_nBase64Attribution = 644;
    m_settings.m_bUueSize = 1;
    m_settings.m_nUueAttribution = 644;
    m_settings.m_bXxeSize = 1;
    m_settings.m_nXxeAttribution = 644;
    m_settings.m_nBinHexSign = 1;
  }

  std::string Output(const std::string& name) { return bftest::ReadFileBytes(OutPath(name)); }
  bool OutputExists(const std::string& name) { return std::filesystem::exists(OutPath(name)); }

  // Each run starts with an empty output folder: an output already there would
  // ask the same-name question.
  void ClearOutput() {
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
  }

  template <class TEncoder>
  int All(std::vector<CString> names) {
    ClearOutput();
    TEncoder encoder;
    return Flags(encoder).CompressAll(&m_settings, names.data(), static_cast<int>(names.size()));
  }
  template <class TEncoder>
  int EachFile(std::vector<CString> names) {
    ClearOutput();
    TEncoder encoder;
    return Flags(encoder).CompressEachFile(&m_settings, names.data(), static_cast<int>(names.size()));
  }
};

}  // namespace texttest
