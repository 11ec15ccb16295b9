// The LZH entry header as the reader takes it: levels 0 to 3 with their extended
// headers, checked byte sum and header CRC, and the search for the first header behind
// an executable stub. The bytes are hostile: every size is checked against what was
// read, and a header that does not add up ends the walk.
#pragma once

#include <afx.h>

#include <cstdint>
#include <string>

class CArchiveInput;

namespace lzhfmt {

const size_t kFixedSize = 21;          // what every level has before its own part
const size_t kLevel2BaseSize = 26;
const size_t kLevel3BaseSize = 32;
const size_t kMaxExtendedBytes = 65535;  // all extended headers of one entry
const size_t kMaxLevel3ExtendedBytes = 1 << 20;
const size_t kStubSearch = 102400;
const uint32_t kCodePage932 = 932;
const uint32_t kCodePageUtf8 = 65001;

struct Header {
  int nLevel = 0;  // kept also when the header is refused
  char szMethod[6] = {};
  uint32_t nPackedSize = 0;
  uint32_t nSize = 0;
  uint32_t nTime = 0;  // DOS date << 16 | DOS time, or Unix seconds at level 2
  uint16_t nAttribute = 0;
  uint16_t nCrc = 0;
  bool bHasCrc = true;  // LHarc's oldest level-0 headers end with the name: their data has no CRC
  uint16_t nUnixMode = 0;  // 0 where no Unix extension gives it
  uint32_t nCodePage = 0;  // the code page its extended header names the path in; 0: none
  std::string path;  // the folder part, then the name, 0xFF turned into '\\'; raw bytes
  bool bNulInName = false;  // a NUL inside the stored name or folder: path holds what stands before it
  ULONGLONG nOffset = 0;
  ULONGLONG nDataStart = 0;
};

// FALSE at the end of the archive or at a header that fails a check; then the input
// stands anywhere. TRUE: the header is loaded and the input stands at its packed data.
BOOL ReadHeader(CArchiveInput& input, Header& header);

// Where the first header lies among the first kStubSearch bytes (-1: nowhere).
LONGLONG FindFirstHeader(CArchiveInput& input);
// Whether the archive's start holds a header that fails its checks, where the first
// header that passes lies later: a stub before an archive never carries the marks of a
// header at its very start, a header damaged in one byte keeps four of its five (the
// method's "-l", its other letter and closing '-', a level of 0 to 3).
BOOL StartsWithDamagedHeader(CArchiveInput& input, ULONGLONG nFirstHeader);

// How a walk ended that found no header at nOffset: at the end mark (a 0 byte that
// no header follows), at the end of the file without the mark, or where the archive
// is damaged: a header that fails its checks, an entry whose data runs past the end
// of the file, or an end mark behind which a header still lies (a header whose first
// byte, or the whole of it, was damaged to 0 reads as the mark).
enum WalkEnd { kEndMark, kEndMissing, kEndDamaged };
WalkEnd WalkEndAt(CArchiveInput& input, ULONGLONG nOffset);

// Whether the method is one of LArc's, whose archives may end without the end mark.
BOOL IsLarcMethod(const Header& header);

BOOL IsFolderMethod(const Header& header);

// Whether a Unix extension marks the entry a symbolic link.
BOOL IsUnixLink(const Header& header);
uint16_t Crc16(uint16_t nCrc, const unsigned char* p, size_t n);

}  // namespace lzhfmt
