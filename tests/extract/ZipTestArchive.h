// Hand-made ZIP archives for the reader's tests: local headers with any field set as
// a test needs, stored or deflated data, traditional encryption, and a central
// directory so that peer tools accept the good ones.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Crc32.h"
#include "LittleEndian.h"

namespace ziptest {

struct Entry {
  std::string name;
  std::string data;
  uint16_t method = 8;
  std::string password;    // non-empty: traditional encryption
  bool lengthAtEnd = false;  // sizes and CRC in a data descriptor after the data
  bool zip64Descriptor = false;  // and, as ZIP64 streams them, local sizes of 0xFFFFFFFF and 64-bit ones after
  bool utf8Flag = false;
  uint16_t dosTime = 0x6000;  // 12:00:00
  uint16_t dosDate = 0x5921;  // 2024-09-01
  std::string extra;          // the extra field, in the local and the central header
  std::optional<std::string> centralExtra;  // the central header's, where it differs
  std::optional<uint32_t> unixMode;         // made on Unix, with this mode
  std::optional<std::string> centralName;   // the central header's name field, where it differs
  std::optional<uint16_t> madeBy;           // the central header's host and version, where not MS-DOS's
  std::optional<uint32_t> attributes;       // the central header's external attributes, where set
  // Header fields as written, when a test wants them wrong.
  std::optional<uint32_t> packedSize, size, crc;
  std::optional<uint16_t> methodField;
};

using bftest::Put16;
using bftest::Put32;

inline uint32_t Crc(const std::string& s) {
  return crc::Crc32(0, s.data(), s.size());
}

inline std::string Deflate(const std::string& in, int level = 6) {
  z_stream zs = {};
  deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, in.size()) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The traditional cipher, written out here from the published description so that
// the reader's own code is not used to make its test data.
class Cipher {
public:
  explicit Cipher(const std::string& password) {
    for (unsigned char c : password) Update(c);
  }
  char Encrypt(char plain) {
    const uint32_t t = (k[2] & 0xFFFF) | 2;
    const char out = static_cast<char>(plain ^ static_cast<char>((t * (t ^ 1)) >> 8));
    Update(static_cast<unsigned char>(plain));
    return out;
  }

private:
  void Update(unsigned char c) {
    k[0] = crc::Crc32Step(k[0], c);
    k[1] = (k[1] + (k[0] & 0xFF)) * 134775813u + 1;
    k[2] = crc::Crc32Step(k[2], static_cast<unsigned char>(k[1] >> 24));
  }
  uint32_t k[3] = {0x12345678, 0x23456789, 0x34567890};
};

// The archive's bytes; with centralDirectory a complete archive that other tools
// read, without it only the local entries. lead comes before the first entry, and
// the offsets count it (a marker, or fillers, that belong to the archive).
inline std::string MakeZip(const std::vector<Entry>& entries, bool centralDirectory = true,
                           const std::string& lead = "") {
  std::string out = lead, central;
  for (const Entry& e : entries) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    std::string packed = e.method == 8 ? Deflate(e.data) : e.data;
    const uint32_t crc = Crc(e.data);
    uint16_t flags = 0;
    if (e.lengthAtEnd) flags |= 0x0008;
    if (e.utf8Flag) flags |= 0x0800;
    if (!e.password.empty()) {
      flags |= 0x0001;
      Cipher cipher(e.password);
      std::string head;
      for (int i = 0; i < 11; ++i) head += static_cast<char>(0x5A + i * 7);
      head += static_cast<char>(e.lengthAtEnd ? (e.dosTime >> 8) : (crc >> 24));
      std::string enc;
      for (char c : head + packed) enc += cipher.Encrypt(c);
      packed = enc;
    }
    std::string header;
    Put16(header, 20);
    Put16(header, flags);
    Put16(header, e.methodField.value_or(e.method));
    Put16(header, e.dosTime);
    Put16(header, e.dosDate);
    const uint32_t packedSize = e.packedSize.value_or(static_cast<uint32_t>(packed.size()));
    const uint32_t size = e.size.value_or(static_cast<uint32_t>(e.data.size()));
    const uint32_t crcField = e.crc.value_or(crc);
    const uint32_t streamedSize = e.zip64Descriptor ? 0xFFFFFFFFu : 0;
    Put32(header, e.lengthAtEnd ? 0 : crcField);
    Put32(header, e.lengthAtEnd ? streamedSize : packedSize);
    Put32(header, e.lengthAtEnd ? streamedSize : size);
    Put16(header, static_cast<uint32_t>(e.name.size()));
    Put16(header, static_cast<uint32_t>(e.extra.size()));
    out += "PK\x03\x04" + header + e.name + e.extra + packed;
    if (e.lengthAtEnd) {
      out += "PK\x07\x08";
      Put32(out, crcField);
      for (const uint32_t field : {packedSize, size}) {
        Put32(out, field);
        if (e.zip64Descriptor) Put32(out, 0);
      }
    }
    std::string c = "PK\x01\x02";
    Put16(c, e.madeBy.value_or(e.unixMode ? 0x0314 : 20));
    Put16(c, 20);
    Put16(c, flags);
    Put16(c, e.methodField.value_or(e.method));
    Put16(c, e.dosTime);
    Put16(c, e.dosDate);
    Put32(c, crcField);
    Put32(c, packedSize);
    Put32(c, size);
    const std::string centralExtra = e.centralExtra.value_or(e.extra);
    const std::string centralName = e.centralName.value_or(e.name);
    Put16(c, static_cast<uint32_t>(centralName.size()));
    Put16(c, static_cast<uint32_t>(centralExtra.size()));
    Put16(c, 0);
    Put16(c, 0);
    Put16(c, 0);
    Put32(c, e.attributes.value_or(e.unixMode ? *e.unixMode << 16 : !e.name.empty() && e.name.back() == '/' ? 0x10 : 0));
    Put32(c, offset);
    central += c + centralName + centralExtra;
  }
  if (centralDirectory) {
    const uint32_t cdOffset = static_cast<uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, cdOffset);
    Put16(out, 0);
  }
  return out;
}

// An end record: the directory's record count, size and offset, and a comment.
inline std::string EndRecord(uint32_t count, size_t size, size_t offset, const std::string& comment = "") {
  std::string end = "PK\x05\x06";
  Put32(end, 0);
  Put16(end, count);
  Put16(end, count);
  Put32(end, static_cast<uint32_t>(size));
  Put32(end, static_cast<uint32_t>(offset));
  Put16(end, static_cast<uint32_t>(comment.size()));
  return end + comment;
}

// A local header without a name, stored, empty and left out of the directory, that
// fills extraBytes more bytes with its extra field, as Android's packaging tools
// fill room between entries.
inline std::string Filler(size_t extraBytes) {
  std::string filler = "PK\x03\x04";
  filler += std::string(22, '\0');  // version, flags, method, time, date, CRC, sizes
  Put16(filler, 0);
  Put16(filler, static_cast<uint32_t>(extraBytes));
  return filler + std::string(extraBytes, '\0');
}

// A whole archive of MakeZip's, with the archive comment it lacked.
inline std::string WithComment(std::string archive, const std::string& comment) {
  archive.resize(archive.size() - 2);
  Put16(archive, static_cast<uint32_t>(comment.size()));
  return archive + comment;
}

// An extra field's block: its id, its length and the bytes.
inline std::string ExtraBlock(uint16_t id, const std::string& bytes) {
  std::string block;
  Put16(block, id);
  Put16(block, static_cast<uint32_t>(bytes.size()));
  return block + bytes;
}

// Info-ZIP's Unicode Path block for a name field: version 1, the CRC of the name
// field's bytes, the name in UTF-8.
inline std::string UnicodePathBlock(const std::string& nameField, const std::string& utf8) {
  std::string body = "\x01";
  Put32(body, Crc(nameField));
  return ExtraBlock(0x7075, body + utf8);
}

inline Entry Stored(std::string name, std::string data) {
  Entry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.method = 0;
  return e;
}

inline Entry Deflated(std::string name, std::string data) {
  Entry e;
  e.name = std::move(name);
  e.data = std::move(data);
  return e;
}

// Compressible text of a given length.
inline std::string Text(size_t n, unsigned seed = 1) {
  std::string s;
  s.reserve(n);
  for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string((i * 7 + seed) % 1000) + " of the test text\n";
  s.resize(n);
  return s;
}

// Bytes that do not compress.
inline std::string Noise(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u + seed;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x);
  }
  return s;
}

}  // namespace ziptest
