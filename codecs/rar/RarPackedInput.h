// The packed bytes of one entry as its decoder reads them: the entry's part in each
// volume one after another, deciphered when the entry is encrypted. The cipher chain
// runs on across volumes, as RAR splits an entry after encrypting it.
#pragma once

#include <cstdint>
#include <memory>

#include "../ByteSource.h"
#include "RarCrypto.h"
#include "RarVolume.h"

namespace rar {

// Moves the walk to the entry's next part; the walker does this, as it owns the
// volumes. Throws Error::kMissingVolume or kDamagedHeader.
class CPartSource {
public:
  virtual ~CPartSource() = default;
  // The next part's volume, offset and size; false when the entry has no more parts.
  // pFinishedCrc: the CRC-32 of the packed bytes of the part just read whole, or null
  // when they were passed over.
  virtual bool NextPart(const uint32_t* pFinishedCrc, CVolume*& pVolume, uint64_t& nOffset, uint64_t& nSize) = 0;
};

class CPackedInput : public CByteSource {
public:
  CPackedInput();
  // pCipher may be null; the input keeps it only for this entry.
  void Begin(CVolume* pVolume, uint64_t nOffset, uint64_t nSize, CPartSource* pParts, CDataCipher* pCipher);
  size_t Read(void* pData, size_t nBytes) override;
  // Packed bytes taken from the volumes so far.
  uint64_t RawRead() const { return m_nRawTotal; }

private:
  bool Refill();

  CVolume* m_pVolume = nullptr;
  uint64_t m_nOffset = 0;
  uint64_t m_nLeft = 0;
  CPartSource* m_pParts = nullptr;
  CDataCipher* m_pCipher = nullptr;
  std::unique_ptr<uint8_t[]> m_buffer;
  size_t m_nPos = 0;     // next byte to give
  size_t m_nReady = 0;   // bytes deciphered and ready
  size_t m_nRaw = 0;     // bytes read into the buffer (ready + an undeciphered tail)
  uint64_t m_nRawTotal = 0;
  uint32_t m_nPartCrc = 0;  // of the current part's packed bytes, as stored
};

}  // namespace rar
