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
  uint64_t nPacked = 0;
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
  std::vector<SniffedEntry> entries;  // file headers in order, continuations included
};

// Reads the headers of one file (the signature may follow a self-extracting stub).
bool SniffVolume(const std::string& posixPath, SniffedVolume& volume);

}  // namespace bfrar
