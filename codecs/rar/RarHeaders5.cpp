/*
 * Parses RAR 5 headers already held in memory. Header5TotalSize tells from the first bytes how
 * long a header is. ParseBlock5 checks its CRC-32 and splits it into the type's own fields,
 * starting at nFieldsPos, and the extra area, running from nExtraPos to the end. The per-type
 * parsers read only from those offsets, so ParseBlock5 must first have returned true on the same
 * bytes. Their field readers stop at nExtraPos, so an overrunning field throws kDamagedHeader
 * instead of reading extra records.
 */
#include "RarHeaders5.h"

#include "Crc32.h"

#include "RarCrypto.h"
#include "RarHeaderReader.h"

namespace rar {

namespace {

enum : uint64_t {
  kFile5Directory = 0x0001,
  kFile5UnixTime = 0x0002,
  kFile5Crc = 0x0004,
  kFile5UnknownSize = 0x0008,
};

// Type codes of the records in a file or service header's extra area; codes not listed reach the
// default case and are skipped.
enum : uint64_t {
  kExtra5Crypt = 1,
  kExtra5Hash = 2,
  kExtra5Time = 3,
  kExtra5Version = 4,
  kExtra5Redirection = 5,
  kExtra5Owner = 6,
};

// Reads the version, the flags, the log2 of the PBKDF2 rounds and the 16-byte salt, then a 16-byte
// IV only when bHasIv, then the 12-byte check value when flag 1 is set.
void ParseCryptFields(CHeaderReader& r, Crypt5& c, bool bHasIv) {
  c.bPresent = true;
  uint64_t nVersion = r.Vint();
  uint64_t nFlags = r.Vint();
  c.nLog2Count = r.U8();
  memcpy(c.salt, r.Bytes(16), 16);
  if (bHasIv) memcpy(c.iv, r.Bytes(16), 16);
  c.bHasCheck = (nFlags & 1) != 0;
  if (c.bHasCheck) memcpy(c.check, r.Bytes(12), 12);
  c.bUseMac = (nFlags & 2) != 0;
  // A version other than 0, or more than 2^24 rounds, marks the record unsupported after it has
  // been read in full.
  c.bSupported = nVersion == 0 && c.nLog2Count <= kRar5MaxKdfLog2;
}

// Flag bit 0 picks 32-bit Unix seconds over 64-bit Windows times, and bits 1 to 3 say which of the
// modification, creation and access times follow. Nanoseconds fold in as 100 ns units, so
// 123456789 ns adds 1234567.
void ParseTimes(CHeaderReader& r, Entry& e) {
  uint64_t nFlags = r.Vint();
  bool bUnix = (nFlags & 1) != 0;
  FileTime* times[3] = {&e.mtime, &e.ctime, &e.atime};
  bool bHave[3] = {(nFlags & 2) != 0, (nFlags & 4) != 0, (nFlags & 8) != 0};
  for (int i = 0; i < 3; ++i) {
    if (!bHave[i]) continue;
    times[i]->bPresent = true;
    times[i]->nValue = bUnix ? UnixTimeToFileTime(r.U32()) : r.U64();
  }
  // Unix times may carry nanoseconds, after all the seconds.
  if (bUnix && (nFlags & 0x10))
    for (int i = 0; i < 3; ++i)
      if (bHave[i]) times[i]->nValue += (r.U32() % 1000000000) / 100;
}

std::string Utf8Field(CHeaderReader& r, uint64_t nLength) {
  const uint8_t* p = r.Bytes(nLength);
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(nLength));
}

}  // namespace

// Gives 4 CRC bytes plus the size vint plus the size it names, or 0 when nAvail ends inside the
// vint and more must be read. For example, the bytes 0x85 0x01 after the CRC give 5 | 1<<7 = 133;
// i ends at 6, so the result is 139.
size_t Header5TotalSize(const uint8_t* p, size_t nAvail) {
  uint64_t nSize = 0;
  size_t i = 4;
  for (int shift = 0;; shift += 7) {
    if (i >= nAvail) return 0;
    if (shift > 21) FailHeader();  // more than three bytes exceeds the header limit
    uint8_t b = p[i++];
    nSize |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  if (nSize == 0 || nSize > kMaxHeader5Size) FailHeader();
  return i + static_cast<size_t>(nSize);
}

// A CRC mismatch returns false for the walker to judge; a field past nSize still throws. nSize is
// the total that Header5TotalSize gave.
bool ParseBlock5(const uint8_t* p, size_t nSize, Block5& b) {
  uint32_t nStored = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  if (crc::Crc32(0, p + 4, nSize - 4) != nStored) return false;
  CHeaderReader r(p, nSize);
  r.Skip(4);
  r.Vint();
  b.nSize = nSize;
  b.nType = r.Vint();
  b.nFlags = r.Vint();
  uint64_t nExtraSize = (b.nFlags & kHead5HasExtra) ? r.Vint() : 0;
  b.nDataSize = (b.nFlags & kHead5HasData) ? r.Vint() : 0;
  b.nFieldsPos = r.Pos();
  // The extra area is the header's tail, so it must fit in what follows the common fields;
  // nExtraPos then also ends the type's own fields.
  if (nExtraSize > r.Left()) FailHeader();
  b.nExtraPos = nSize - static_cast<size_t>(nExtraSize);
  return true;
}

void ParseMain5(const uint8_t* p, const Block5& b, ArchiveInfo& info) {
  CHeaderReader r(p, b.nExtraPos);
  r.Seek(b.nFieldsPos);
  uint64_t nFlags = r.Vint();
  info.nFormat = 5;
  info.bVolume = (nFlags & 0x0001) != 0;
  info.nVolumeNumber = (nFlags & 0x0002) ? static_cast<unsigned>(r.Vint()) : 0;
  info.bFirstVolume = info.bVolume && info.nVolumeNumber == 0;
  info.bSolid = (nFlags & 0x0004) != 0;
  info.bRecovery = (nFlags & 0x0008) != 0;
  info.bLocked = (nFlags & 0x0010) != 0;
  info.bNewNaming = true;
}

void ParseCrypt5(const uint8_t* p, const Block5& b, Crypt5& crypt) {
  CHeaderReader r(p, b.nExtraPos);
  r.Seek(b.nFieldsPos);
  ParseCryptFields(r, crypt, false);
}

void ParseFile5(const uint8_t* p, const Block5& b, Entry& e, Crypt5& crypt) {
  CHeaderReader r(p, b.nExtraPos);
  r.Seek(b.nFieldsPos);
  uint64_t nFileFlags = r.Vint();
  e.nUnpSize = r.Vint();
  e.bUnpSizeKnown = !(nFileFlags & kFile5UnknownSize);
  e.nAttr = static_cast<uint32_t>(r.Vint());
  if (nFileFlags & kFile5UnixTime) {
    e.mtime.bPresent = true;
    e.mtime.nValue = UnixTimeToFileTime(r.U32());
  }
  if (nFileFlags & kFile5Crc) {
    e.bHasCrc = true;
    e.nCrc = r.U32();
  }
  uint64_t nCompression = r.Vint();
  uint64_t nHost = r.Vint();
  uint64_t nNameLength = r.Vint();
  e.strName = Utf8Field(r, nNameLength);
  const size_t nNul = e.strName.find('\0');
  e.bNameHasNul = nNul != std::string::npos;
  if (e.bNameHasNul) e.strName.resize(nNul);
  for (char& c : e.strName)
    if (c == '/') c = '\\';
  e.bNameUtf8 = true;
  e.bDirectory = (nFileFlags & kFile5Directory) != 0;
  e.bService = b.nType == kHead5Service;
  e.nHostOs = nHost == 0 ? HostOs::kWindows : nHost == 1 ? HostOs::kUnix : HostOs::kUnknown;
  e.nPackSize = b.nDataSize;
  e.bSplitBefore = (b.nFlags & kHead5SplitBefore) != 0;
  e.bSplitAfter = (b.nFlags & kHead5SplitAfter) != 0;

  // Bits 0-5 hold the version, bit 6 solid, bits 7-9 the method, and from bit 10 the dictionary's
  // log2 above 128 KiB (4 bits, or 5 for version 1). Version 1 adds bits 15-19 as 32nds. For
  // example, 3 and 5 give 0x100000 + 5 * 0x8000 = 0x128000.
  unsigned nVersion = nCompression & 0x3F;
  e.nUnpVer = nVersion == 0 ? 50 : nVersion == 1 ? 70 : 50 + nVersion;
  e.bSolid = (nCompression & 0x40) != 0;
  e.nMethod = 0x30 + static_cast<unsigned>((nCompression >> 7) & 7);
  unsigned nDictBits = static_cast<unsigned>((nCompression >> 10) & (nVersion == 0 ? 0xF : 0x1F));
  e.nDictionary = uint64_t{0x20000} << nDictBits;
  if (nVersion == 1) e.nDictionary += (e.nDictionary / 32) * ((nCompression >> 15) & 0x1F);

  CHeaderReader x(p, b.nSize);
  x.Seek(b.nExtraPos);
  // Each record is a size vint and then a type. The sub-reader ends at the record's end, so no
  // case can read into the next record, and Seek(nEnd) skips whatever a case left unread.
  while (x.Left() > 0) {
    uint64_t nRecordSize = x.Vint();
    if (nRecordSize == 0 || nRecordSize > x.Left()) FailHeader();
    size_t nEnd = x.Pos() + static_cast<size_t>(nRecordSize);
    CHeaderReader rec(p, nEnd);
    rec.Seek(x.Pos());
    uint64_t nType = rec.Vint();
    switch (nType) {
    case kExtra5Crypt:
      ParseCryptFields(rec, crypt, true);
      e.bEncrypted = true;
      break;
    case kExtra5Hash:
      if (rec.Vint() == 0) {
        e.bHasBlake2 = true;
        memcpy(e.blake2, rec.Bytes(32), 32);
      }
      break;
    case kExtra5Time:
      ParseTimes(rec, e);
      break;
    case kExtra5Redirection: {
      uint64_t nKind = rec.Vint();
      uint64_t nFlags = rec.Vint();
      uint64_t nLength = rec.Vint();
      e.strTarget = Utf8Field(rec, nLength);
      // Kinds 1 to 5 match the Redirection values one to one; any other kind keeps its target text
      // but becomes kNone.
      e.nRedirection = nKind >= 1 && nKind <= 5 ? static_cast<Redirection>(nKind) : Redirection::kNone;
      e.bTargetIsDirectory = (nFlags & 1) != 0;
      break;
    }
    case kExtra5Owner: {
      uint64_t nFlags = rec.Vint();
      if (nFlags & 1) e.strOwner = Utf8Field(rec, rec.Vint());
      if (nFlags & 2) e.strGroup = Utf8Field(rec, rec.Vint());
      break;
    }
    default:
      break;  // versions, service data and records of later RARs are not needed
    }
    x.Seek(nEnd);
  }
}

void ParseEnd5(const uint8_t* p, const Block5& b, End5& end) {
  CHeaderReader r(p, b.nExtraPos);
  r.Seek(b.nFieldsPos);
  end.bNextVolume = (r.Vint() & 1) != 0;
}

}  // namespace rar
