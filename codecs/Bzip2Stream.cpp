#include "Bzip2Stream.h"

#include <bzlib.h>

namespace {

constexpr size_t kInPiece = 65536;

}  // namespace

namespace bzip2fmt {

int BlockLevel(const unsigned char* p, size_t n) { return n >= 4 && p[3] >= '0' && p[3] <= '9' ? p[3] - '0' : 0; }

}  // namespace bzip2fmt

struct CBzip2Stream::State {
  bz_stream stream;
};

CBzip2Stream::CBzip2Stream(CByteSource& input)
    : m_input(input), m_pState(new State()), m_pInBuffer(new char[kInPiece]), m_bOpen(false), m_nStreams(0) {}

CBzip2Stream::~CBzip2Stream() {
  if (m_bOpen) BZ2_bzDecompressEnd(&m_pState->stream);
  delete m_pState;
  delete[] m_pInBuffer;
}

bool CBzip2Stream::Fill() {
  const size_t nRead = m_input.Read(m_pInBuffer, kInPiece);
  m_pState->stream.next_in = m_pInBuffer;
  m_pState->stream.avail_in = static_cast<unsigned>(nRead);
  return nRead > 0;
}

size_t CBzip2Stream::Read(unsigned char* pBuffer, size_t nLength) {
  if (m_nStatus != kReading || nLength == 0) return 0;
  bz_stream& bs = m_pState->stream;
  size_t nDone = 0;
  while (nDone < nLength && m_nStatus == kReading) {
    if (bs.avail_in == 0 && !Fill()) {
      m_nStatus = m_bOpen || m_nStreams == 0 ? kDamaged : kEnded;
      break;
    }
    if (!m_bOpen) {
      // A further stream follows only where its signature does, as bzip2 reads it.
      if (m_nStreams > 0 && bs.next_in[0] != 'B') {
        m_nStatus = kEnded;
        break;
      }
      const unsigned nIn = bs.avail_in;
      char* pIn = bs.next_in;
      bs = bz_stream();
      bs.next_in = pIn;
      bs.avail_in = nIn;
      if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) {
        m_nStatus = kDamaged;
        break;
      }
      m_bOpen = true;
      ++m_nStreams;
    }
    const size_t nAsk = nLength - nDone > 0x40000000 ? 0x40000000 : nLength - nDone;
    bs.next_out = reinterpret_cast<char*>(pBuffer + nDone);
    bs.avail_out = static_cast<unsigned>(nAsk);
    const int nResult = BZ2_bzDecompress(&bs);
    nDone += nAsk - bs.avail_out;
    if (nResult == BZ_STREAM_END) {
      BZ2_bzDecompressEnd(&bs);
      m_bOpen = false;
    } else if (nResult == BZ_DATA_ERROR_MAGIC && m_nStreams > 1) {
      // Junk after the last stream that merely begins with 'B'.
      BZ2_bzDecompressEnd(&bs);
      m_bOpen = false;
      m_nStatus = kEnded;
    } else if (nResult != BZ_OK) {
      m_nStatus = kDamaged;
    }
  }
  return nDone;
}
