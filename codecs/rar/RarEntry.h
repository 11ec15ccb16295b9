// What the walker tells about an archive and each of its entries: the fields of both
// header generations (RAR 1.5-4.x and RAR 5) in one form, so the reader above needs
// no knowledge of which one it reads.
#pragma once

#include <cstdint>
#include <string>

namespace rar {

enum class HostOs : uint8_t { kMsDos = 0, kOs2 = 1, kWindows = 2, kUnix = 3, kMacOs = 4, kBeOs = 5, kUnknown = 255 };

enum class Redirection : uint8_t {
  kNone = 0,
  kUnixSymlink = 1,
  kWindowsSymlink = 2,
  kJunction = 3,
  kHardLink = 4,
  kFileCopy = 5,
};

// A time as Windows keeps it: 100 ns units since 1601-01-01 UTC.
struct FileTime {
  bool bPresent = false;
  uint64_t nValue = 0;
};

struct ArchiveInfo {
  int nFormat = 0;            // 4 for RAR 1.5-4.x headers, 5 for RAR 5
  uint64_t nSfxSize = 0;      // bytes before the signature (a self-extracting stub)
  bool bVolume = false;
  bool bFirstVolume = false;  // RAR 3.0 and later say so; older sets only by their name
  bool bNewNaming = false;    // volumes are called name.partN.rar
  bool bSolid = false;
  bool bLocked = false;
  bool bRecovery = false;
  bool bHeadersEncrypted = false;
  bool bComment = false;
  unsigned nVolumeNumber = 0;  // of the volume the walk is in, when the archive says
  bool bEndBlock = false;      // the walk ended at an end-of-archive header, not at the file's end
  bool bCutShort = false;      // the walk ended where the last block said the next one lies, past the file's end
};

struct Entry {
  // The name as stored, with '\' between its parts as the RAR library gives it: UTF-8
  // when bNameUtf8 is set (RAR 5, and RAR 3 Unicode names), else the bytes of the code
  // page of the system that made the archive, left for the reader to convert.
  std::string strName;
  bool bNameUtf8 = false;
  // The stored name holds a NUL; strName is what came before it. Written under that
  // part, the entry would be another file than the one it names.
  bool bNameHasNul = false;
  bool bDirectory = false;
  bool bService = false;       // a service entry (never given by ReadHeader)

  uint64_t nUnpSize = 0;
  bool bUnpSizeKnown = true;
  uint64_t nPackSize = 0;      // packed bytes in this volume
  uint32_t nAttr = 0;          // Windows attributes or Unix mode, by nHostOs
  HostOs nHostOs = HostOs::kUnknown;
  uint32_t nDosTime = 0;       // modification time as DOS date (high half) and time
  FileTime mtime, ctime, atime;

  // 15, 20, 26, 29, 36 for the older formats, 50 for RAR 5 (70 for RAR 7's version 1).
  unsigned nUnpVer = 0;
  // 0x30 (stored) to 0x35 (best), for both generations.
  unsigned nMethod = 0x30;
  uint64_t nDictionary = 0;
  bool bSolid = false;         // goes on from the entries before it in one stream

  bool bEncrypted = false;
  bool bSplitBefore = false;   // begins in an earlier volume
  bool bSplitAfter = false;    // goes on in the next volume

  bool bHasCrc = false;
  uint32_t nCrc = 0;
  bool bHasBlake2 = false;
  uint8_t blake2[32] = {};

  // Links and copies. A RAR 1.5-4.x Unix symlink keeps its target as the entry's
  // data (bTargetInData); RAR 5 keeps it in the header (strTarget, UTF-8).
  Redirection nRedirection = Redirection::kNone;
  bool bTargetInData = false;
  bool bTargetIsDirectory = false;
  std::string strTarget;

  std::string strOwner, strGroup;  // RAR 5 Unix owner record, when present
};

}  // namespace rar
