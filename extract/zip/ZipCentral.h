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

// All the walk keeps of a record, for a directory of a million records: where the
// local header it names lies, and where the record itself lies, to be read again
// when the walk meets its entry. Positions have 32 bits: the reader opens no archive
// that large.
struct CentralEntry {
  uint32_t nLocalOffset;  // from the file's start, whatever stub comes before the archive
  uint32_t nRecordPos;
};

// A record as the walk holds it against a local header: the key of the name it
// gives, its CRC, sizes (those of ZIP64 taken as the local header's are) and method,
// and what it says of the entry beside its name.
struct CentralRecord {
  enum : uint8_t {
    kEncrypted = 1,
    kLink = 2,    // a symbolic link made on Unix
    kFolder = 4,  // a folder by its attributes, whatever its name ends in
  };
  NameKey key;
  uint32_t nCrc = 0;
  uint32_t nPackedSize = 0;
  uint32_t nSize = 0;
  uint16_t nMethod = 0;
  uint8_t nKind = 0;  // of the bits above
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
// them by some writers and held at 0xFFFF by others. A directory that counts from
// past the start of a file that begins with a local header is that of an archive
// stored in an entry (missing: the file's own is lost), and one of no entries behind
// a local header is damaged. A file of 4 GiB or more is not read. *pnDirectoryStart
// is where the taken end record's directory begins, what lies behind it being no
// entry's (the file's length when no end record is taken).
CentralResult ReadCentralDirectory(const ReadAtFunction& readAt, uint64_t nFileLength,
                                   std::vector<CentralEntry>* pEntries, uint64_t* pnDirectoryStart = nullptr);

// The record read again from its place; false when it no longer reads.
bool ReadCentralRecord(const ReadAtFunction& readAt, const CentralEntry& entry, CentralRecord* pRecord);

// The name a record gives, read again from its place; empty when it no longer reads.
std::string CentralName(const ReadAtFunction& readAt, const CentralEntry& entry);

}  // namespace zipfmt
