// RAR archives of stored entries made byte by byte for the tests, as the formats'
// technical notes lay them out. RAR 5: the signature, a main header, a file header
// per entry with its CRC-32 and its bytes, and the end header; RAR 4 (Make4): the
// same in the older blocks, each header closed by its CRC-16. Names go in as given,
// so that names no archiver writes reach the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Crc32.h"

namespace rartest {

struct Entry {
  std::string name;  // UTF-8, '/' between levels
  std::string data;
  bool bFolder = false;
  uint32_t nTime = 1700000000;  // Unix time
  bool bUnix = false;           // made on Unix: nAttributes is a Unix mode
  uint32_t nAttributes = 0;     // 0: 0x20 or 0x10 (Windows), 0100644 or 040755 (Unix)
  // A RAR 5 redirection record: 4 a hard link, 5 a file copy, 1 a Unix symbolic
  // link; the target is the name of the entry linked to.
  unsigned nLinkKind = 0;
  std::string linkTarget = {};
  int64_t nSize = -1;  // the unpacked size the header gives; -1: the data's
};

inline uint32_t AttributesOf(const Entry& e) {
  if (e.nAttributes) return e.nAttributes;
  if (e.bUnix) return e.bFolder ? 040755 : 0100644;
  return e.bFolder ? 0x10 : 0x20;
}

inline void PutVint(std::string& s, uint64_t v) {
  for (; v >= 0x80; v >>= 7) s += static_cast<char>(0x80 | (v & 0x7F));
  s += static_cast<char>(v);
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A header from its type onwards: the CRC-32 of its size and body comes first.
inline std::string Header(const std::string& body) {
  std::string sized;
  PutVint(sized, body.size());
  sized += body;
  std::string header;
  Put32(header, crc::Crc32(0, sized.data(), sized.size()));
  return header + sized;
}

inline std::string Make(const std::vector<Entry>& entries) {
  std::string rar("Rar!\x1A\x07\x01\x00", 8);
  rar += Header(std::string("\x01\x00\x00", 3));  // main: no flags, not a volume
  for (const Entry& e : entries) {
    std::string extra;
    if (e.nLinkKind) {
      std::string record;
      PutVint(record, 5);  // redirection
      PutVint(record, e.nLinkKind);
      PutVint(record, 0);
      PutVint(record, e.linkTarget.size());
      record += e.linkTarget;
      PutVint(extra, record.size());
      extra += record;
    }
    std::string h;
    PutVint(h, 2);                                 // file
    PutVint(h, 2 | (extra.empty() ? 0 : 1));       // a data area follows, and an extra area
    if (!extra.empty()) PutVint(h, extra.size());
    PutVint(h, e.data.size());
    PutVint(h, (e.bFolder ? 1 : 0) | 2 | 4);  // folder, time, CRC-32
    PutVint(h, e.nSize < 0 ? e.data.size() : static_cast<uint64_t>(e.nSize));
    PutVint(h, AttributesOf(e));
    Put32(h, e.nTime);
    Put32(h, crc::Crc32(0, e.data.data(), e.data.size()));
    PutVint(h, 0);  // stored, version 0
    PutVint(h, e.bUnix ? 1 : 0);
    PutVint(h, e.name.size());
    h += e.name;
    rar += Header(h + extra) + e.data;
  }
  return rar + Header(std::string("\x05\x00\x00", 3));  // the end: the last volume
}

inline void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

// A RAR 1.5-4.x block: its CRC-16 (the low half of the CRC-32 of what follows it),
// then type, flags, size and the rest of the header.
inline std::string Block4(uint8_t nType, uint16_t nFlags, const std::string& rest) {
  std::string body;
  body += static_cast<char>(nType);
  Put16(body, nFlags);
  Put16(body, static_cast<uint16_t>(2 + 5 + rest.size()));
  body += rest;
  std::string block;
  Put16(block, static_cast<uint16_t>(crc::Crc32(0, body.data(), body.size())));
  return block + body;
}

// RAR 2.x blocks (unpack version 20): each name is the header's name field as it
// stands (bytes of the code page, or with bUnicodeName the OEM name, a zero and the
// coded Unicode name); the time is the DOS date and time 2023-11-14 22:13:20.
inline std::string Make4(const std::vector<Entry>& entries, const std::vector<bool>& unicodeNames = {}) {
  std::string rar("Rar!\x1A\x07\x00", 7);
  rar += Block4(0x73, 0, std::string(6, '\0'));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const bool bUnicode = i < unicodeNames.size() && unicodeNames[i];
    std::string h;
    Put32(h, static_cast<uint32_t>(e.data.size()));
    Put32(h, static_cast<uint32_t>(e.nSize < 0 ? e.data.size() : static_cast<uint64_t>(e.nSize)));
    h += static_cast<char>(e.bUnix ? 3 : 2);  // made on Unix or Windows
    Put32(h, crc::Crc32(0, e.data.data(), e.data.size()));
    Put32(h, 0x576EB1AA);
    h += static_cast<char>(20);
    h += static_cast<char>(0x30);  // stored
    Put16(h, static_cast<uint16_t>(e.name.size()));
    Put32(h, AttributesOf(e));
    h += e.name;
    const uint16_t nFlags = 0x8000 | (bUnicode ? 0x200 : 0) | (e.bFolder ? 0xE0 : 0);
    rar += Block4(0x74, nFlags, h) + e.data;
  }
  return rar + Block4(0x7B, 0x4000, "");
}

}  // namespace rartest
