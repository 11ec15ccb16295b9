// One block of a GCA block sequence: "GCF0" stored, "GCF1" and "GCF2" coded through
// the three stages. The decoder owns the work buffers and the models, so a run
// allocates them once and every block reuses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "GcaCipher.h"
#include "GcaSymbolStage.h"

// Tags compared as little-endian words.
enum : uint32_t {
  kGcaTagStored = 0x30464347u,  // "GCF0"
  kGcaTagCoded = 0x31464347u,   // "GCF1"
  kGcaTagParams = 0x32464347u,  // "GCF2"
};

enum : uint32_t {
  kGcaMaxBlock = 1048576,                    // decoded and sorted bytes of one block
  kGcaBlockBuffer = kGcaMaxBlock + 32,       // a block's head and both streams
};

// Where blocks are read from. Bytes come deciphered when the data is enciphered, and
// a skip moves the keystream on as if the bytes had been read. Both throw
// TevException 5 when the bytes are not all there.
class GcaBlockInput {
public:
  virtual ~GcaBlockInput() = default;
  virtual void ReadExact(void* pData, size_t nBytes) = 0;
  virtual void SkipExact(uint64_t nBytes) = 0;
};

// A block sequence in memory, deciphered by pCipher when it is given.
class GcaMemoryBlockInput : public GcaBlockInput {
public:
  GcaMemoryBlockInput(const uint8_t* pData, size_t nSize, GcaCipher* pCipher = nullptr)
      : m_p(pData), m_nLeft(nSize), m_pCipher(pCipher) {}
  void ReadExact(void* pData, size_t nBytes) override;
  void SkipExact(uint64_t nBytes) override;
  size_t Left() const { return m_nLeft; }

private:
  const uint8_t* m_p;
  size_t m_nLeft;
  GcaCipher* m_pCipher;
};

class GcaBlockDecoder {
public:
  GcaBlockDecoder();
  // Decodes the next block; its n bytes are at Data() until the next call.
  uint32_t DecodeBlock(GcaBlockInput& in);
  // Passes over the next block without decoding it; its decoded length.
  uint32_t SkipBlock(GcaBlockInput& in);
  const uint8_t* Data() const { return m_decoded.data(); }

  // Decodes blocks until nBytes have come, into pOut; a block of 0 bytes while bytes
  // are still wanted, or more bytes than wanted, is damage.
  void DecodeSequence(GcaBlockInput& in, uint8_t* pOut, uint32_t nBytes);

private:
  std::vector<uint8_t> m_block;
  std::vector<uint8_t> m_decoded;
  std::vector<uint8_t> m_symbols;
  std::vector<uint8_t> m_sorted;
  std::vector<uint32_t> m_vector;
  std::vector<uint32_t> m_lzpTable;
  std::unique_ptr<GcaSymbolModels> m_models;
};
