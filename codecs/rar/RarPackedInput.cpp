/*
 * Gives an entry's packed bytes through a 64 KB buffer. Refill keeps the undeciphered tail, reads
 * from the current part and asks the part source for the next part when one ends. It deciphers
 * only whole cipher blocks, and Read copies out what is ready.
 */
#include "RarPackedInput.h"

#include "Crc32.h"

#include <cstring>

#include "RarError.h"

namespace rar {

namespace {
enum : size_t { kBufferSize = 0x10000 };
}

// Left unwritten until read into: a small archive's data touches only the pages it fills.
CPackedInput::CPackedInput() : m_buffer(std::make_unique_for_overwrite<uint8_t[]>(kBufferSize)) {}

void CPackedInput::Begin(CVolume* pVolume, uint64_t nOffset, uint64_t nSize, CPartSource* pParts, CDataCipher* pCipher) {
  m_pVolume = pVolume;
  m_nOffset = nOffset;
  m_nLeft = nSize;
  m_pParts = pParts;
  m_pCipher = pCipher;
  m_nPos = m_nReady = m_nRaw = 0;
  m_nRawTotal = 0;
  m_nPartCrc = 0;
}

bool CPackedInput::Refill() {
  // Bytes read but not yet deciphered are less than one cipher block. They move to the front so
  // the block they start is completed by the next read.
  size_t nTail = m_nRaw - m_nReady;
  memmove(m_buffer.get(), m_buffer.get() + m_nReady, nTail);
  m_nRaw = nTail;
  m_nPos = m_nReady = 0;
  while (m_nRaw < kBufferSize) {
    if (m_nLeft == 0) {
      // The part source gets the CRC-32 of the finished part's bytes as stored, before
      // deciphering. The CRC restarts for the new part.
      if (!m_pParts || !m_pParts->NextPart(&m_nPartCrc, m_pVolume, m_nOffset, m_nLeft)) break;
      m_nPartCrc = 0;
      continue;
    }
    size_t nWant = kBufferSize - m_nRaw;
    if (nWant > m_nLeft) nWant = static_cast<size_t>(m_nLeft);
    size_t nGot = m_pVolume->ReadAt(m_nOffset, m_buffer.get() + m_nRaw, nWant);
    m_nOffset += nGot;
    m_nLeft -= nGot;
    m_nPartCrc = crc::Crc32(m_nPartCrc, m_buffer.get() + m_nRaw, nGot);
    m_nRaw += nGot;
    m_nRawTotal += nGot;
    // The header promised more than the volume holds.
    if (nGot < nWant) {
      // A short read before the end of the volume is a read error. At the end, the data simply
      // stops, and no further parts are taken.
      if (m_nOffset < m_pVolume->Size()) Fail(Error::kReadError);
      m_nLeft = 0;
      m_pParts = nullptr;
      break;
    }
  }
  if (m_pCipher) {
    // Example: 100 raw bytes with 16-byte blocks make 96 bytes ready and leave 4 for later.
    m_nReady = m_nRaw - m_nRaw % m_pCipher->BlockSize();
    m_pCipher->Decrypt(m_buffer.get(), m_nReady);
  } else {
    m_nReady = m_nRaw;
  }
  return m_nReady > 0;
}

size_t CPackedInput::Read(void* pData, size_t nBytes) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  size_t nDone = 0;
  while (nDone < nBytes) {
    // Read returns fewer bytes than asked for only when no more whole blocks can be had.
    if (m_nPos == m_nReady && !Refill()) break;
    size_t n = m_nReady - m_nPos;
    if (n > nBytes - nDone) n = nBytes - nDone;
    memcpy(p + nDone, m_buffer.get() + m_nPos, n);
    m_nPos += n;
    nDone += n;
  }
  return nDone;
}

}  // namespace rar
