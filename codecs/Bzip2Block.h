// One bzip2 block decoded from its bits: the code tables, the symbols, the block sort
// undone, and then its bytes given out with the first stage's runs restored and the
// block's CRC counted. The streams and the multi-core decoder build on it; it knows
// nothing of where its input comes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace bzip2fmt {

const uint64_t kBlockMagic = 0x314159265359ull;
const uint64_t kEndMagic = 0x177245385090ull;

// The most bits a block of the level may take. A block is its symbols, at most the
// block size plus one, in codes of at most 20 bits, plus its tables and selectors; the
// format lets a damaged or hostile block grow its tables without end, and such a block
// is taken as damaged, so that nothing reads ahead without bound.
uint64_t MaxBlockBits(int nLevel);

// bzip2's CRC: CRC-32 fed from the top bit down. Run on from nCrc, the bare register
// (start with 0xFFFFFFFF, invert at the end).
uint32_t CrcUpdate(uint32_t nCrc, const unsigned char* p, size_t n);

// How the CRCs of a stream's blocks combine into the stream's.
inline uint32_t CombineCrc(uint32_t nCombined, uint32_t nBlockCrc) {
  return ((nCombined << 1) | (nCombined >> 31)) ^ nBlockCrc;
}

}  // namespace bzip2fmt

class CBzip2Block {
public:
  enum Result {
    kDecoded,
    kShort,    // the block needs bits past those given, or more than a block may take
    kDamaged,  // the bits given can be no block
  };

  CBzip2Block();
  ~CBzip2Block();
  CBzip2Block(const CBzip2Block&) = delete;
  CBzip2Block& operator=(const CBzip2Block&) = delete;

  // Room a caller lends for undoing the sort, used up by the time Decode returns: so a
  // caller that keeps each block's output lends the pieces the output goes to next, and
  // the decoder keeps no room of its own for it. Pieces are of a multiple of 4096 bytes.
  struct Scratch {
    unsigned char* const* ppPieces;
    size_t nPieces;
    size_t nPieceSize;
  };
  // The room lent that any block of the level can use.
  static size_t ScratchFor(int nLevel);

  // Decodes the block whose signature begins nBit bits into the nBytes at p, in a stream
  // of level nLevel (1-9). Reads nothing outside those bytes; readies the output.
  Result Decode(const unsigned char* p, size_t nBytes, uint64_t nBit, int nLevel, const Scratch* pScratch = nullptr);
  // The first bit after the block, counted as nBit was; and the CRC the block stores.
  uint64_t GetEndBit() const { return m_nEndBit; }
  uint32_t GetStoredCrc() const { return m_nStoredCrc; }

  // The next bytes of the block, from where the last call ended; 0 once all are given.
  size_t Emit(unsigned char* pOut, size_t nLength);
  bool AllEmitted() const { return m_nLeft == 0 && m_nRepeat == 0; }
  // Once all are given: the bytes are whole and match the stored CRC.
  bool Good() const { return AllEmitted() && m_nSame < 4 && ~m_nCrc == m_nStoredCrc; }
  // Gives the bytes again from the first.
  void Rewind();

  // What the decoder holds; Release gives it back until the next Decode.
  size_t GetMemory() const { return m_nCapacity * sizeof(uint32_t) + m_nPoolSize; }
  void Release();

private:
  struct Tables;

  Result DecodeSymbols(const unsigned char* p, size_t nBytes, uint64_t nBit, int nLevel);
  uint32_t* Grow(uint32_t nNeed, uint32_t nKept, uint32_t nMaxSize);
  void Unsort();
  unsigned char* PoolPiece(uint32_t nPiece) const;
  bool WalkInParts(uint32_t nFirst);

  // Each byte of the sorted block, and where the next one is; then the block's bytes.
  std::unique_ptr<uint32_t[]> m_tt;
  std::unique_ptr<unsigned char[]> m_pool;  // the bytes while the sort is undone
  const Scratch* m_pScratch = nullptr;      // used instead while Decode runs
  uint32_t m_nCapacity = 0;  // entries of m_tt
  size_t m_nPoolSize = 0;
  std::unique_ptr<Tables> m_tables;
  uint32_t m_nCount[256];  // of each byte in the block
  uint64_t m_nEndBit = 0;
  uint32_t m_nStoredCrc = 0;
  bool m_bRandomised = false;
  uint32_t m_nOrigin = 0;
  uint32_t m_nSize = 0;
  // Where the output stands.
  uint32_t m_nPos = 0;   // the next of the block's bytes
  uint32_t m_nLeft = 0;  // bytes after it
  unsigned m_nLast = 256;  // the byte before, 256 after a run ends
  unsigned m_nSame = 0;    // how many of it in a row, up to the four that make a run
  unsigned m_nRepeat = 0;  // copies of a run still to give
  int m_nRandToGo = 0;
  int m_nRandAt = 0;
  uint32_t m_nCrc = 0xFFFFFFFFu;
};
