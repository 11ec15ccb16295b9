// The central directory at the end of a ZIP archive. Where it reads whole it decides
// the entries, their sizes and CRCs, and the local headers only say where each
// entry's data lies; a local header that says otherwise than its record is damaged.
// Without a sound directory the reader walks the local headers, and after a
// whole-archive walk holds what it met against what the directory lists: an entry
// the directory lists that the walk never met was cut off, passed over as damaged,
// or lies inside the data of another entry (the overlapping layout of zip bombs); an
// archive without a directory is cut short or was never finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZipFormat.h"

namespace zipfmt {

// A record as the walk needs it, small enough to keep a million of: where its local
// header lies, where the record itself lies (its name is read again from there for
// the log), the key of the name it gives, its flags, method, CRC and sizes (those of
// ZIP64 taken as the local header's are), and whether it is a symbolic link made on
// Unix. Positions have 32 bits: the reader opens no archive that large.
struct CentralEntry {
  uint64_t nNameBytes;
  uint32_t nLocalOffset;  // from the file's start, whatever stub comes before the archive
  uint32_t nRecordPos;
  uint32_t nUnicode;
  uint32_t nCrc;
  uint32_t nPackedSize;
  uint32_t nSize;
  uint16_t nFlags;
  uint16_t nMethod;
  bool bUnicodePath;
  bool bLink;
  NameKey Key() const {
    NameKey key;
    key.nBytes = nNameBytes;
    key.nUnicode = nUnicode;
    key.bUnicodePath = bUnicodePath;
    return key;
  }
};

enum CentralResult {
  kCentralMissing,  // no end record: the archive is cut short or was never finished
  kCentralWhole,    // every record the end record counts was read
  kCentralDamaged,  // an end record, but its directory does not read whole
};

// Reads nBytes at a file position; fewer at the end of the file.
typedef std::function<size_t(uint64_t nPos, unsigned char* pBuffer, size_t nBytes)> ReadAtFunction;

// The entries the directory lists, in its order, up to the first record that does not
// read as one; a ZIP64 archive's directory is found through its ZIP64 end records. An
// end record is taken only where the directory it names lies where it says, right
// before it, and not inside the comment of an earlier one that does. The directory
// is read to its end: without ZIP64 records a count of more than 16 bits was cut to
// them by some writers and held at 0xFFFF by others. A file of 4 GiB or more is not
// read. *pnDirectoryStart is where the taken end record's directory begins, what
// lies behind it being no entry's (the file's length when no end record is taken).
CentralResult ReadCentralDirectory(const ReadAtFunction& readAt, uint64_t nFileLength,
                                   std::vector<CentralEntry>* pEntries, uint64_t* pnDirectoryStart = nullptr);

// The name a record gives, read again from its place; empty when it no longer reads.
std::string CentralName(const ReadAtFunction& readAt, const CentralEntry& entry);

}  // namespace zipfmt
