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
// block is summed in one run of a length the compiler's vector adds divide evenly,
// and the field taken out after: a sum taken of every header, twice in a run.
template <class TByte, class TSum>
TSum SumAroundChecksum(const unsigned char* pBlock) {
  TSum nSum = ' ' * kChecksumLength;
  for (size_t i = 0; i < kBlockSize; ++i) nSum += static_cast<TByte>(pBlock[i]);
  for (size_t i = kChecksumOffset; i < kChecksumOffset + kChecksumLength; ++i) nSum -= static_cast<TByte>(pBlock[i]);
  return nSum;
}

}  // namespace

uint32_t HeaderChecksum(const unsigned char* pBlock) { return SumAroundChecksum<unsigned char, uint32_t>(pBlock); }

bool ChecksumMatches(const unsigned char* pBlock) {
  uint64_t nStored = 0;
  if (!ParseNumber(reinterpret_cast<const char*>(pBlock) + kChecksumOffset, kChecksumLength, &nStored)) return false;
  if (nStored == HeaderChecksum(pBlock)) return true;
  return static_cast<int64_t>(nStored) == SumAroundChecksum<signed char, int32_t>(pBlock);
}

bool IsZeroBlock(const unsigned char* pBlock) {
  for (size_t i = 0; i < kBlockSize; ++i) {
    if (pBlock[i]) return false;
  }
  return true;
}

}  // namespace tarfmt
