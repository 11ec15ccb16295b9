// The TAR header block: POSIX ustar, with the GNU records for long names and the
// pax records for names and sizes that do not fit. Readers and writers share it.
#pragma once

#include <cstddef>
#include <cstdint>

struct TarHeader {
  char name[100];
  char mode[8];
  char uid[8];
  char gid[8];
  char size[12];
  char mtime[12];
  char chksum[8];
  char typeflag;
  char linkname[100];
  char magic[6];
  char version[2];
  char uname[32];
  char gname[32];
  char devmajor[8];
  char devminor[8];
  char prefix[155];
  char padding[12];
};
static_assert(sizeof(TarHeader) == 512, "a header is one block");

namespace tarfmt {

constexpr size_t kBlockSize = 512;
constexpr uint32_t kModeFolder = 0x4000;     // S_IFDIR, as some writers mark folders
constexpr uint32_t kModeOwnerWrite = 0x80;

// Octal digits from the start of a field; blanks are passed over wherever they
// stand and anything else ends the number.
uint32_t ParseOctalField(const char* pField, size_t nLength);
// A numeric field of any width: octal as above, or GNU's base-256 form (first byte
// 0x80) for values octal cannot hold. FALSE for a negative or too large value.
bool ParseNumber(const char* pField, size_t nLength, uint64_t* pValue);

// The sum of the header's bytes as unsigned values, its checksum field counted as blanks.
uint32_t HeaderChecksum(const unsigned char* pBlock);
// Whether the stored checksum matches; old writers summed signed bytes, and that
// sum counts too.
bool ChecksumMatches(const unsigned char* pBlock);
bool IsZeroBlock(const unsigned char* pBlock);

// Bytes of padding after nSize bytes of data, up to the next block.
inline uint64_t PaddingAfter(uint64_t nSize) { return (kBlockSize - nSize % kBlockSize) % kBlockSize; }

}  // namespace tarfmt
