/*
 * Finds a RAR signature in the first mebibyte of a file and walks the headers that follow it
 * without decoding any data, filling a SniffedVolume. FindSignature chooses the format and the
 * offset just past the signature. SniffRar4 or SniffRar5 then steps from header to header, using
 * each block's size plus any data size behind it to find the next offset. Either walk stops at the
 * end-of-archive header, at encrypted headers, at the file's end, or at the first header that
 * makes no sense, and sets bDamaged only in that last case. SniffVolume joins these steps and also
 * treats a final entry that is split after as a sign that more volumes follow.
 */
#include "RarSniff.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "rarlib.h"

namespace bfrar {
namespace {

const char kSig4[] = "Rar!\x1a\x07\x00";
const char kSig5[] = "Rar!\x1a\x07\x01\x00";
// Self-extracting stubs are well below this.
const size_t kStubLimit = 1 << 20;
// No header of either format needs more; a larger one is damage.
const uint64_t kHeaderLimit = 2 << 20;

// Lets the unique_ptr close the file on every return path of SniffVolume, including the early
// ones.
struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Returns true only when all nBytes arrive, so a header that is cut off by the end of the file
// counts as a failed read rather than a short one.
bool ReadAt(FILE* f, uint64_t nOffset, void* pBuffer, size_t nBytes) {
  if (fseeko(f, static_cast<off_t>(nOffset), SEEK_SET) != 0) return false;
  return fread(pBuffer, 1, nBytes, f) == nBytes;
}

// Little-endian: the bytes 0x34 0x12 give 0x1234.
unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Where the signature starts, and which version it is.
bool FindSignature(FILE* f, uint64_t& nStart, int& nVersion) {
  // Reads the stub limit plus 8 bytes, so a signature that starts just under the limit can still
  // be compared in full.
  std::vector<char> head(kStubLimit + 8);
  if (fseeko(f, 0, SEEK_SET) != 0) return false;
  const size_t nRead = fread(head.data(), 1, head.size(), f);
  // Each position needs at least the 7 bytes of the shorter signature; the 8-byte check below also
  // guards its own extra byte.
  for (size_t i = 0; i + 7 <= nRead; ++i) {
    if (head[i] != 'R') continue;
    // At each 'R' the 8-byte RAR 5 signature is tried before the 7-byte RAR 4 one; nStart is set
    // to the offset just past whichever one matches.
    if (i + 8 <= nRead && memcmp(&head[i], kSig5, 8) == 0) {
      nStart = i + 8;
      nVersion = 5;
      return true;
    }
    if (memcmp(&head[i], kSig4, 7) == 0) {
      nStart = i + 7;
      nVersion = 4;
      return true;
    }
  }
  return false;
}

// Each block opens with a 7-byte base: its type at byte 2, its flags at bytes 3 and 4, and its
// header size at bytes 5 and 6.
void SniffRar4(FILE* f, uint64_t nPos, SniffedVolume& v) {
  for (;;) {
    unsigned char base[11];
    if (!ReadAt(f, nPos, base, 7)) return;  // the end of the file ends the walk
    const unsigned nType = base[2];
    const unsigned nFlags = Le16(base + 3);
    const unsigned nSize = Le16(base + 5);
    // A size smaller than the base cannot move the walk forward; a size of zero would read the
    // same header forever.
    if (nSize < 7) {
      v.bDamaged = true;
      return;
    }
    uint64_t nNext = nPos + nSize;
    if (nType == 0x73) {  // main header
      v.nArcFlags = nFlags & (ROADF_VOLUME | ROADF_COMMENT | ROADF_LOCK | ROADF_SOLID | ROADF_NEWNUMBERING |
                              ROADF_ENCHEADERS | ROADF_FIRSTVOLUME);
      if (nFlags & ROADF_ENCHEADERS) {
        v.bHeadersEncrypted = true;
        return;
      }
    } else if (nType == 0x74 || nType == 0x7A) {  // file or service header
      unsigned char h[40];
      // File and service headers need 32 bytes of fixed fields; at most 40 bytes are read, which
      // is enough for the optional high halves.
      if (nSize < 32 || !ReadAt(f, nPos, h, nSize < sizeof h ? nSize : sizeof h)) {
        v.bDamaged = true;
        return;
      }
      uint64_t nPacked = Le32(h + 7);
      uint64_t nUnpSize = Le32(h + 11);
      const bool bLarge = (nFlags & 0x100) != 0;
      // Flag 0x100 adds the high 32 bits of both sizes at offsets 32 and 36, but they are used
      // only when the header is long enough to hold them.
      if (bLarge && nSize >= 40) {
        nPacked |= static_cast<uint64_t>(Le32(h + 32)) << 32;
        nUnpSize |= static_cast<uint64_t>(Le32(h + 36)) << 32;
      }
      // The entry's packed bytes lie right after its header, so the next header is at nPos + nSize
      // + nPacked.
      nNext += nPacked;
      if (nType == 0x74) {
        SniffedEntry e;
        e.nFlags = nFlags & (RHDF_SPLITBEFORE | RHDF_SPLITAFTER | RHDF_ENCRYPTED | RHDF_SOLID);
        e.nPacked = nPacked;
        e.nUnpSize = nUnpSize;
        e.nHostOS = h[15];
        e.nCrc = Le32(h + 16);
        e.bHasCrc = true;
        e.nUnpVer = h[24];
        e.nMethod = h[25];
        const unsigned nNameSize = Le16(h + 26);
        const uint32_t nAttr = Le32(h + 28);
        // The entry is a folder only when all three bits of 0xE0 are set.
        e.bFolder = (nFlags & 0xE0) == 0xE0;
        if (e.bFolder) e.nFlags |= RHDF_DIRECTORY;
        e.bEncrypted = (nFlags & RHDF_ENCRYPTED) != 0;
        // Unix hosts keep the mode: a symbolic link's data is its target.
        if (e.nHostOS == 3 && (nAttr & 0xF000) == 0xA000) e.nRedir = RAR_REDIR_UNIXSYMLINK;
        // The name starts after the 32 fixed bytes, or after 40 when the high halves are present,
        // and it is read only when it ends inside the header. For example, with nSize 50, a
        // 10-byte name at 32 fits.
        const uint64_t nNameAt = nPos + 32 + (bLarge ? 8 : 0);
        if (nNameAt + nNameSize <= nPos + nSize) {
          std::string name(nNameSize, '\0');
          // Only the bytes before the first NUL are kept as the name.
          if (nNameSize && ReadAt(f, nNameAt, &name[0], nNameSize)) e.name = name.substr(0, strlen(name.c_str()));
        }
        v.entries.push_back(e);
      }
    } else if (nType == 0x7B) {  // end of archive
      v.bMoreVolumes = (nFlags & 0x0001) != 0;
      v.bEndSeen = true;
      return;
    } else if (nFlags & 0x8000) {  // any other block with data behind it
      unsigned char add[4];
      if (nSize < 11 || !ReadAt(f, nPos + 7, add, 4)) {
        v.bDamaged = true;
        return;
      }
      // The 4-byte data size at offset 7 moves the walk past the data that the block carries.
      nNext += Le32(add);
    }
    // A size that wraps around would lead the walk back over headers it has read.
    if (nNext <= nPos) {
      v.bDamaged = true;
      return;
    }
    nPos = nNext;
  }
}

// A RAR 5 variable-length integer from p, not beyond end.
bool Vint(const unsigned char*& p, const unsigned char* end, uint64_t& n) {
  // Each byte gives 7 bits, low bits first, and a set top bit means another byte follows. For
  // example, 0x85 0x01 gives 5 | (1 << 7) = 133.
  n = 0;
  // At most ten bytes are read, since the shift stops at 63. The function returns false when the
  // input runs out before a byte with a clear top bit.
  for (int nShift = 0; p < end && nShift < 64; nShift += 7) {
    const unsigned char b = *p++;
    n |= static_cast<uint64_t>(b & 0x7F) << nShift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

enum HeaderEnd { kGoOn, kLastHeader, kDamagedHeader };

// p points just past the type and flags. The extra-area and data sizes are read again here, so
// that p reaches the header's own fields.
HeaderEnd SniffRar5Header(const unsigned char* p, const unsigned char* end, uint64_t nType, uint64_t nHeadFlags,
                          SniffedVolume& v, uint64_t nDataSize) {
  uint64_t nExtra = 0, nData = 0;
  if ((nHeadFlags & 0x0001) && !Vint(p, end, nExtra)) return kDamagedHeader;
  if ((nHeadFlags & 0x0002) && !Vint(p, end, nData)) return kDamagedHeader;
  // The extra area takes up the last nExtra bytes of the header, so it has to fit within what
  // remains.
  if (nExtra > static_cast<uint64_t>(end - p)) return kDamagedHeader;
  // The header's own fields end where its extra area begins: a name or size that
  // would reach into it is damage, not a longer field.
  const unsigned char* const extraStart = end - nExtra;
  if (nType == 1) {  // main
    uint64_t nArcFlags = 0;
    if (!Vint(p, extraStart, nArcFlags)) return kDamagedHeader;
    if (nArcFlags & 0x0001) v.nArcFlags |= ROADF_VOLUME;
    if (nArcFlags & 0x0004) v.nArcFlags |= ROADF_SOLID;
    if (nArcFlags & 0x0010) v.nArcFlags |= ROADF_LOCK;
    // Every volume but the first carries its number.
    if ((nArcFlags & 0x0001) && !(nArcFlags & 0x0002)) v.nArcFlags |= ROADF_FIRSTVOLUME;
    // Set for every RAR 5 main header, whatever its flags are.
    v.nArcFlags |= ROADF_NEWNUMBERING;
  } else if (nType == 2) {  // file
    uint64_t nFileFlags = 0, nUnpSize = 0, nAttr = 0, nComp = 0, nHost = 0, nNameLen = 0;
    if (!Vint(p, extraStart, nFileFlags) || !Vint(p, extraStart, nUnpSize) || !Vint(p, extraStart, nAttr))
      return kDamagedHeader;
    SniffedEntry e;
    // With file flag 0x0002, four bytes are skipped, but only if they lie before the extra area.
    if (nFileFlags & 0x0002) {
      if (extraStart - p < 4) return kDamagedHeader;
      p += 4;
    }
    if (nFileFlags & 0x0004) {
      if (extraStart - p < 4) return kDamagedHeader;
      e.nCrc = Le32(p);
      e.bHasCrc = true;
      p += 4;
    }
    if (!Vint(p, extraStart, nComp) || !Vint(p, extraStart, nHost) || !Vint(p, extraStart, nNameLen))
      return kDamagedHeader;
    if (nNameLen > static_cast<uint64_t>(extraStart - p)) return kDamagedHeader;
    e.name.assign(reinterpret_cast<const char*>(p), nNameLen);
    e.bFolder = (nFileFlags & 0x0001) != 0;
    // The method comes from bits 7 to 9 of nComp and the version from its low 6 bits. For example,
    // nComp 0x183 gives method 0x33 and version 53.
    e.nMethod = 0x30 + ((nComp >> 7) & 7);
    e.nUnpVer = 50 + (nComp & 0x3F);
    e.nHostOS = nHost == 0 ? 2 : 3;  // Windows, Unix in the old numbering
    // The packed size is the header's data size, which the caller has already read.
    e.nPacked = nDataSize;
    e.nUnpSize = nUnpSize;
    // File flag 0x0008 marks the unpacked size as unknown.
    e.bUnpSizeKnown = (nFileFlags & 0x0008) == 0;
    if (nHeadFlags & 0x0008) e.nFlags |= RHDF_SPLITBEFORE;
    if (nHeadFlags & 0x0010) e.nFlags |= RHDF_SPLITAFTER;
    if (nComp & 0x40) e.nFlags |= RHDF_SOLID;
    if (e.bFolder) e.nFlags |= RHDF_DIRECTORY;
    // The extra records: encryption (1), the data's hash (2) and redirection (5).
    for (const unsigned char* r = extraStart; r < end;) {
      uint64_t nRecSize = 0, nRecType = 0;
      // A record size that is missing or runs past the header stops the scan, and the entry keeps
      // what it has so far.
      if (!Vint(r, end, nRecSize) || nRecSize > static_cast<uint64_t>(end - r)) break;
      const unsigned char* const recEnd = r + nRecSize;
      if (Vint(r, recEnd, nRecType)) {
        if (nRecType == 1) {
          e.bEncrypted = true;
          e.nFlags |= RHDF_ENCRYPTED;
        } else if (nRecType == 2) {
          uint64_t nHashType = 0;
          // Only hash type 0 with at least 32 bytes left in the record is copied.
          if (Vint(r, recEnd, nHashType) && nHashType == 0 && recEnd - r >= 32) {
            e.bHasBlake2 = true;
            memcpy(e.blake2, r, 32);
          }
        } else if (nRecType == 5) {
          uint64_t nRedir = 0;
          // Values outside 1 to 5 become 0, which is the RAR_REDIR_NONE value.
          if (Vint(r, recEnd, nRedir)) e.nRedir = nRedir >= 1 && nRedir <= 5 ? static_cast<unsigned>(nRedir) : 0;
        }
      }
      // Moving to recEnd skips any record bytes that were not read and any record types that are
      // not handled.
      r = recEnd;
    }
    v.entries.push_back(e);
  } else if (nType == 4) {  // archive encryption: nothing after this is readable
    v.bHeadersEncrypted = true;
    v.nArcFlags |= ROADF_ENCHEADERS;
    return kLastHeader;
  } else if (nType == 5) {  // end of archive
    uint64_t nEndFlags = 0;
    if (Vint(p, extraStart, nEndFlags)) v.bMoreVolumes = (nEndFlags & 0x0001) != 0;
    v.bEndSeen = true;
    return kLastHeader;
  }
  return kGoOn;
}

// Each header is read whole into block, which is reused from one header to the next and resized to
// each header's length.
void SniffRar5(FILE* f, uint64_t nPos, SniffedVolume& v) {
  std::vector<unsigned char> block;
  for (;;) {
    unsigned char head[14];
    // Reads 14 bytes: the 4 skipped bytes plus a size vint of up to ten bytes. Near the end of the
    // file, fewer bytes arrive.
    const size_t nRead = fseeko(f, static_cast<off_t>(nPos), SEEK_SET) == 0 ? fread(head, 1, sizeof head, f) : 0;
    if (nRead < 5) return;
    const unsigned char* p = head + 4;
    uint64_t nSize = 0;
    // A size of zero, or one above kHeaderLimit (2 MiB), is treated as damage before resize can
    // allocate for it.
    if (!Vint(p, head + nRead, nSize) || nSize == 0 || nSize > kHeaderLimit) {
      v.bDamaged = true;
      return;
    }
    // The header's bytes start right after the size vint. For example, a one-byte vint puts them
    // at nPos + 5.
    const uint64_t nHeaderStart = nPos + (p - head);
    block.resize(nSize);
    if (!ReadAt(f, nHeaderStart, block.data(), nSize)) {
      v.bDamaged = true;
      return;
    }
    const unsigned char* q = block.data();
    const unsigned char* const end = q + nSize;
    uint64_t nType = 0, nFlags = 0, nExtra = 0, nData = 0;
    if (!Vint(q, end, nType) || !Vint(q, end, nFlags)) {
      v.bDamaged = true;
      return;
    }
    const unsigned char* r = q;
    // The data size is needed here to find the next offset; SniffRar5Header reads it again for
    // itself.
    if (((nFlags & 0x0001) && !Vint(r, end, nExtra)) || ((nFlags & 0x0002) && !Vint(r, end, nData))) {
      v.bDamaged = true;
      return;
    }
    const HeaderEnd nEnd = SniffRar5Header(q, end, nType, nFlags, v, nData);
    if (nEnd != kGoOn) {
      // kLastHeader ends the walk without damage; kDamagedHeader ends it with damage.
      v.bDamaged = nEnd == kDamagedHeader;
      return;
    }
    // The next header follows this header's bytes and then its data.
    const uint64_t nNext = nHeaderStart + nSize + nData;
    // A data size that wraps around would lead the walk back over headers it has read.
    if (nNext < nHeaderStart + nSize) {
      v.bDamaged = true;
      return;
    }
    nPos = nNext;
  }
}

}  // namespace

// Returns false only when the file cannot be opened. A readable file with no signature returns
// true, with nVersion left at 0.
bool SniffVolume(const std::string& posixPath, SniffedVolume& volume) {
  volume = SniffedVolume();
  File f(fopen(posixPath.c_str(), "rb"));
  if (!f) return false;
  uint64_t nStart = 0;
  int nVersion = 0;
  if (!FindSignature(f.get(), nStart, nVersion)) return true;
  volume.nVersion = nVersion;
  if (nVersion == 4)
    SniffRar4(f.get(), nStart, volume);
  else
    SniffRar5(f.get(), nStart, volume);
  // A last entry that is split after means another volume follows, even when no end header said
  // so.
  if (!volume.entries.empty() && (volume.entries.back().nFlags & RHDF_SPLITAFTER)) volume.bMoreVolumes = true;
  return true;
}

}  // namespace bfrar
