// Cabinets made byte by byte for the tests: one folder of stored data blocks with the
// checksum each block carries, and a file record per entry holding its name as given,
// so that names no cabinet maker writes reach the reader. Read takes a cabinet of stored
// folders apart again, for the writer's tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LittleEndian.h"

namespace cabtest {

struct Entry {
  std::string name;  // as stored: '\\' between levels
  std::string data;
  uint16_t attributes = 0x20;
  uint16_t dosDate = 0x5921;  // 2024-09-01
  uint16_t dosTime = 0x6000;  // 12:00:00
};

using bftest::Get16;
using bftest::Get32;
using bftest::Put16;
using bftest::Put32;

// The data block's checksum: its little-endian words XORed, with the one to three
// bytes left over read highest first.
inline uint32_t Checksum(const std::string& bytes, uint32_t seed) {
  uint32_t sum = seed;
  size_t at = 0;
  for (; at + 4 <= bytes.size(); at += 4) sum ^= Get32(bytes, at);
  uint32_t tail = 0;
  for (; at < bytes.size(); ++at) tail = tail << 8 | uint8_t(bytes[at]);
  return sum ^ tail;
}

// A file record: the file is nSize bytes of the folder from where the one before ends.
struct File {
  std::string name;
  uint32_t nSize = 0;
  uint16_t attributes = 0x20;
  uint16_t dosDate = 0x5921;
  uint16_t dosTime = 0x6000;
};
// A data block: its bytes as the folder's compression left them, and how many bytes
// they stand for.
struct Block {
  std::string bytes;
  uint32_t nUncompressed = 0;
};

// A cabinet of one folder of compression type nType (0 stored, 3 | window bits << 8 LZX).
inline std::string Cabinet(const std::vector<File>& files, unsigned nType, const std::vector<Block>& blocks) {
  std::string records;
  uint32_t nOffset = 0;
  for (const File& f : files) {
    Put32(records, f.nSize);
    Put32(records, nOffset);
    Put16(records, 0);  // the one folder
    Put16(records, f.dosDate);
    Put16(records, f.dosTime);
    Put16(records, f.attributes);
    records += f.name + '\0';
    nOffset += f.nSize;
  }
  std::string data;
  for (const Block& b : blocks) {
    std::string sizes;
    Put16(sizes, uint32_t(b.bytes.size()));
    Put16(sizes, b.nUncompressed);
    Put32(data, Checksum(sizes, Checksum(b.bytes, 0)));
    data += sizes + b.bytes;
  }
  const uint32_t nFilesAt = 36 + 8, nDataAt = nFilesAt + uint32_t(records.size());
  std::string cab = "MSCF";
  Put32(cab, 0);
  Put32(cab, nDataAt + uint32_t(data.size()));
  Put32(cab, 0);
  Put32(cab, nFilesAt);
  Put32(cab, 0);
  cab += "\x03\x01";  // version 1.3
  Put16(cab, 1);
  Put16(cab, uint32_t(files.size()));
  Put16(cab, 0);       // no reserved areas, no other volumes
  Put16(cab, 0x4242);  // the set
  Put16(cab, 0);
  Put32(cab, nDataAt);
  Put16(cab, uint32_t(blocks.size()));
  Put16(cab, nType);
  return cab + records + data;
}

// A cabinet of the entries, stored.
inline std::string Make(const std::vector<Entry>& entries) {
  std::vector<File> files;
  std::string data;
  for (const Entry& e : entries) {
    files.push_back({e.name, uint32_t(e.data.size()), e.attributes, e.dosDate, e.dosTime});
    data += e.data;
  }
  std::vector<Block> blocks;
  for (size_t at = 0; at < data.size(); at += 32768) {
    const std::string bytes = data.substr(at, 32768);
    blocks.push_back({bytes, uint32_t(bytes.size())});
  }
  return Cabinet(files, 0, blocks);
}

// The files of a cabinet whose folders are all stored, by name; ok is false for any
// other cabinet, or one whose blocks or records do not hold together.
struct Archive {
  bool ok = false;
  std::map<std::string, std::string> files;
};

inline Archive Read(const std::string& cab) {
  Archive archive;
  if (cab.size() < 36 || cab.compare(0, 4, "MSCF") != 0 || Get16(cab, 30) != 0) return archive;
  const uint32_t nFolders = Get16(cab, 26), nFiles = Get16(cab, 28);
  std::vector<std::string> folders;
  for (uint32_t i = 0; i < nFolders; ++i) {
    const size_t at = 36 + 8 * i;
    if (at + 8 > cab.size() || Get16(cab, at + 6) != 0) return archive;
    std::string bytes;
    size_t block = Get32(cab, at);
    for (uint32_t n = Get16(cab, at + 4); n > 0; --n) {
      if (block + 8 > cab.size()) return archive;
      const size_t nSize = Get16(cab, block + 4);
      if (block + 8 + nSize > cab.size() || Get16(cab, block + 6) != nSize) return archive;
      const std::string data = cab.substr(block + 8, nSize);
      if (Checksum(cab.substr(block + 4, 4), Checksum(data, 0)) != Get32(cab, block)) return archive;
      bytes += data;
      block += 8 + nSize;
    }
    folders.push_back(bytes);
  }
  size_t at = Get32(cab, 16);
  for (uint32_t i = 0; i < nFiles; ++i) {
    const size_t end = cab.find('\0', at + 16);
    if (at + 16 > cab.size() || end == std::string::npos) return archive;
    const size_t nFolder = Get16(cab, at + 8), nSize = Get32(cab, at), nStart = Get32(cab, at + 4);
    if (nFolder >= folders.size() || nStart + nSize > folders[nFolder].size()) return archive;
    archive.files[cab.substr(at + 16, end - at - 16)] = folders[nFolder].substr(nStart, nSize);
    at = end + 1;
  }
  archive.ok = true;
  return archive;
}

}  // namespace cabtest
