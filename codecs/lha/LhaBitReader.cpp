/*
 * Buffers the packed data for the bit reader: Attach resets every counter and flag, Refill reads
 * the next piece without going past the packed size, and TakeBytes hands out buffered bytes in
 * place.
 */
#include "LhaBitReader.h"

void CLhaBitReader::Attach(CByteSource* pInput, LONGLONG nPackedSize, BYTE* pBuffer, int nBufferSize) {
  m_pInput = pInput;
  m_nPackedLeft = nPackedSize < 0 ? -1 : nPackedSize;
  m_nBytesRead = 0;
  m_bEnded = false;
  m_pBuffer = pBuffer;
  m_nBufferSize = nBufferSize;
  m_pPos = m_pEnd = pBuffer;
  m_nBitBuf = 0;
  m_nBitCount = 0;
  m_nFakeBits = 0;
  m_bByteOverrun = false;
}

bool CLhaBitReader::Refill() {
  if (m_bEnded || m_nPackedLeft == 0) return false;
  int nWant = m_nBufferSize;
  // Caps the read at what is left: with 100 bytes left and a 32768-byte buffer, only 100 are asked
  // for.
  if (m_nPackedLeft > 0 && m_nPackedLeft < nWant) nWant = static_cast<int>(m_nPackedLeft);
  size_t nRead = m_pInput->Read(m_pBuffer, static_cast<size_t>(nWant));
  if (nRead == 0) {
    m_bEnded = true;
    return false;
  }
  // A count above nWant from the source is held to nWant.
  const int nGot = nRead > static_cast<size_t>(nWant) ? nWant : static_cast<int>(nRead);
  if (m_nPackedLeft > 0) m_nPackedLeft -= nGot;
  m_nBytesRead += nGot;
  m_pPos = m_pBuffer;
  m_pEnd = m_pBuffer + nGot;
  return true;
}

int CLhaBitReader::TakeBytes(const BYTE** ppData, int nMax) {
  if (m_pPos == m_pEnd && !Refill()) return 0;
  int n = static_cast<int>(m_pEnd - m_pPos);
  if (n > nMax) n = nMax;
  *ppData = m_pPos;
  m_pPos += n;
  return n;
}
