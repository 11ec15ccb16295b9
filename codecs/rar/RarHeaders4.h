// The headers of RAR 1.5 to 4.x archives (the format of RAR's technical note since
// 1.50): blocks of a 7-byte base (CRC-16 of the rest, type, flags, size) with an added
// data size where flag 0x8000 says so. These parse one block already read into memory;
// the walker reads, decrypts and checks it first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RarEntry.h"

namespace rar {

enum : uint8_t {
  kBlock4Marker = 0x72,
  kBlock4Main = 0x73,
  kBlock4File = 0x74,
  kBlock4OldComment = 0x75,
  kBlock4OldAv = 0x76,
  kBlock4OldSub = 0x77,
  kBlock4OldRecovery = 0x78,
  kBlock4OldSign = 0x79,
  kBlock4Sub = 0x7A,
  kBlock4End = 0x7B,
};

enum : uint16_t {
  kMain4Volume = 0x0001,
  kMain4Comment = 0x0002,
  kMain4Lock = 0x0004,
  kMain4Solid = 0x0008,
  kMain4NewNaming = 0x0010,
  kMain4Recovery = 0x0040,
  kMain4Password = 0x0080,
  kMain4FirstVolume = 0x0100,
  kMain4EncryptVer = 0x0200,
};

enum : uint16_t {
  kFile4SplitBefore = 0x0001,
  kFile4SplitAfter = 0x0002,
  kFile4Password = 0x0004,
  kFile4Comment = 0x0008,
  kFile4Solid = 0x0010,
  kFile4DictMask = 0x00E0,
  kFile4Directory = 0x00E0,
  kFile4Large = 0x0100,
  kFile4Unicode = 0x0200,
  kFile4Salt = 0x0400,
  kFile4ExtTime = 0x1000,
  kBlock4Long = 0x8000,
};

enum : uint16_t { kEnd4NextVolume = 0x0001, kEnd4DataCrc = 0x0002, kEnd4VolumeNumber = 0x0008 };

enum : size_t { kBlock4BaseSize = 7, kMaxBlock4Size = 0xFFFF };

struct Block4 {
  uint8_t nType = 0;
  uint16_t nFlags = 0;
  uint16_t nHeadSize = 0;
  uint64_t nDataSize = 0;  // the bytes after the header that belong to the block
};

// The base fields from the first 7 bytes; false when the size cannot hold them.
bool ParseBlock4Base(const uint8_t* p, Block4& b);
// The data size, from the whole header (it lies past the base).
void ParseBlock4DataSize(const uint8_t* p, Block4& b);
// Whether the stored CRC-16 fits: over the whole header, or, for blocks that embed an
// old-style comment, over the part before the comment, as RAR 1.5-2.x computed it.
bool Block4CrcMatches(const uint8_t* p, const Block4& b);
// The old sub-blocks of RAR 2.x (owner names and the like) count the bytes of their
// data into the header's CRC: p holds the header and then nDataSize bytes.
bool OldSubBlock4CrcMatches(const uint8_t* p, const Block4& b);

void ParseMain4(const uint8_t* p, const Block4& b, ArchiveInfo& info);

struct File4Extra {
  bool bHasSalt = false;
  uint8_t salt[8] = {};
};
// A file (0x74) or service (0x7A) header.
void ParseFile4(const uint8_t* p, const Block4& b, Entry& e, File4Extra& extra);

struct End4 {
  bool bNextVolume = false;
  bool bHasVolumeNumber = false;
  unsigned nVolumeNumber = 0;
};
void ParseEnd4(const uint8_t* p, const Block4& b, End4& end);

// RAR 3's compact Unicode names: the OEM name, a zero, and the UTF-16 name coded
// against it. Gives UTF-8, up to a zero character; *pNul is set when one is there.
std::string DecodeUnicodeName4(const uint8_t* pOem, size_t nOem, const uint8_t* pEnc, size_t nEnc,
                               bool* pNul = nullptr);

}  // namespace rar
