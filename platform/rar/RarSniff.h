// A reader of RAR 4 and RAR 5 main and file headers, for the listing fields that
// libarchive does not hand on (method, version, solid, volume and encryption
// flags, packed sizes) and for whether a volume is the last one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bfrar {

struct SniffedEntry {
  std::string name;  // as stored: bytes of the archive's own form
  unsigned nFlags = 0;  // RHDF_*
  unsigned nMethod = 0x33;
  unsigned nUnpVer = 0;
  unsigned nHostOS = 0;
  unsigned nCrc = 0;
  bool bHasCrc = false;     // nCrc is the data's CRC-32 (for a piece split after: its packed bytes')
  bool bHasBlake2 = false;  // blake2 is the data's BLAKE2sp
  unsigned char blake2[32] = {};
  uint64_t nPacked = 0;
  uint64_t nUnpSize = 0;
  bool bUnpSizeKnown = true;
  bool bFolder = false;
  bool bEncrypted = false;
  unsigned nRedir = 0;  // RAR_REDIR_*
};

struct SniffedVolume {
  int nVersion = 0;          // 4 or 5; 0 when no RAR signature was found
  unsigned nArcFlags = 0;    // ROADF_*
  bool bHeadersEncrypted = false;
  bool bMoreVolumes = false; // the end header or the last entry says another volume follows
  bool bDamaged = false;     // a header ran past the file or made no sense
  bool bEndSeen = false;     // the end-of-archive header was met
  std::vector<SniffedEntry> entries;  // file headers in order, continuations included
};

// Reads the headers of one file (the signature may follow a self-extracting stub).
bool SniffVolume(const std::string& posixPath, SniffedVolume& volume);

}  // namespace bfrar
