#include "FormatSignatures.h"

#include <algorithm>
#include <cstring>

namespace signature {

namespace {

// Writers word the English line in more than one way ("... with BinHex 4.0)", and
// "...; you knew that already.)" from macutils): its start is what they share.
const char kEnglishIntro[] = "(This file must be converted";
const char kJapaneseIntro[] = "（このファイルは BinHex4.0 で変換される必要があります。）";
// The Japanese line as Windows tools wrote it, in code page 932.
const char kJapaneseIntroCp932[] =
    "\x81\x69\x82\xB1\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x20\x42\x69\x6E\x48\x65\x78\x34\x2E\x30\x20"
    "\x82\xC5\x95\xCF\x8A\xB7\x82\xB3\x82\xEA\x82\xE9\x95\x4B\x97\x76\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81"
    "\x42\x81\x6A";

const char* Find(const char* pFrom, const char* pEnd, const char* pszWhat) {
  const size_t n = strlen(pszWhat);
  const char* p = std::search(pFrom, pEnd, pszWhat, pszWhat + n);
  return p == pEnd ? nullptr : p;
}

const char* Earlier(const char* a, const char* b) { return !a ? b : !b ? a : (a < b ? a : b); }

}  // namespace

bool IsLzhHeaderStart(const unsigned char* p, size_t n) {
  if (n < 22 || p[2] != '-' || p[3] != 'l' || (p[4] != 'h' && p[4] != 'z') || p[6] != '-') return false;
  switch (p[20]) {
    case 0:
    case 1: {
      // A one-byte size, the byte sum of the header behind the first two bytes, and
      // a name that fits.
      const size_t nBase = p[0] + 2u;
      if (p[0] == 0 || p[21] + 24u > nBase) return false;
      if (n < nBase) return true;
      unsigned char nSum = 0;
      for (size_t i = 2; i < nBase; ++i) nSum = static_cast<unsigned char>(nSum + p[i]);
      return nSum == p[1];
    }
    case 2: return (p[0] | p[1] << 8) >= 26;
    case 3: return p[0] == 4 && p[1] == 0;  // the word size of its extended headers
  }
  return false;
}

bool IsZipLocalHeader(const unsigned char* p, size_t n) {
  if (n < 28 || p[0] != 'P' || p[1] != 'K' || p[2] != 3 || p[3] != 4) return false;
  const unsigned nVersion = p[4];
  const unsigned nFlags = p[6] | p[7] << 8;
  const unsigned nMethod = p[8] | p[9] << 8;
  const unsigned nNameLength = p[26] | p[27] << 8;
  if (nNameLength == 0) return false;
  // Android packages, jar tools and reproducible builds write a zero version and
  // date; what a real header cannot have is a stored entry of two sizes.
  const auto le32 = [p](size_t i) { return p[i] | p[i + 1] << 8 | p[i + 2] << 16 | static_cast<unsigned>(p[i + 3]) << 24; };
  if (nMethod == 0 && !(nFlags & 0x0009) && le32(18) != le32(22)) return false;
  // The reader's methods: Store, Shrink, Reduce 1-4, Implode, Deflate, Deflate64.
  const bool bKnownMethod = nMethod <= 9 && nMethod != 7;
  return bKnownMethod || nVersion <= kMaxZipVersion;
}

bool IsZipArchiveStart(const unsigned char* p, size_t n) {
  const auto le16 = [](const unsigned char* q) { return static_cast<size_t>(q[0] | q[1] << 8); };
  static const unsigned char zeros[16] = {};
  if (n >= 22 && memcmp(p, "PK\5\6", 4) == 0) {
    // The disks, counts, size and place of the directory are all 0.
    return memcmp(p + 4, zeros, sizeof(zeros)) == 0 && n <= 22 + le16(p + 20);
  }
  if (n >= 4 && (memcmp(p, "PK00", 4) == 0 || memcmp(p, "PK\7\x08", 4) == 0)) {
    p += 4;
    n -= 4;
  }
  // A filler is stored, empty and unnamed; its extra field is the room it fills.
  while (n >= 30 && memcmp(p, "PK\3\4", 4) == 0 && le16(p + 26) == 0 && le16(p + 8) == 0 &&
         memcmp(p + 14, zeros, 12) == 0) {
    const size_t nFiller = 30 + le16(p + 28);
    if (nFiller > n) return false;
    p += nFiller;
    n -= nFiller;
  }
  return IsZipLocalHeader(p, n);
}

const char* FindBinHexIntro(const char* pFrom, const char* pEnd) {
  return Earlier(Earlier(Find(pFrom, pEnd, kEnglishIntro), Find(pFrom, pEnd, kJapaneseIntro)),
                 Find(pFrom, pEnd, kJapaneseIntroCp932));
}

const char* BinHexDataStart(const char* pIntro, const char* pEnd) {
  const char* p = pIntro;
  while (p < pEnd && *p != '\r' && *p != '\n') ++p;
  while (p < pEnd && (*p == '\r' || *p == '\n' || *p == ' ' || *p == '\t')) ++p;
  return p < pEnd && *p == ':' ? p : nullptr;
}

bool HasBinHexData(const char* p, const char* pEnd) {
  while (const char* pIntro = FindBinHexIntro(p, pEnd)) {
    if (BinHexDataStart(pIntro, pEnd)) return true;
    p = pIntro + 1;
  }
  return false;
}

}  // namespace signature
