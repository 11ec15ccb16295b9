/*
 * Decodes local headers, sorts them into usable, foreign-method and NUL-named ones, and derives
 * entry names and their keys. NameFieldsOf gathers a header's name bytes, UTF-8 flag and Unicode
 * Path field into the name the reader takes. KeyOf reduces those fields to hashes keyed by a
 * secret drawn once per run, and NamesDisagree compares two such keys. ApplyZip64Extra widens
 * marked sizes, and EncryptionHeaderMatches checks a decrypted encryption header against the CRC
 * or time.
 */
#include "ZipFormat.h"

#include <cstring>
#include <random>
#include <string_view>

#include "Crc32.h"
#include "FormatSignatures.h"
#include "win/text.h"

namespace zipfmt {

namespace {

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) { return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16); }

}  // namespace

// Offsets count from the byte after the signature, so the name and extra lengths sit at 22 and 24
// of the 26 fixed bytes.
LocalHeader DecodeLocalFixed(const unsigned char* p) {
  LocalHeader h;
  h.nVersion = Le16(p);
  h.nFlags = Le16(p + 2);
  h.nMethod = Le16(p + 4);
  h.nDosTime = Le16(p + 6);
  h.nDosDate = Le16(p + 8);
  h.nCrc = Le32(p + 10);
  h.nPackedSize = Le32(p + 14);
  h.nSize = Le32(p + 18);
  h.nNameLength = Le16(p + 22);
  h.nExtraLength = Le16(p + 24);
  return h;
}

bool IsUsableHeader(const LocalHeader& header, const unsigned char* pName, size_t nNameBytes) {
  if (header.nMethod > kMethodDeflate64 || header.nMethod == 7) return false;
  return memchr(pName, 0, nNameBytes) == nullptr;
}

bool IsForeignMethodHeader(const LocalHeader& header, const unsigned char* pName, size_t nNameBytes) {
  if (header.nMethod <= kMethodDeflate64 && header.nMethod != 7) return false;
  // Only the low byte of nVersion is compared against the highest version known.
  if (nNameBytes == 0 || (header.nVersion & 0xFF) > signature::kMaxZipVersion) return false;
  return memchr(pName, 0, nNameBytes) == nullptr;
}

bool IsNulNamedHeader(const LocalHeader& header, const unsigned char* pName, size_t nNameBytes) {
  if (header.nMethod > kMethodDeflate64 || header.nMethod == 7 || (header.nVersion & 0xFF) > signature::kMaxZipVersion)
    return false;
  // The first name byte must not be NUL and the name must be longer than one byte, so a NUL-only
  // or NUL-led name is not counted here.
  return nNameBytes > 1 && pName[0] != 0 && memchr(pName, 0, nNameBytes) != NULL;
}

bool IsDecodable(const LocalHeader& header) {
  if (header.nFlags & kFlagStrongEncryption) return false;
  return header.nMethod <= kMethodImplode || header.nMethod == kMethodDeflate || header.nMethod == kMethodDeflate64;
}

void ApplyZip64Extra(LocalHeader& header, const unsigned char* pExtra, size_t nExtraBytes) {
  size_t i = 0;
  while (i + 4 <= nExtraBytes) {
    const uint16_t nId = Le16(pExtra + i);
    const size_t nLength = Le16(pExtra + i + 2);
    const unsigned char* p = pExtra + i + 4;
    // A field whose stated length runs past the extra field ends the search with both sizes
    // unchanged.
    if (i + 4 + nLength > nExtraBytes) return;
    if (nId == 0x0001) {
      size_t nAt = 0;
      auto take = [&](uint32_t& field) {
        // The ZIP64 field holds only the marked values, full size first, so nAt advances only past
        // marked ones. For example, with only nPackedSize marked, its value is read at offset 0.
        if (field != 0xFFFFFFFFu || nAt + 8 > nLength) return;
        const uint64_t nValue = Le32(p + nAt) | (static_cast<uint64_t>(Le32(p + nAt + 4)) << 32);
        // A 64-bit value of 0xFFFFFFFF or more leaves the field at 0xFFFFFFFF.
        if (nValue < 0xFFFFFFFFu) field = static_cast<uint32_t>(nValue);
        nAt += 8;
      };
      take(header.nSize);
      take(header.nPackedSize);
      return;
    }
    i += 4 + nLength;
  }
}

std::string EntryName(const LocalHeader& header, const unsigned char* pName, size_t nNameBytes) {
  return bfwin::NameFromArchive(std::string_view(reinterpret_cast<const char*>(pName), nNameBytes),
                                (header.nFlags & kFlagUtf8) != 0);
}

bool UnicodePathName(const unsigned char* pName, size_t nNameBytes, const unsigned char* pExtra, size_t nExtraBytes,
                     std::string* pUtf8) {
  constexpr uint16_t kUnicodePathId = 0x7075;
  constexpr size_t kFixedBytes = 5;  // the version and the name field's CRC
  for (size_t i = 0; i + 4 <= nExtraBytes;) {
    const uint16_t nId = Le16(pExtra + i);
    const size_t nLength = Le16(pExtra + i + 2);
    const unsigned char* p = pExtra + i + 4;
    // The check before this loop's body guarantees i + 4 <= nExtraBytes, so this subtraction
    // cannot wrap.
    if (nLength > nExtraBytes - i - 4) return false;
    // A field of a version this reader does not know is passed over.
    if (nId == kUnicodePathId && nLength > 0 && p[0] == 1) {
      // Byte 0 is the version and bytes 1 to 4 the CRC of the raw name field. A version-1 field
      // failing the CRC ends the search; later fields are not tried.
      if (nLength <= kFixedBytes || Le32(p + 1) != crc::Crc32(0, pName, nNameBytes)) return false;
      const std::string_view name(reinterpret_cast<const char*>(p + kFixedBytes), nLength - kFixedBytes);
      if (name.find('\0') != std::string_view::npos || !bfwin::IsValidUtf8(name)) return false;
      pUtf8->assign(name);
      return true;
    }
    i += 4 + nLength;
  }
  return false;
}

NameFields NameFieldsOf(uint16_t nFlags, const unsigned char* pName, size_t nNameBytes, const unsigned char* pExtra,
                        size_t nExtraBytes) {
  NameFields fields;
  fields.strBytes.assign(reinterpret_cast<const char*>(pName), nNameBytes);
  fields.bUtf8 = (nFlags & kFlagUtf8) != 0;
  LocalHeader header;
  header.nFlags = nFlags;
  fields.strName = EntryName(header, pName, nNameBytes);
  // This pass marks a version-1 field even when UnicodePathName then rejects it for its CRC or
  // UTF-8, so the key records the field's presence alone.
  for (size_t i = 0; i + 4 <= nExtraBytes;) {
    const size_t nLength = Le16(pExtra + i + 2);
    if (nLength > nExtraBytes - i - 4) break;
    // A field of a later version may say anything; it is as if it were not there.
    if (Le16(pExtra + i) == 0x7075 && nLength > 0 && pExtra[i + 4] == 1) fields.bUnicodePath = true;
    i += 4 + nLength;
  }
  std::string strUnicodeName;
  if (UnicodePathName(pName, nNameBytes, pExtra, nExtraBytes, &strUnicodeName)) fields.strName = strUnicodeName;
  return fields;
}

namespace {

uint64_t Mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0x7FB5D329728EA185ull;
  h ^= h >> 27;
  h *= 0x81DADEF4BC2DD44Dull;
  return h ^ (h >> 33);
}

uint64_t KeyedHash(std::string_view s, uint64_t nTag) {
  static const uint64_t nSecret = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  // The size is mixed into the seed because the last partial word is zero-padded; without it,
  // strings differing only by trailing NUL bytes would hash alike.
  uint64_t h = Mix(nSecret ^ nTag ^ (s.size() * 0x9E3779B97F4A7C15ull));
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    memcpy(&w, s.data() + i, 8);
    h = Mix(h ^ w) + nSecret;
  }
  uint64_t w = 0;
  // When the size is a multiple of 8 this copies nothing and w stays 0.
  memcpy(&w, s.data() + i, s.size() - i);
  return Mix(h ^ w ^ nSecret);
}

}  // namespace

NameKey KeyOf(const NameFields& fields) {
  NameKey key;
  // Tags 1 and 2 give the same bytes different hashes with and without the UTF-8 flag.
  key.nBytes = KeyedHash(fields.strBytes, fields.bUtf8 ? 1 : 2);
  key.nName = static_cast<uint32_t>(KeyedHash(fields.strName, 3));
  key.bUnicodePath = fields.bUnicodePath;
  return key;
}

bool NamesDisagree(const NameKey& a, const NameKey& b) {
  if (a.nName == b.nName) return false;
  // Differing final names count only if the raw bytes differ too, or both headers carry a Unicode
  // Path field. Same bytes with the field in one header alone is taken as agreement.
  return a.nBytes != b.nBytes || (a.bUnicodePath && b.bUnicodePath);
}

bool IsForeignEncryption(const LocalHeader& header) {
  return header.nMethod == kMethodAes || (header.nFlags & kFlagStrongEncryption);
}

const char* MethodName(uint16_t nMethod) {
  static const char* const names[] = {"Store",   "Shrink",  "Reduce1", "Reduce2", "Reduce3",
                                      "Reduce4", "Implode", "",        "Deflate", "Deflate64"};
  return nMethod < sizeof(names) / sizeof(names[0]) ? names[nMethod] : "";
}

bool EncryptionHeaderMatches(const unsigned char* pDecrypted, const LocalHeader& header) {
  // For example, a CRC of 0x1234ABCD gives a check value of 0x1234, so the last byte must be 0x12.
  const unsigned nCheck = (header.nFlags & kFlagLengthAtEnd) ? header.nDosTime : (header.nCrc >> 16);
  return pDecrypted[kEncryptionHeaderSize - 1] == ((nCheck >> 8) & 0xFF);
}

}  // namespace zipfmt
