// Reading back what the TAR family and the GZ and BZ2 writers made,
// independently of the program's readers: gzip and bzip2 streams unpacked whole,
// then the TAR blocks walked with their GNU long-name records and checksums.
// Shared by the writers' tests and the peer checks.
#pragma once

#include <bzlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WriterTestFixture.h"

namespace tartest {

struct Entry {
  std::string rawName;  // the bytes of the name (from its long-name record when it has one)
  std::string header;   // the 512 bytes of its own header
  char type = 0;
  uint64_t size = 0;
  uint64_t mtime = 0;
  std::string mode;     // the mode field up to its NUL
  std::string data;
  bool checksumOk = false;
  bool longName = false;
  std::string longHeader;  // the long-name record's header
  std::string records;     // the types of the records before the header, in order
  std::string pax;         // the pax records' data
  std::string paxHeader;
};

struct Archive {
  bool ok = false;       // blocks whole, two zero blocks at the end, nothing after them
  std::vector<Entry> entries;
};

// The octal number of a field; blanks are skipped, anything else ends it.
inline uint64_t Octal(const std::string& field) {
  uint64_t n = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (c < '0' || c > '7') break;
    n = n * 8 + uint64_t(c - '0');
  }
  return n;
}

inline bool ChecksumOk(const std::string& block) {
  uint32_t sum = 8 * ' ';
  for (int i = 0; i < 512; ++i)
    if (i < 148 || i >= 156) sum += uint8_t(block[i]);
  return Octal(block.substr(148, 8)) == sum;
}

inline Archive ParseTar(const std::string& s) {
  Archive archive;
  if (s.size() % 512 != 0) return archive;
  std::string pendingName, pendingHeader, pendingRecords, pendingPax, pendingPaxHeader;
  bool pending = false;
  size_t at = 0;
  while (at + 512 <= s.size()) {
    const std::string block = s.substr(at, 512);
    at += 512;
    if (block == std::string(512, '\0')) {
      archive.ok = at + 512 == s.size() && s.compare(at, 512, std::string(512, '\0')) == 0;
      return archive;
    }
    Entry e;
    e.header = block;
    e.type = block[156];
    e.size = Octal(block.substr(124, 12));
    e.mtime = Octal(block.substr(136, 12));
    e.mode = std::string(block.c_str() + 100, strnlen(block.c_str() + 100, 8));
    e.checksumOk = ChecksumOk(block);
    const size_t blocks = (e.size + 511) / 512;
    if (at + blocks * 512 > s.size()) return archive;
    e.data = s.substr(at, e.size);
    at += blocks * 512;
    if (e.type == 'L') {
      pendingName = std::string(e.data.c_str());
      pendingHeader = block;
      pending = true;
      pendingRecords += 'L';
      continue;
    }
    if (e.type == 'x') {
      pendingPax = e.data;
      pendingPaxHeader = block;
      pendingRecords += 'x';
      continue;
    }
    e.rawName = pending ? pendingName : std::string(block.c_str(), strnlen(block.c_str(), 100));
    e.longName = pending;
    e.longHeader = pendingHeader;
    e.records = pendingRecords;
    e.pax = pendingPax;
    e.paxHeader = pendingPaxHeader;
    pending = false;
    pendingRecords.clear();
    pendingPax.clear();
    pendingPaxHeader.clear();
    archive.entries.push_back(e);
  }
  return archive;
}

// Every gzip member one after the other, as gzip -d gives them.
inline bool Gunzip(const std::string& packed, std::string* out) {
  out->clear();
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  std::vector<char> buffer(1 << 16);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
    zs.avail_out = static_cast<uInt>(buffer.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    out->append(buffer.data(), buffer.size() - zs.avail_out);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
  }
  const bool done = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  return done;
}

inline bool Bunzip(const std::string& packed, std::string* out) {
  out->clear();
  bz_stream bz{};
  if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) return false;
  bz.next_in = const_cast<char*>(packed.data());
  bz.avail_in = static_cast<unsigned>(packed.size());
  std::vector<char> buffer(1 << 16);
  int rc = BZ_OK;
  while (rc == BZ_OK) {
    bz.next_out = buffer.data();
    bz.avail_out = static_cast<unsigned>(buffer.size());
    rc = BZ2_bzDecompress(&bz);
    out->append(buffer.data(), buffer.size() - bz.avail_out);
  }
  const bool done = rc == BZ_STREAM_END && bz.avail_in == 0;
  BZ2_bzDecompressEnd(&bz);
  return done;
}

// The archive at a POSIX path, unpacked by its extension first.
inline Archive Read(const std::string& posixPath) {
  const std::string bytes = bftest::ReadFileBytes(posixPath);
  std::string tar;
  const auto endsWith = [&](const std::string& ext) {
    return posixPath.size() >= ext.size() && posixPath.compare(posixPath.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (endsWith(".gz")) {
    if (!Gunzip(bytes, &tar)) return Archive();
  } else if (endsWith(".bz2")) {
    if (!Bunzip(bytes, &tar)) return Archive();
  } else {
    tar = bytes;
  }
  return ParseTar(tar);
}

// Text that compresses, and bytes that do not.
inline std::string Text(size_t n, unsigned seed) {
  std::string s;
  while (s.size() < n) s += "line " + std::to_string(s.size() * seed % 9973) + " of a compressible text\n";
  s.resize(n);
  return s;
}

using writertest::Noise;

using writertest::WithFileSizeLimit;

inline uint32_t Le32(const std::string& s, size_t at) {
  return uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

}  // namespace tartest
