#include "RarHeaders4.h"

#include "Crc32.h"

#include "RarHeaderReader.h"
#include "RarText.h"

namespace rar {

namespace {

enum : size_t { kMain4FixedSize = 13, kFile4FixedSize = 32 };

uint16_t Crc16Of(const uint8_t* p, size_t n) { return static_cast<uint16_t>(crc::Crc32(0, p, n)); }

// Where a file header's name ends: an old-style comment may follow it.
size_t File4NameEnd(const uint8_t* p, const Block4& b) {
  size_t nFixed = kFile4FixedSize + ((b.nFlags & kFile4Large) ? 8 : 0);
  if (b.nHeadSize < nFixed) return 0;
  return nFixed + static_cast<size_t>(p[26] | p[27] << 8);
}

// The extended times: a 16-bit mask of four 4-bit fields (modification, creation,
// access, archiving), each saying whether the time is there, whether a second is
// added and how many bytes of sub-second precision follow. The modification time's
// whole seconds are the header's DOS time.
void ParseExtTime(CHeaderReader& r, uint32_t nDosTime, Entry& e) {
  uint16_t nMask = r.U16();
  FileTime* times[4] = {&e.mtime, &e.ctime, &e.atime, nullptr};
  for (int i = 0; i < 4; ++i) {
    unsigned nMode = (nMask >> ((3 - i) * 4)) & 0xF;
    if (!(nMode & 8)) continue;
    uint32_t nDos = i == 0 ? nDosTime : r.U32();
    uint64_t ft = DosTimeToFileTime(nDos);
    if (nMode & 4) ft += 10000000;
    unsigned nCount = nMode & 3;
    uint32_t nRest = 0;
    for (unsigned j = 0; j < nCount; ++j) nRest |= static_cast<uint32_t>(r.U8()) << ((j + 3 - nCount) * 8);
    ft += nRest;
    if (times[i]) {
      times[i]->bPresent = true;
      times[i]->nValue = ft;
    }
  }
}

}  // namespace

bool ParseBlock4Base(const uint8_t* p, Block4& b) {
  b.nType = p[2];
  b.nFlags = static_cast<uint16_t>(p[3] | p[4] << 8);
  b.nHeadSize = static_cast<uint16_t>(p[5] | p[6] << 8);
  b.nDataSize = 0;
  return b.nHeadSize >= kBlock4BaseSize;
}

void ParseBlock4DataSize(const uint8_t* p, Block4& b) {
  CHeaderReader r(p, b.nHeadSize);
  r.Skip(kBlock4BaseSize);
  if (b.nType == kBlock4File || b.nType == kBlock4Sub) {
    if (b.nHeadSize < kFile4FixedSize) FailHeader();
    uint64_t nLow = r.U32();
    uint64_t nHigh = 0;
    if (b.nFlags & kFile4Large) {
      r.Seek(kFile4FixedSize);
      nHigh = r.U32();
    }
    b.nDataSize = nHigh << 32 | nLow;
  } else if (b.nFlags & kBlock4Long) {
    b.nDataSize = r.U32();
  }
}

bool Block4CrcMatches(const uint8_t* p, const Block4& b) {
  uint16_t nStored = static_cast<uint16_t>(p[0] | p[1] << 8);
  if (Crc16Of(p + 2, b.nHeadSize - 2) == nStored) return true;
  size_t nPart = 0;
  if (b.nType == kBlock4Main && (b.nFlags & kMain4Comment)) nPart = kMain4FixedSize;
  else if (b.nType == kBlock4File && (b.nFlags & kFile4Comment)) nPart = File4NameEnd(p, b);
  return nPart > 2 && nPart < b.nHeadSize && Crc16Of(p + 2, nPart - 2) == nStored;
}

bool OldSubBlock4CrcMatches(const uint8_t* p, const Block4& b) {
  uint16_t nStored = static_cast<uint16_t>(p[0] | p[1] << 8);
  return b.nType == kBlock4OldSub && Crc16Of(p + 2, b.nHeadSize - 2 + b.nDataSize) == nStored;
}

void ParseMain4(const uint8_t* p, const Block4& b, ArchiveInfo& info) {
  if (b.nHeadSize < kMain4FixedSize) FailHeader();
  info.nFormat = 4;
  info.bVolume = (b.nFlags & kMain4Volume) != 0;
  info.bComment = (b.nFlags & kMain4Comment) != 0;
  info.bLocked = (b.nFlags & kMain4Lock) != 0;
  info.bSolid = (b.nFlags & kMain4Solid) != 0;
  info.bNewNaming = (b.nFlags & kMain4NewNaming) != 0;
  info.bRecovery = (b.nFlags & kMain4Recovery) != 0;
  info.bHeadersEncrypted = (b.nFlags & kMain4Password) != 0;
  info.bFirstVolume = (b.nFlags & kMain4FirstVolume) != 0;
}

void ParseFile4(const uint8_t* p, const Block4& b, Entry& e, File4Extra& extra) {
  CHeaderReader r(p, b.nHeadSize);
  r.Skip(kBlock4BaseSize);
  uint64_t nPackLow = r.U32();
  uint64_t nUnpLow = r.U32();
  uint8_t nHost = r.U8();
  e.nCrc = r.U32();
  e.bHasCrc = true;
  e.nDosTime = r.U32();
  e.nUnpVer = r.U8();
  e.nMethod = r.U8();
  uint16_t nNameSize = r.U16();
  e.nAttr = r.U32();
  uint64_t nPackHigh = 0, nUnpHigh = 0;
  if (b.nFlags & kFile4Large) {
    nPackHigh = r.U32();
    nUnpHigh = r.U32();
  }
  e.nPackSize = nPackHigh << 32 | nPackLow;
  e.nUnpSize = nUnpHigh << 32 | nUnpLow;
  // Archives made from a stream of unknown length say so by a size of all ones.
  e.bUnpSizeKnown = !(nUnpLow == 0xFFFFFFFF && (!(b.nFlags & kFile4Large) || nUnpHigh == 0xFFFFFFFF));
  e.nHostOs = nHost <= 5 ? static_cast<HostOs>(nHost) : HostOs::kUnknown;

  const uint8_t* pName = r.Bytes(nNameSize);
  e.bNameUtf8 = false;
  e.bNameHasNul = false;
  if (b.nFlags & kFile4Unicode) {
    size_t nOem = 0;
    while (nOem < nNameSize && pName[nOem]) ++nOem;
    // Without the zero the whole field is UTF-8 already; with it, the zero parts the
    // OEM name from the Unicode one.
    e.strName = nOem == nNameSize ? std::string(reinterpret_cast<const char*>(pName), nNameSize)
                                  : DecodeUnicodeName4(pName, nOem, pName + nOem + 1, nNameSize - nOem - 1,
                                                       &e.bNameHasNul);
    e.bNameUtf8 = true;
  } else {
    size_t nLen = 0;
    while (nLen < nNameSize && pName[nLen]) ++nLen;
    e.strName.assign(reinterpret_cast<const char*>(pName), nLen);
    e.bNameHasNul = nLen < nNameSize;
  }
  // RAR keeps '\' between name parts; archives made on Unix may hold '/'. Neither
  // byte is ever the second byte of a double-byte character, so the swap is safe in
  // every code page RAR writes names in.
  for (char& c : e.strName)
    if (c == '/') c = '\\';

  e.bSplitBefore = (b.nFlags & kFile4SplitBefore) != 0;
  e.bSplitAfter = (b.nFlags & kFile4SplitAfter) != 0;
  e.bEncrypted = (b.nFlags & kFile4Password) != 0;
  e.bSolid = (b.nFlags & kFile4Solid) != 0;
  e.bDirectory = (b.nFlags & kFile4DictMask) == kFile4Directory;
  e.nDictionary = e.bDirectory ? 0 : uint64_t{0x10000} << ((b.nFlags & kFile4DictMask) >> 5);
  if (e.nHostOs == HostOs::kUnix) {
    if ((e.nAttr & 0xF000) == 0x4000) e.bDirectory = true;
    if ((e.nAttr & 0xF000) == 0xA000) {
      e.nRedirection = Redirection::kUnixSymlink;
      e.bTargetInData = true;
    }
  } else if (e.nAttr & 0x10) {
    e.bDirectory = true;
  }
  if (b.nType != kBlock4File) return;

  // RAR 1.5-2.x put a comment block of their own inside the header after the name.
  if (b.nFlags & kFile4Comment) {
    size_t nStart = r.Pos();
    if (r.Left() < kBlock4BaseSize) FailHeader();
    uint16_t nCommentSize = static_cast<uint16_t>(p[nStart + 5] | p[nStart + 6] << 8);
    if (nCommentSize < kBlock4BaseSize) FailHeader();
    r.Skip(nCommentSize);
  }
  if (b.nFlags & kFile4Salt) {
    memcpy(extra.salt, r.Bytes(8), 8);
    extra.bHasSalt = true;
  }
  if (b.nFlags & kFile4ExtTime) ParseExtTime(r, e.nDosTime, e);
  if (!e.mtime.bPresent) {
    e.mtime.bPresent = true;
    e.mtime.nValue = DosTimeToFileTime(e.nDosTime);
  }
}

void ParseEnd4(const uint8_t* p, const Block4& b, End4& end) {
  end.bNextVolume = (b.nFlags & kEnd4NextVolume) != 0;
  CHeaderReader r(p, b.nHeadSize);
  r.Skip(kBlock4BaseSize);
  // Older volumes end the header early; the number is a help, not a requirement.
  if ((b.nFlags & kEnd4DataCrc) && r.Left() >= 4) r.Skip(4);
  if ((b.nFlags & kEnd4VolumeNumber) && r.Left() >= 2) {
    end.bHasVolumeNumber = true;
    end.nVolumeNumber = r.U16();
  }
}

std::string DecodeUnicodeName4(const uint8_t* pOem, size_t nOem, const uint8_t* pEnc, size_t nEnc, bool* pNul) {
  // Each pair of flag bits says how the next character is coded: one byte with a high
  // byte of 0, one byte with the name's common high byte, two bytes in full, or a run
  // copied from the OEM name, optionally shifted by a correction and put on the
  // common high byte.
  const size_t kMaxChars = 4096;
  std::u16string out;
  size_t nPos = 0;
  if (pNul) *pNul = false;
  if (nEnc == 0) return Utf16ToUtf8(out);
  unsigned nHigh = pEnc[nPos++];
  unsigned nFlags = 0, nFlagBits = 0;
  auto oem = [&](size_t i) -> unsigned { return i < nOem ? pOem[i] : 0; };
  while (nPos < nEnc && out.size() < kMaxChars) {
    if (nFlagBits == 0) {
      nFlags = pEnc[nPos++];
      nFlagBits = 8;
    }
    switch (nFlags >> 6) {
    case 0:
      if (nPos >= nEnc) break;
      out.push_back(pEnc[nPos++]);
      break;
    case 1:
      if (nPos >= nEnc) break;
      out.push_back(static_cast<char16_t>(pEnc[nPos++] | nHigh << 8));
      break;
    case 2:
      if (nPos + 1 >= nEnc) {
        nPos = nEnc;
        break;
      }
      out.push_back(static_cast<char16_t>(pEnc[nPos] | pEnc[nPos + 1] << 8));
      nPos += 2;
      break;
    case 3: {
      if (nPos >= nEnc) break;
      unsigned nLength = pEnc[nPos++];
      if (nLength & 0x80) {
        if (nPos >= nEnc) break;
        unsigned nCorrection = pEnc[nPos++];
        for (nLength = (nLength & 0x7F) + 2; nLength > 0 && out.size() < kMaxChars; --nLength)
          out.push_back(static_cast<char16_t>(((oem(out.size()) + nCorrection) & 0xFF) | nHigh << 8));
      } else {
        for (nLength += 2; nLength > 0 && out.size() < kMaxChars; --nLength)
          out.push_back(static_cast<char16_t>(oem(out.size())));
      }
      break;
    }
    }
    nFlags = (nFlags << 2) & 0xFF;
    nFlagBits -= 2;
  }
  // A name ends at its first zero character, if the coding holds one.
  size_t nZero = out.find(u'\0');
  if (nZero != std::u16string::npos) {
    out.resize(nZero);
    if (pNul) *pNul = true;
  }
  return Utf16ToUtf8(out);
}

uint64_t DosTimeToFileTime(uint32_t nDosTime) {
  unsigned nDate = nDosTime >> 16, nTime = nDosTime & 0xFFFF;
  int y = 1980 + static_cast<int>(nDate >> 9);
  unsigned m = (nDate >> 5) & 15, d = nDate & 31;
  if (m < 1) m = 1;
  if (m > 12) m = 12;
  if (d < 1) d = 1;
  // Days from 1601-01-01 by the civil-calendar count (March-based years).
  int yy = y - (m <= 2);
  int era = yy / 400;
  unsigned yoe = static_cast<unsigned>(yy - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t nDays1970 = static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
  int64_t nSeconds = nDays1970 * 86400 + (nTime >> 11) * 3600 + ((nTime >> 5) & 63) * 60 + (nTime & 31) * 2;
  return UnixTimeToFileTime(nSeconds);
}

}  // namespace rar
