// The mirror of the GCA reader, for tests only: a range encoder with the decoder's
// models, move-to-front and runs, a plain block sort, LZP, the cipher and an archive
// writer for every head form. No GCA archiver exists here, so the fixtures and the
// tests' archives come from this encoder; the tests guard it against mistakes that a
// mirror would share with the reader by the format's own fixed vectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gcatest {

using Bytes = std::vector<uint8_t>;

class RangeEncoder {
public:
  void Bit(uint32_t& p, unsigned nShift, unsigned bit);
  void MixedBit(uint32_t& p0, unsigned s0, uint32_t& p1, unsigned s1, uint32_t w, unsigned bit);
  void PlainBit(unsigned bit);
  void Tree(uint32_t* pTable, int nBits, unsigned nShift, unsigned value);
  void TreeMixed(uint32_t* p0, uint32_t* p1, int nBits, unsigned s0, unsigned s1, uint32_t w, unsigned value);
  void Number(uint32_t* pTable, unsigned nLimit, unsigned nShift, uint32_t value);
  void NumberMixed(uint32_t* p0, uint32_t* p1, unsigned nLimit, unsigned s0, unsigned s1, uint32_t w,
                   uint32_t value);
  Bytes Finish();

private:
  void Normalize();
  void ShiftOut();
  void Tail(unsigned i, uint32_t value);
  Bytes m_out{0};  // the first byte is skipped by the decoder
  uint64_t m_nLow = 0;
  uint32_t m_nRange = 0x80000000u;
};

// The block sort: the last column and the row of the unrotated block.
void BlockSort(const Bytes& data, Bytes& last, uint32_t& nPrimary);
// Stage 1 of the encoder, with the parameters word of a "GCF2" block.
Bytes EncodeSymbols(const Bytes& last, uint32_t nParams);
// LZP: the literals that go to the block sort and stream 2.
void LzpEncode(const Bytes& data, Bytes& literals, Bytes& stream);

enum BlockKind { kStored, kCodedFixed, kCodedParams };
struct BlockOptions {
  BlockKind kind = kCodedFixed;
  uint32_t nParams = 0x11005600u;  // the "GCF1" parameters
  uint32_t nBlockSize = 1048576;
};
Bytes EncodeBlock(const Bytes& data, const BlockOptions& options);
Bytes EncodeSequence(const Bytes& data, const BlockOptions& options);

// The keystream of the format (as the reader's, written independently here).
class Cipher {
public:
  explicit Cipher(const std::string& strKey);
  void Crypt(uint8_t* p, size_t n);

private:
  uint32_t Draw();
  uint32_t m_mt[624];
  unsigned m_nIndex = 624;
  uint32_t m_nCounter = 0, m_nWord = 0;
};
// The generator alone, seeded as the 1998 reference seeds it.
std::vector<uint32_t> ReferenceOutputs(uint32_t nSeed, int nCount);

uint32_t Crc32(const Bytes& data, uint32_t nCrc = 0);

struct Entry {
  std::string name;  // as stored: CP932 bytes, '\\' between levels
  Bytes data;
  bool bFolder = false;
  uint32_t nAttributes = 0x20;
  uint64_t nTime = 0x01D0000000000000ull;
  bool bBadCrc = false;  // stores a CRC that does not match
  bool bDeclareSize = false;  // stores nDeclaredSize as the original size instead
  uint64_t nDeclaredSize = 0;
};

enum HeadForm { kGca0, kGca1, kGca3 };
struct ArchiveOptions {
  HeadForm form = kGca0;
  bool bSolid = false;        // GCA3 only: GCA1 is always solid
  bool bPointerHead = false;  // a "GCAX" head first (always for GCA3)
  bool bHeaderCoded = false;
  bool bHeaderEnciphered = false;
  bool bHeaderCrc = true;
  bool bDataCoded = true;
  bool bDataEnciphered = false;
  std::string strPassword;     // empty: the default key text
  Bytes sfxStub;               // bytes before a "GCAS" block, which then leads the archive
  BlockOptions blocks;
  uint32_t nDeclaredTableSize = 0;  // a coded header's decoded length when not 0
};
Bytes WriteArchive(const std::vector<Entry>& entries, const ArchiveOptions& options);

extern const char* const kDefaultKeyText;
extern const char* const kHeaderKeyWord;

}  // namespace gcatest
