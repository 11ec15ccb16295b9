// One bzip2 block made from its first stage's output (the input with runs of four
// and more equal bytes shortened to four and a count): the block sort, the
// move-to-front and zero-run coding, up to six Huffman tables chosen per fifty
// symbols, and the block's bits from its signature to its last symbol.
//
// The block sort is a suffix sort (libdivsufsort) of the block turned to start at
// its least rotation. A block that is not a repetition of a shorter string turned so
// is a Lyndon word, and the order of a Lyndon word's suffixes is the order of its
// rotations, so the suffix array is the order the format asks for. A block that is a
// repetition of a shorter word w is sorted as w is, each of w's rotations standing
// for as many equal rotations of the block as w repeats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace bzip2fmt {

// Where the least rotation of the n bytes at p starts (the first such place).
size_t LeastRotation(const unsigned char* p, size_t n);

// Whether the n bytes at p are a Lyndon word: smaller than each of their other
// rotations, which also means they repeat no shorter string.
bool IsLyndonWord(const unsigned char* p, size_t n);

// The block sort of the n bytes at p (1 to 900,000): the last byte of each rotation
// in the sorted order of the rotations into pLast (n bytes), the rank of the rotation
// that starts at p[0] into *pnOrigin, and each byte that occurs marked in pInUse (256
// entries). Leaves p turned to its least rotation; pSuffixes (n entries) is its room
// to work.
bool SortRotations(unsigned char* p, size_t n, int32_t* pSuffixes, unsigned char* pLast, uint32_t* pnOrigin,
                   bool* pInUse);

}  // namespace bzip2fmt

class CBzip2BlockEncoder {
public:
  CBzip2BlockEncoder();
  ~CBzip2BlockEncoder();
  CBzip2BlockEncoder(const CBzip2BlockEncoder&) = delete;
  CBzip2BlockEncoder& operator=(const CBzip2BlockEncoder&) = delete;

  enum Result { kEncoded, kNoMemory, kFailed };
  // Makes the block of the n bytes at pRuns (1 to 900,000 bytes), whose input had the
  // CRC nCrc. Leaves pRuns turned (see SortRotations). The arrays it needs are kept
  // for the next block.
  Result Encode(unsigned char* pRuns, size_t n, uint32_t nCrc);
  // The block's bits from the top bit of the first byte, until the next Encode.
  const unsigned char* GetBits() const;
  uint64_t GetBitCount() const;

  // What it holds between blocks.
  size_t GetMemory() const;

private:
  struct Work;
  std::unique_ptr<Work> m_pWork;
};
