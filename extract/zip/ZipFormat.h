// The pieces of the ZIP format that need no file and no window: the local file
// header and the traditional PKWARE cipher. The reader feeds them bytes; the
// fuzz target feeds them anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zipfmt {

constexpr uint32_t kLocalSignature = 0x04034B50;        // "PK\3\4"
constexpr uint32_t kDescriptorSignature = 0x08074B50;   // "PK\7\8"
constexpr size_t kLocalFixedSize = 26;                  // after the signature
constexpr size_t kEncryptionHeaderSize = 12;

enum : uint16_t {
  kFlagEncrypted = 0x0001,
  kFlagLengthAtEnd = 0x0008,  // sizes and CRC follow the data; the check byte is the time
  kFlagStrongEncryption = 0x0040,
  kFlagUtf8 = 0x0800,
};

enum : uint16_t {
  kMethodStore = 0,
  kMethodShrink = 1,
  kMethodReduce4 = 5,
  kMethodImplode = 6,
  kMethodDeflate = 8,
  kMethodDeflate64 = 9,
  kMethodAes = 99,
};

struct LocalHeader {
  uint16_t nVersion = 0;
  uint16_t nFlags = 0;
  uint16_t nMethod = 0;
  uint16_t nDosTime = 0;
  uint16_t nDosDate = 0;
  uint32_t nCrc = 0;
  uint32_t nPackedSize = 0;
  uint32_t nSize = 0;
  uint16_t nNameLength = 0;
  uint16_t nExtraLength = 0;
};

// The 26 bytes after the signature.
LocalHeader DecodeLocalFixed(const unsigned char* p);

// Whether a decoded header can be an entry at all: a method the reader knows the
// number of, and a name without NUL bytes. Anything else is taken for a stray signature in other data.
bool IsUsableHeader(const LocalHeader& header, const unsigned char* pName, size_t nNameBytes);

// A header of a method this reader does not decode (AES, bzip2, LZMA and the like)
// that still looks like a real entry: it is reported rather than passed over.
bool IsForeignMethodHeader(const LocalHeader& header, const unsigned char* pName, size_t nNameBytes);

// A header that would be usable but for a NUL byte inside its name (after at least
// one byte of name), as written to pass one name to a check and another to the file
// system: an entry to leave and report, rather than a stray signature.
bool IsNulNamedHeader(const LocalHeader& header, const unsigned char* pName, size_t nNameBytes);

// Whether the entry's data can be decoded here at all.
bool IsDecodable(const LocalHeader& header);

// Sizes of 0xFFFFFFFF stand for the 64-bit sizes of the extra field's ZIP64 record;
// those that fit 32 bits are taken over (larger ones stay, and exceed any archive
// this reader opens).
void ApplyZip64Extra(LocalHeader& header, const unsigned char* pExtra, size_t nExtraBytes);

// The entry's name as the program shows it (UTF-8), whole: a name too long for the
// file system is refused where it would be written, never cut.
std::string EntryName(const LocalHeader& header, const unsigned char* pName, size_t nNameBytes);

// The name in Info-ZIP's Unicode Path field (0x7075) of an extra field: true, with
// the name in UTF-8, when a field of version 1 lies whole inside the extra field,
// its CRC is that of the name field's bytes and its name is valid UTF-8 without
// NUL. A field that fails any of that belongs to a name since changed, or is
// damaged: the name field stands.
bool UnicodePathName(const unsigned char* pName, size_t nNameBytes, const unsigned char* pExtra, size_t nExtraBytes,
                     std::string* pUtf8);

// What an entry's name is made of in one header (local or central): the name
// field's bytes, the UTF-8 flag and whether a Unicode Path field of a version this
// reader knows stands in the extra field (one of another version is passed over, as
// the format's note says). The two headers of one entry name it alike unless one of
// them is damaged.
struct NameFields {
  std::string strBytes;
  bool bUtf8 = false;
  bool bUnicodePath = false;
  std::string strName;  // the name the reader takes from them
};

NameFields NameFieldsOf(uint16_t nFlags, const unsigned char* pName, size_t nNameBytes, const unsigned char* pExtra,
                        size_t nExtraBytes);

// The same, kept small for a directory of a million records: keyed hashes of the
// name field with its flag and of the name the header finally gives (a Unicode Path
// field's where it holds), and whether it carries such a field. The key is drawn
// afresh for each run of the program, so that an archive cannot be made to pass one
// name off as another.
struct NameKey {
  uint64_t nBytes = 0;
  uint32_t nName = 0;
  bool bUnicodePath = false;
};

NameKey KeyOf(const NameFields& fields);

// Whether two headers name an entry differently. The names they finally give decide:
// a writer may store the name field in one code page in the local header and in
// another in the directory, with the same Unicode Path name in both. Where the name
// fields agree, a Unicode Path field in one header alone is what some writers do.
bool NamesDisagree(const NameKey& a, const NameKey& b);

// An entry encrypted with a cipher this reader does not have: WinZip's AES
// (method 99, the real method in its 0x9901 field) or PKWARE's strong encryption.
bool IsForeignEncryption(const LocalHeader& header);

const char* MethodName(uint16_t nMethod);

// A deflated entry whose packed and full sizes together stay within this many bytes
// is inflated whole in memory; larger ones, and those whose sizes follow the data,
// piece by piece.
const size_t kWholeInflateLimit = 2u << 20;

// Whether the decrypted 12-byte encryption header fits the entry: its last byte
// is the high byte of the check value (the DOS time for entries whose sizes
// follow the data, else the CRC's top 16 bits).
bool EncryptionHeaderMatches(const unsigned char* pDecrypted, const LocalHeader& header);

}  // namespace zipfmt
