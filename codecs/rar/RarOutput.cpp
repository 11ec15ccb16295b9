/*
 * Counts the bytes a decoder produces, hashes them with CRC-32 or BLAKE2sp, and passes them to the
 * sink. When the size is known, output is cut off at the entry's size.
 */
#include "RarOutput.h"

#include "Crc32.h"

#include "RarError.h"

namespace rar {

void COutput::Begin(CByteSink* pSink, bool bBlake2, uint64_t nLimit, bool bKnown) {
  m_pSink = pSink;
  m_bBlake2 = bBlake2;
  m_nLimit = nLimit;
  m_bKnown = bKnown;
  m_nWritten = 0;
  m_bOverflow = false;
  m_nCrc = 0;
  if (bBlake2) m_blake2.Reset();
}

void COutput::Write(const uint8_t* p, size_t n) {
  // Bytes past the limit are flagged and dropped before they are hashed, counted or written.
  if (m_bKnown && n > m_nLimit - m_nWritten) {
    n = static_cast<size_t>(m_nLimit - m_nWritten);
    m_bOverflow = true;
  }
  if (n == 0) return;
  if (m_bBlake2) m_blake2.Update(p, n);
  else m_nCrc = crc::Crc32(m_nCrc, p, n);
  m_nWritten += n;
  if (m_pSink && m_pSink->Write(p, n) != n) Fail(Error::kWriteError);
}

}  // namespace rar
