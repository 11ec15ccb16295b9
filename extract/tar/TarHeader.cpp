#include "TarHeader.h"

#include <cstring>

namespace tarfmt {

namespace {

constexpr size_t kChecksumOffset = 148;
constexpr size_t kChecksumLength = 8;

}  // namespace

uint32_t ParseOctalField(const char* pField, size_t nLength) {
  uint32_t nValue = 0;
  for (size_t i = 0; i < nLength; ++i) {
    const char c = pField[i];
    if (c == ' ') continue;
    if (c < '0' || c > '7') break;
    nValue = nValue * 8 + static_cast<uint32_t>(c - '0');
  }
  return nValue;
}

bool ParseNumber(const char* pField, size_t nLength, uint64_t* pValue) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pField);
  uint64_t nValue = 0;
  if (nLength > 0 && (p[0] & 0x80)) {
    if (p[0] & 0x40) return false;  // negative
    nValue = p[0] & 0x3F;
    for (size_t i = 1; i < nLength; ++i) {
      if (nValue >> 56) return false;
      nValue = (nValue << 8) | p[i];
    }
    *pValue = nValue;
    return true;
  }
  for (size_t i = 0; i < nLength; ++i) {
    const char c = pField[i];
    if (c == ' ') continue;
    if (c < '0' || c > '7') break;
    if (nValue >> 61) return false;
    nValue = nValue * 8 + static_cast<uint64_t>(c - '0');
  }
  *pValue = nValue;
  return true;
}

namespace {

// The sum of the block's bytes, the checksum field counted as blanks. The whole
// block is summed in one run and the field taken out after: a sum taken of every
// header, twice in a run.
template <class TByte, class TSum>
TSum SumAroundChecksum(const unsigned char* pBlock, TSum nWhole) {
  TSum nSum = nWhole + ' ' * kChecksumLength;
  for (size_t i = kChecksumOffset; i < kChecksumOffset + kChecksumLength; ++i) nSum -= static_cast<TByte>(pBlock[i]);
  return nSum;
}

// The bytes' sum taken eight at a time: a word's bytes go by pairs into four 16-bit
// lanes, which a block's 64 words cannot overflow (64 * 2 * 255 < 65536). A byte at
// a time cost more than the rest of reading a header.
uint32_t SumOfBytes(const unsigned char* pBlock) {
  const uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  uint64_t nLanes = 0;
  for (size_t i = 0; i < kBlockSize; i += 8) {
    uint64_t nWord;
    memcpy(&nWord, pBlock + i, sizeof nWord);
    nLanes += (nWord & kEvenBytes) + ((nWord >> 8) & kEvenBytes);
  }
  nLanes = (nLanes & 0x0000FFFF0000FFFFull) + ((nLanes >> 16) & 0x0000FFFF0000FFFFull);
  return static_cast<uint32_t>((nLanes & 0xFFFFFFFFu) + (nLanes >> 32));
}

// The sum of the bytes read as signed, as some old writers took it.
int32_t SignedSumOfBytes(const unsigned char* pBlock) {
  int32_t nSum = 0;
  for (size_t i = 0; i < kBlockSize; ++i) nSum += static_cast<signed char>(pBlock[i]);
  return nSum;
}

}  // namespace

uint32_t HeaderChecksum(const unsigned char* pBlock) {
  return SumAroundChecksum<unsigned char, uint32_t>(pBlock, SumOfBytes(pBlock));
}

bool ChecksumMatches(const unsigned char* pBlock) {
  uint64_t nStored = 0;
  if (!ParseNumber(reinterpret_cast<const char*>(pBlock) + kChecksumOffset, kChecksumLength, &nStored)) return false;
  if (nStored == HeaderChecksum(pBlock)) return true;
  return static_cast<int64_t>(nStored) == SumAroundChecksum<signed char, int32_t>(pBlock, SignedSumOfBytes(pBlock));
}

bool IsZeroBlock(const unsigned char* pBlock) {
  for (size_t i = 0; i < kBlockSize; ++i) {
    if (pBlock[i]) return false;
  }
  return true;
}

}  // namespace tarfmt
