#include "GzipStream.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr size_t kInPiece = 65536;
constexpr int kFlagExtra = 0x04;
constexpr int kFlagName = 0x08;
constexpr unsigned char kMagic1 = 0x1F;
constexpr unsigned char kMagic2 = 0x8B;
constexpr unsigned char kMethodDeflate = 8;
constexpr unsigned char kExtraBest = 2;
constexpr unsigned char kExtraFastest = 4;

void Put32(unsigned char* p, uint32_t n) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(n >> (8 * i));
}

}  // namespace

namespace gzipfmt {

bool HasMagic(const unsigned char* p, size_t n) { return n >= 2 && p[0] == 0x1F && (p[1] == 0x8B || p[1] == 0x9E); }

bool ParseHeader(const unsigned char* p, size_t n, GzipHeader* pHeader) {
  if (n < kFixedHeaderSize) return false;
  pHeader->nMethod = p[2];
  pHeader->nFlags = p[3];
  pHeader->nTime = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24);
  pHeader->bHasName = false;
  pHeader->strName.clear();
  if (!(pHeader->nFlags & kFlagName)) return true;
  size_t nPos = kFixedHeaderSize;
  if (pHeader->nFlags & kFlagExtra) {
    if (n < nPos + 2) return true;
    nPos += 2 + (p[nPos] | (p[nPos + 1] << 8));
  }
  if (nPos >= n) return true;
  const void* pNul = memchr(p + nPos, 0, n - nPos);
  size_t nLength = pNul ? static_cast<const unsigned char*>(pNul) - (p + nPos) : n - nPos;
  if (nLength > kMaxStoredName) nLength = kMaxStoredName;
  pHeader->bHasName = true;
  pHeader->strName.assign(reinterpret_cast<const char*>(p + nPos), nLength);
  return true;
}

const char* MethodName(int nMethod) {
  static const char* const names[] = {"Store",   "Shrink",  "Reduce1", "Reduce2", "Reduce3",
                                      "Reduce4", "Implode", "",        "Deflate", "Deflate64"};
  return nMethod >= 0 && nMethod < 10 ? names[nMethod] : "";
}

void BuildHeader(int nLevel, uint32_t nTime, unsigned char* pHeader) {
  memset(pHeader, 0, kFixedHeaderSize);
  pHeader[0] = kMagic1;
  pHeader[1] = kMagic2;
  pHeader[2] = kMethodDeflate;
  Put32(pHeader + 4, nTime);
  pHeader[8] = nLevel == 9 ? kExtraBest : nLevel < 2 ? kExtraFastest : 0;
}

void BuildTrailer(uint32_t nCrc, uint32_t nLength, unsigned char* pTrailer) {
  Put32(pTrailer, nCrc);
  Put32(pTrailer + 4, nLength);
}

}  // namespace gzipfmt

CGzipStream::CGzipStream(CByteSource& input)
    : m_input(input), m_pStream(new z_stream()), m_pInBuffer(new unsigned char[kInPiece]), m_bBetweenMembers(false) {
  // The gzip wrapper only: zlib checks each member's CRC-32 and length itself.
  if (inflateInit2(m_pStream, 16 + MAX_WBITS) != Z_OK) m_nStatus = kDamaged;
}

CGzipStream::~CGzipStream() {
  inflateEnd(m_pStream);
  delete m_pStream;
  delete[] m_pInBuffer;
}

size_t CGzipStream::Read(unsigned char* pBuffer, size_t nLength) {
  if (m_nStatus != kReading || nLength == 0) return 0;
  z_stream& zs = *m_pStream;
  size_t nDone = 0;
  while (nDone < nLength && m_nStatus == kReading) {
    if (zs.avail_in == 0) {
      const size_t nRead = m_input.Read(m_pInBuffer, kInPiece);
      if (nRead == 0) {
        m_nStatus = m_bBetweenMembers ? kEnded : kDamaged;
        break;
      }
      zs.next_in = m_pInBuffer;
      zs.avail_in = static_cast<uInt>(nRead);
    }
    if (m_bBetweenMembers) {
      // Another member follows only where its magic does; anything else after a
      // member (tape padding, trailing junk) is not data.
      if (zs.next_in[0] != 0x1F || (zs.avail_in > 1 && zs.next_in[1] != 0x8B)) {
        m_nStatus = kEnded;
        break;
      }
      inflateReset(m_pStream);
      m_bBetweenMembers = false;
    }
    const size_t nAsk = nLength - nDone > 0x40000000 ? 0x40000000 : nLength - nDone;
    zs.next_out = pBuffer + nDone;
    zs.avail_out = static_cast<uInt>(nAsk);
    const int nResult = inflate(m_pStream, Z_NO_FLUSH);
    nDone += nAsk - zs.avail_out;
    if (nResult == Z_STREAM_END) {
      m_bBetweenMembers = true;
    } else if (nResult == Z_DATA_ERROR) {
      const bool bCheck = zs.msg && (strcmp(zs.msg, "incorrect data check") == 0 ||
                                     strcmp(zs.msg, "incorrect length check") == 0);
      m_nStatus = bCheck ? kCheckFailed : kDamaged;
    } else if (nResult != Z_OK && !(nResult == Z_BUF_ERROR && zs.avail_in == 0)) {
      m_nStatus = kDamaged;
    }
  }
  return nDone;
}
