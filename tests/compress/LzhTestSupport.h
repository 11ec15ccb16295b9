// Reading back what the LZH writer made, independently of the program's reader: every
// header of levels 0, 1 and 2 field by field with its checksum or header CRC, the
// extended headers, and each entry's data decoded with its CRC-16 checked. Shared by
// the writer's tests and the peer checks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../codecs/LzhTestArchive.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "lha/LzhMethod.h"

namespace lzhwtest {

struct Entry {
  int level = -1;
  std::string method;
  std::string rawName;  // the bytes of the path, '/' separating
  std::string name;     // as UTF-8
  uint32_t packedSize = 0;
  uint32_t size = 0;
  uint32_t time = 0;     // DOS date << 16 | time (levels 0, 1) or Unix time (level 2)
  int attribute = 0;     // the byte of the fixed header
  int folderAttribute = -1;  // of the extended attribute header
  int codePage = -1;         // of the code-page extended header
  uint16_t crc = 0;
  char os = 0;
  size_t headerSize = 0;     // all the header's bytes, extended headers included
  std::vector<int> extendedTypes;
  bool hasHeaderCrc = false;
  bool headerOk = false;     // checksum and header CRC right, sizes within the file
  std::string data;
  bool dataOk = false;       // decoded to `size` bytes with the CRC
};

struct Archive {
  bool ok = false;  // every header read, and one 0 byte after the last entry ends the file
  std::vector<Entry> entries;
};

inline uint32_t Get(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | (at + i < s.size() ? uint8_t(s[at + i]) : 0);
  return v;
}

// Walks the extended headers from `at` with the first size `next`; false when one runs
// past the end.
inline bool ReadExtended(const std::string& s, size_t at, uint32_t next, size_t end, Entry& e, std::string* folder,
                         size_t* crcAt, size_t* after) {
  while (next) {
    if (next < 3 || at + next > end) return false;
    const int type = uint8_t(s[at]);
    e.extendedTypes.push_back(type);
    const std::string body = s.substr(at + 1, next - 3);
    if (type == 0x00) {
      e.hasHeaderCrc = true;
      *crcAt = at + 1;
    } else if (type == 0x01) {
      e.rawName = body;
    } else if (type == 0x02) {
      *folder = body;
    } else if (type == 0x40 && body.size() == 2) {
      e.folderAttribute = int(Get(body, 0, 2));
    } else if (type == 0x46 && body.size() == 4) {
      e.codePage = int(Get(body, 0, 4));
    }
    at += next;
    next = Get(s, at - 2, 2);
  }
  *after = at;
  return true;
}

inline bool Decode(Entry& e, const std::string& packed) {
  if (e.method == "-lhd-") return packed.empty() && e.size == 0;
  const int method = GetLzhMethodIndex(e.method.c_str());
  if (method == LZH_METHOD_NONE) return false;
  const lzhtest::DecodeOutcome d = lzhtest::DecodeStream(method, packed, int(e.size));
  e.data = d.output;
  return d.nResult == LHA_DECODE_OK && d.output.size() == e.size && lzhtest::Crc16(d.output) == e.crc;
}

inline Archive ReadBytes(const std::string& s) {
  Archive archive;
  size_t off = 0;
  while (off < s.size() && s[off] != 0) {
    if (off + 22 > s.size()) return archive;
    Entry e;
    e.level = uint8_t(s[off + 20]);
    e.method = s.substr(off + 2, 5);
    e.packedSize = Get(s, off + 7, 4);
    e.size = Get(s, off + 11, 4);
    e.time = Get(s, off + 15, 4);
    e.attribute = uint8_t(s[off + 19]);
    std::string folder;
    size_t crcAt = 0, dataAt = 0;
    bool sumOk = true;
    if (e.level == 0 || e.level == 1) {
      const size_t fieldSize = uint8_t(s[off]);
      if (off + 2 + fieldSize > s.size()) return archive;
      unsigned sum = 0;
      for (size_t i = 0; i < fieldSize; ++i) sum += uint8_t(s[off + 2 + i]);
      sumOk = uint8_t(s[off + 1]) == uint8_t(sum);
      const size_t nameLength = uint8_t(s[off + 21]);
      e.rawName = s.substr(off + 22, nameLength);
      e.crc = uint16_t(Get(s, off + 22 + nameLength, 2));
      dataAt = off + 2 + fieldSize;
      if (e.level == 1) {
        e.os = s[off + 24 + nameLength];
        std::string fileName = e.rawName;
        e.rawName.clear();
        if (!ReadExtended(s, dataAt, Get(s, dataAt - 2, 2), s.size(), e, &folder, &crcAt, &dataAt)) return archive;
        if (e.rawName.empty()) e.rawName = fileName;
        e.packedSize -= uint32_t(dataAt - (off + 2 + fieldSize));
      } else {
        for (char& c : e.rawName)
          if (c == '\\') c = '/';
      }
    } else if (e.level == 2) {
      const size_t total = Get(s, off, 2);
      if (off + total > s.size()) return archive;
      e.crc = uint16_t(Get(s, off + 21, 2));
      e.os = s[off + 23];
      size_t after = 0;
      if (!ReadExtended(s, off + 26, Get(s, off + 24, 2), off + total, e, &folder, &crcAt, &after)) return archive;
      dataAt = off + total;
    } else {
      return archive;
    }
    e.headerSize = dataAt - off;
    bool crcOk = true;
    if (crcAt) {
      std::string header = s.substr(off, e.headerSize);
      header[crcAt - off] = header[crcAt - off + 1] = 0;
      crcOk = lzhtest::Crc16(header) == Get(s, crcAt, 2);
    }
    for (char& c : folder)
      if (c == '\xFF') c = '/';
    e.rawName = folder + e.rawName;
    e.name = bfwin::NameFromArchive(e.rawName, false);
    if (dataAt + e.packedSize > s.size()) return archive;
    e.headerOk = sumOk && crcOk;
    e.dataOk = Decode(e, s.substr(dataAt, e.packedSize));
    archive.entries.push_back(e);
    off = dataAt + e.packedSize;
  }
  archive.ok = off + 1 == s.size() && s[off] == 0;
  return archive;
}

inline Archive Read(const std::string& posixPath) { return ReadBytes(bftest::ReadFileBytes(posixPath)); }

}  // namespace lzhwtest
