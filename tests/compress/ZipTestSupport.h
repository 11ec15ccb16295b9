// Reading back what the ZIP writer made, independently of the program's reader:
// the end record, the central directory, each local header and its data,
// decrypted and inflated, with every CRC checked. Shared by the writer's tests
// and the peer checks.
#pragma once

#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "Crc32.h"
#include "LittleEndian.h"
#include "TestSupport.h"
#include "zip/ZipCompress.h"
#include "bftest/testing.h"
#include "resource.h"

namespace ziptest {

struct Entry {
  std::string rawName;  // the bytes in the archive
  std::string name;     // as UTF-8
  // The high byte is the host system and the low byte the version.
  uint16_t madeBy = 0;
  // Bit 0 marks encryption, bits 1-2 hold the deflate option, bit 3 a data descriptor and bit 11 a
  // UTF-8 name.
  uint16_t flag = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t packedSize = 0;
  uint32_t size = 0;
  uint32_t dosTime = 0;  // date << 16 | time
  uint32_t externalAttributes = 0;
  std::string data;      // decrypted and inflated
  std::string encryptionHeader;  // the 12 bytes as stored
  std::string centralExtra, localExtra;
  bool localMatches = false;     // the local header repeats the central one
  bool dataOk = false;           // inflated to `size` bytes with the CRC
};

struct Archive {
  bool ok = false;
  uint16_t entryCount = 0;
  std::vector<Entry> entries;
};

using bftest::Get16;
using bftest::Get32;

class Keys {
public:
  explicit Keys(const std::string& password) {
    for (unsigned char c : password) Update(c);
  }
  unsigned char Decrypt(unsigned char c) {
    // The keystream byte comes from the low 16 bits of k[2] with bit 1 forced on. Each key is then
    // updated with the plain byte, so the bytes have to be decrypted in order.
    const uint32_t t = (k[2] & 0xFFFF) | 2;
    const unsigned char plain = static_cast<unsigned char>(c ^ ((t * (t ^ 1)) >> 8));
    Update(plain);
    return plain;
  }

private:
  void Update(unsigned char c) {
    k[0] = crc::Crc32Step(k[0], c);
    k[1] = (k[1] + (k[0] & 0xFF)) * 134775813 + 1;
    k[2] = crc::Crc32Step(k[2], static_cast<unsigned char>(k[1] >> 24));
  }
  // The three keys start from these fixed values, and the constructor feeds in the password byte
  // by byte.
  uint32_t k[3] = {0x12345678, 0x23456789, 0x34567890};
};

inline bool Inflate(const std::string& packed, size_t size, std::string* out) {
  z_stream zs{};
  // A negative window size reads raw deflate, without a zlib header or trailer.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
  out->assign(size, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  zs.next_out = reinterpret_cast<Bytef*>(out->data());
  zs.avail_out = static_cast<uInt>(size);
  unsigned char spare;
  int rc = inflate(&zs, Z_FINISH);
  // When size is 0 the output buffer has no room, and inflate reports Z_BUF_ERROR before it
  // reaches the end block. One spare byte lets it finish, while total_out must still be 0.
  if (size == 0 && rc == Z_BUF_ERROR) {
    zs.next_out = &spare;
    zs.avail_out = 1;
    rc = inflate(&zs, Z_FINISH);
  }
  // The data must end the stream, give exactly `size` bytes, and leave no input unread.
  const bool done = rc == Z_STREAM_END && zs.total_out == size && zs.avail_in == 0;
  inflateEnd(&zs);
  return done;
}

inline Archive Read(const std::string& posixPath, const std::string& password = "") {
  Archive archive;
  const std::string s = bftest::ReadFileBytes(posixPath);
  // 22 bytes is an end record with no comment. Only such an archive is found, because only the
  // last 22 bytes are looked at.
  if (s.size() < 22) return archive;
  const size_t end = s.size() - 22;
  if (Get32(s, end) != 0x06054B50) return archive;
  archive.entryCount = static_cast<uint16_t>(Get16(s, end + 10));
  const uint32_t dirSize = Get32(s, end + 12), dirOffset = Get32(s, end + 16);
  // The central directory has to end right where the end record starts.
  if (uint64_t(dirOffset) + dirSize != end) return archive;
  size_t at = dirOffset;
  for (int i = 0; i < archive.entryCount; ++i) {
    if (Get32(s, at) != 0x02014B50) return archive;
    Entry e;
    e.madeBy = static_cast<uint16_t>(Get16(s, at + 4));
    e.flag = static_cast<uint16_t>(Get16(s, at + 8));
    e.method = static_cast<uint16_t>(Get16(s, at + 10));
    // The date word goes high and the time word low, to fit the layout of dosTime.
    e.dosTime = Get16(s, at + 14) << 16 | Get16(s, at + 12);
    e.crc = Get32(s, at + 16);
    e.packedSize = Get32(s, at + 20);
    e.size = Get32(s, at + 24);
    const uint32_t nameLength = Get16(s, at + 28), extra = Get16(s, at + 30), comment = Get16(s, at + 32);
    e.externalAttributes = Get32(s, at + 38);
    const uint32_t local = Get32(s, at + 42);
    e.rawName = s.substr(at + 46, nameLength);
    e.centralExtra = s.substr(at + 46 + nameLength, extra);
    e.name = bfwin::NameFromArchive(e.rawName, e.flag & 0x800);
    at += 46 + nameLength + extra + comment;

    e.localMatches = Get32(s, local) == 0x04034B50 && Get16(s, local + 6) == e.flag &&
                     Get16(s, local + 8) == e.method && Get16(s, local + 10) == (e.dosTime & 0xFFFF) &&
                     Get16(s, local + 12) == e.dosTime >> 16 && Get32(s, local + 14) == e.crc &&
                     Get32(s, local + 18) == e.packedSize && Get32(s, local + 22) == e.size &&
                     s.compare(local + 30, nameLength, e.rawName) == 0;
    e.localExtra = s.substr(local + 30 + nameLength, Get16(s, local + 28));
    // The data offset uses the local header's own name and extra lengths, which can differ from
    // the central ones.
    size_t data = local + 30 + Get16(s, local + 26) + Get16(s, local + 28);
    std::string packed = s.substr(data, e.packedSize);
    // The 12-byte header is decrypted with the data because it advances the keys. Its last byte
    // must equal the CRC's high byte. A wrong password gives an entry with dataOk false.
    if (e.flag & 1) {
      Keys keys(password);
      for (char& c : packed) c = static_cast<char>(keys.Decrypt(static_cast<unsigned char>(c)));
      e.encryptionHeader = s.substr(data, 12);
      if (packed.size() < 12 || uint8_t(packed[11]) != (e.crc >> 24)) {
        archive.entries.push_back(e);
        continue;
      }
      packed.erase(0, 12);
    }
    if (e.method == 0) {
      e.data = packed;
      e.dataOk = packed.size() == e.size;
    } else if (e.method == 8) {
      e.dataOk = Inflate(packed, e.size, &e.data);
    }
    // Any method other than 0 or 8 leaves dataOk false.
    e.dataOk = e.dataOk && crc::Crc32(0, e.data.data(), e.data.size()) == e.crc;
    archive.entries.push_back(e);
  }
  // ok holds only if walking the entries ended exactly at the end record.
  archive.ok = at == end;
  return archive;
}

// The password dialog answered with the text, as many times as it shows.
inline void AnswerPassword(bftest::Script& script, const char* password) {
  // The text is copied so that the handler still has it after the caller's pointer is gone.
  std::string text = password;
  script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [text](HWND dlg) {
    bftest::SetText(dlg, IDC_PASSWORD, text.c_str());
    bftest::Click(dlg, IDOK);
  });
}

}  // namespace ziptest
