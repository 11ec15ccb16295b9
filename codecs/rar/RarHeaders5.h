// The headers of RAR 5 archives (the RAR 5.0 technical note): a CRC-32, the header's
// size as a variable-length integer, then type, flags, the optional extra-area and
// data sizes, the type's own fields and the extra records. These parse one header
// already read into memory; the walker reads, decrypts and checks it first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RarEntry.h"

namespace rar {

enum : uint64_t { kHead5Main = 1, kHead5File = 2, kHead5Service = 3, kHead5Crypt = 4, kHead5End = 5 };
enum : uint64_t {
  kHead5HasExtra = 0x0001,
  kHead5HasData = 0x0002,
  kHead5SplitBefore = 0x0008,
  kHead5SplitAfter = 0x0010,
};

// Headers larger than this are damage: RAR itself writes none near it.
enum : size_t { kMaxHeader5Size = 0x200000 };

struct Block5 {
  uint64_t nType = 0;
  uint64_t nFlags = 0;
  uint64_t nDataSize = 0;
  size_t nFieldsPos = 0;  // where the type's own fields begin
  size_t nExtraPos = 0;   // where the extra area begins (its end is the header's end)
  size_t nSize = 0;       // the whole header, CRC and size field included
};

// How many bytes a header occupies, from its first bytes (CRC and the size field):
// 0 when more bytes are needed to tell (nAvail too small), and damage when the size
// is out of bounds.
size_t Header5TotalSize(const uint8_t* p, size_t nAvail);
// The common fields; checks the CRC first (false when it does not match).
bool ParseBlock5(const uint8_t* p, size_t nSize, Block5& b);

void ParseMain5(const uint8_t* p, const Block5& b, ArchiveInfo& info);

// Encryption, of the headers (type 4) or of an entry (its extra record 1).
struct Crypt5 {
  bool bPresent = false;
  bool bSupported = true;  // version 0 (AES-256) and a round count RAR allows
  unsigned nLog2Count = 0;
  uint8_t salt[16] = {};
  uint8_t iv[16] = {};
  bool bHasCheck = false;
  uint8_t check[12] = {};
  bool bUseMac = false;
};
void ParseCrypt5(const uint8_t* p, const Block5& b, Crypt5& crypt);

// A file (2) or service (3) header.
void ParseFile5(const uint8_t* p, const Block5& b, Entry& e, Crypt5& crypt);

struct End5 {
  bool bNextVolume = false;
};
void ParseEnd5(const uint8_t* p, const Block5& b, End5& end);

}  // namespace rar
