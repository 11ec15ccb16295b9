// Small encoders for the text decoders' tests, and a walk that decodes every file a
// text holds into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/BinHexFormat.h"
#include "text/TextFormat.h"

namespace texttest {

// Collects everything written into bytes and always reports the full length as written, so a
// decoder under test never meets a short write.
class CStringSink : public CByteSink {
public:
  size_t Write(const void* pData, size_t nLength) override {
    bytes.append(static_cast<const char*>(pData), nLength);
    return nLength;
  }
  std::string bytes;
};

// One found file: listedSize is what DecodedSize gave before decoding, and end is what Decode
// returned.
struct DecodedFile {
  std::string name;
  std::string bytes;
  textfmt::DataEnd end;
  uint64_t listedSize;
};

struct Walk {
  std::vector<DecodedFile> files;
  // The FindNext result that stopped the walk; it stays kNoMore unless a header search ended some
  // other way.
  textfmt::FindResult last = textfmt::kNoMore;
  std::string lastName;  // the name a failed header got as far as
};

// Calls FindNext until it returns anything but kFound, decoding each found file in turn; the
// stopping result and the Name at that moment go into last and lastName.
template <class TFormat>
Walk DecodeAll(const std::string& text) {
  TFormat format;
  format.SetView(text.data(), text.data() + text.size());
  Walk walk;
  for (;;) {
    const textfmt::FindResult found = format.FindNext();
    if (found != textfmt::kFound) {
      walk.last = found;
      walk.lastName = format.Name();
      return walk;
    }
    DecodedFile file;
    file.name = format.Name();
    // Name and size are read before Decode runs, so they describe the header just found.
    file.listedSize = format.DecodedSize();
    // A fresh sink for each file keeps one file's bytes out of the next.
    CStringSink sink;
    file.end = format.Decode(sink);
    file.bytes = sink.bytes;
    walk.files.push_back(file);
  }
}

// Plain Base64 with '=' padding and no line breaks. Example: "ab" skips the loop, takes the
// two-byte branch, v = 0x616200, giving indexes 24, 22, 8, so "YWI=".
inline std::string Base64Of(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  // One leftover byte yields two characters and "==", two leftover bytes yield three and "="; an
  // empty input or a multiple of three adds nothing.
  if (i + 1 == bytes.size()) {
    const uint32_t v = uint8_t(bytes[i]) << 16;
    out += std::string{kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63]} + "==";
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out += std::string{kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63]} + "=";
  }
  return out;
}

// Lines of at most 76 characters, each ending in eol.
inline std::string Wrapped(const std::string& text, const std::string& eol = "\r\n", size_t width = 76) {
  std::string out;
  // The last line may be shorter than width; an empty text gives an empty result.
  for (size_t i = 0; i < text.size(); i += width) out += text.substr(i, width) + eol;
  return out;
}

// uuencoded (or xxencoded) data lines of 45 bytes, with the closing line of count 0.
inline std::string UueLines(const std::string& data, bool xxe = false, const std::string& eol = "\n") {
  static const char kXxe[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // UUE writes 0 as a backquote rather than a space and any other value as v + 32, so a count of
  // 45 becomes 'M'; XXE takes the value's place in kXxe.
  auto ch = [xxe](int v) { return xxe ? kXxe[v] : static_cast<char>(v == 0 ? '`' : v + 32); };
  std::string out;
  for (size_t i = 0; i < data.size(); i += 45) {
    const std::string line = data.substr(i, 45);
    // The count character holds the bytes actually on the line, while the last group is filled out
    // with zero bytes: 10 bytes give groups at 0, 3, 6 and 9, so 16 characters after the count.
    out += ch(static_cast<int>(line.size()));
    for (size_t k = 0; k < line.size(); k += 3) {
      const uint32_t v = (uint8_t(line[k]) << 16) | (k + 1 < line.size() ? uint8_t(line[k + 1]) << 8 : 0) |
                         (k + 2 < line.size() ? uint8_t(line[k + 2]) : 0);
      for (int s = 18; s >= 0; s -= 6) out += ch((v >> s) & 63);
    }
    out += eol;
  }
  // The closing line is just the count 0, a backquote in UUE or '+' in XXE.
  return out + ch(0) + eol;
}

inline std::string UueText(const std::string& name, const std::string& data, bool xxe = false,
                           const std::string& eol = "\n") {
  // The mode is always 644.
  return "begin 644 " + name + eol + UueLines(data, xxe, eol) + "end" + eol;
}

// A BinHex 4.0 section: the decoded stream (header, data fork, resource fork, each
// with its CRC), 0x90 written as 0x90 0x00, in the alphabet between two colons.
struct BinHexParts {
  std::string name;
  std::string data;
  std::string rsrc;
  bool badHeaderCrc = false;
  bool badDataCrc = false;
};

inline std::string BinHexStream(const BinHexParts& p) {
  auto crcOf = [](const std::string& bytes) {
    uint16_t crc = 0;
    // The CRC starts at 0 and runs over every byte through textfmt::BinHexCrc.
    for (char c : bytes) crc = textfmt::BinHexCrc(crc, static_cast<unsigned char>(c));
    return crc;
  };
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto withCrc = [&](const std::string& bytes, bool bad) {
    // XOR with 0x5555 changes both CRC bytes, so a section asked to be bad never carries its true
    // CRC; the resource fork's CRC is always good.
    const uint16_t crc = static_cast<uint16_t>(crcOf(bytes) ^ (bad ? 0x5555 : 0));
    return bytes + std::string{char(crc >> 8), char(crc)};
  };
  // The name's length goes in a single byte, so names must be shorter than 256 bytes; both fork
  // lengths are written big-endian.
  std::string header = std::string(1, char(p.name.size())) + p.name + '\0' + "TEXTMACA" + std::string(2, '\0') +
                       be32(static_cast<uint32_t>(p.data.size())) + be32(static_cast<uint32_t>(p.rsrc.size()));
  return withCrc(header, p.badHeaderCrc) + withCrc(p.data, p.badDataCrc) + withCrc(p.rsrc, false);
}

// 0x90 marks a run in BinHex, so a literal 0x90 is followed by a zero count: 41 90 42 becomes 41
// 90 00 42.
inline std::string BinHexEscaped(const std::string& stream) {
  std::string out;
  for (char c : stream) {
    out += c;
    if (static_cast<unsigned char>(c) == 0x90) out += '\0';
  }
  return out;
}

inline std::string BinHexChars(const std::string& bytes) {
  static const char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
  std::string chars;
  uint32_t bits = 0;
  int count = 0;
  for (char c : bytes) {
    // Only the low count bits are pending at any time, at most 13, so older bits shifted out of
    // the 32-bit value are never needed.
    bits = (bits << 8) | uint8_t(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      chars += kAlphabet[(bits >> count) & 63];
    }
  }
  // Leftover bits are padded with zeros on the right: a single 0xFF gives index 63, then the two
  // remaining 1 bits become 110000, index 48.
  if (count > 0) chars += kAlphabet[(bits << (6 - count)) & 63];
  std::string out = ":";
  // Lines of 63 characters are joined with CR LF and the last line gets none, so the closing colon
  // follows it directly.
  for (size_t i = 0; i < chars.size(); i += 63) out += chars.substr(i, 63) + (i + 63 < chars.size() ? "\r\n" : "");
  return out + ":\r\n";
}

inline const char* EnglishIntro() { return "(This file must be converted with BinHex 4.0)\r\n\r\n"; }

inline std::string BinHexText(const BinHexParts& p, const std::string& intro = EnglishIntro()) {
  // The stream is escaped before it is turned into characters, so the CRCs cover the unescaped
  // bytes.
  return intro + BinHexChars(BinHexEscaped(BinHexStream(p)));
}

}  // namespace texttest
