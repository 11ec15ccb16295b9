// Hand-made LZH archives for the reader's tests: stored entries under headers of level
// 0, 1 and 2, with the faults a test asks for; and a whole-archive run of the reader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "../codecs/LzhTestArchive.h"
#include "ReaderRun.h"
#include "TestSupport.h"
#include "lzh/UnLzh.h"

namespace lzhreader {

using lzhtest::PutLe;

struct Extended {
  unsigned char type;
  std::string data;
  int sizeDelta = 0;  // added to the size the chain gives for this header
};

struct Entry {
  int level = 2;
  std::string method = "-lh0-";
  std::string folder;  // levels 1 and 2: the folder header (0xFF between levels); level 0: put before the name
  std::string name;
  std::string data;
  std::string packed;  // "" and a stored method: the data itself
  unsigned attribute = 0x20;
  uint32_t time = 0;  // 0: a fixed time of the level's kind
  int crcDelta = 0;   // added to the data CRC
  int sumDelta = 0;   // added to the byte sum (levels 0, 1)
  int headerCrcDelta = 0;  // added to the stored header CRC (level 2)
  int packedDelta = 0;     // added to the packed size as written
  std::vector<Extended> extra;  // further extended headers at the end of the chain
  int padding = 0;              // level 2: bytes after the chain, counted in the header size
  bool headerCrc = true;        // level 2: the header CRC's extended header is written
  char os = 'U';                // levels 1 and 2: the system that made the entry
};

inline Entry Stored(int level, const std::string& name, const std::string& data) {
  Entry e;
  e.level = level;
  e.name = name;
  e.data = data;
  return e;
}

// One entry's header and packed data.
inline std::string MakeEntry(const Entry& e) {
  const std::string packed = e.packed.empty() ? e.data : e.packed;
  const uint16_t wCrc = static_cast<uint16_t>(lzhtest::Crc16(e.data) + e.crcDelta);
  std::vector<Extended> chain;
  if (e.level == 2 && e.headerCrc) chain.push_back({0x00, std::string(2, '\0')});
  if (e.level == 2) chain.push_back({0x01, e.name});
  if (e.level >= 1 && !e.folder.empty()) chain.push_back({0x02, e.folder});
  for (const Extended& x : e.extra) chain.push_back(x);
  std::string ext;
  for (size_t i = 0; i < chain.size(); ++i) {
    ext += static_cast<char>(chain[i].type);
    ext += chain[i].data;
    const uint32_t next = i + 1 < chain.size() ? static_cast<uint32_t>(chain[i + 1].data.size() + 3 + chain[i + 1].sizeDelta) : 0;
    PutLe(ext, next, 2);
  }
  const uint32_t first = chain.empty() ? 0 : static_cast<uint32_t>(chain[0].data.size() + 3 + chain[0].sizeDelta);
  const uint32_t nPacked = static_cast<uint32_t>(packed.size() + (e.level == 1 ? ext.size() : 0) + e.packedDelta);

  std::string h;
  PutLe(h, 0, 2);
  h += e.method;
  PutLe(h, nPacked, 4);
  PutLe(h, static_cast<uint32_t>(e.data.size()), 4);
  PutLe(h, e.time ? e.time : (e.level == 2 ? 1735732800u : 0x5A216000u), 4);
  h += static_cast<char>(e.attribute);
  h += static_cast<char>(e.level);
  if (e.level == 2) {
    PutLe(h, wCrc, 2);
    h += e.os;
    PutLe(h, first, 2);
    h += ext;
    h += std::string(e.padding, '\0');
    h[0] = static_cast<char>(h.size() & 0xFF);
    h[1] = static_cast<char>(h.size() >> 8);
    // The header CRC covers the whole header with its own field as 0, and sits at 3-4
    // after the base header's 26 bytes (the first extended header's data).
    if (e.headerCrc) {
      const uint16_t wHeaderCrc = static_cast<uint16_t>(lzhtest::Crc16(h) + e.headerCrcDelta);
      h[27] = static_cast<char>(wHeaderCrc & 0xFF);
      h[28] = static_cast<char>(wHeaderCrc >> 8);
    }
    return h + packed;
  }
  const std::string name = e.level == 0 ? e.folder + e.name : e.name;
  h += static_cast<char>(name.size());
  h += name;
  PutLe(h, wCrc, 2);
  if (e.level == 1) {
    h += e.os;
    PutLe(h, first, 2);
  }
  h[0] = static_cast<char>(h.size() - 2);
  unsigned sum = e.sumDelta;
  for (size_t i = 2; i < h.size(); i++) sum += static_cast<unsigned char>(h[i]);
  h[1] = static_cast<char>(sum);
  return h + ext + packed;
}

inline std::string MakeArchive(const std::vector<Entry>& entries, bool endMark = true) {
  std::string a;
  for (const Entry& e : entries) a += MakeEntry(e);
  if (endMark) a += '\0';
  return a;
}

// ExtractAll of folder/name into out as the dispatcher runs it, every archive into a
// folder of its name; the error log.
inline std::string ExtractAllInto(const std::string& folderPosix, const std::string& name,
                                  const std::string& outPosix, bool bOverwriteAll = false) {
  return readertest::ExtractAllInto<CUnLzh>(folderPosix, name, outPosix, true, bOverwriteAll);
}

}  // namespace lzhreader
