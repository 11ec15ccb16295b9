#include "GzipStream.h"

#include <isa-l/igzip_lib.h>

#include <cstring>

namespace {

constexpr size_t kInPiece = 65536;
constexpr int kFlagExtra = 0x04;
constexpr int kFlagName = 0x08;
constexpr int kFlagsUnknown = 0xE0;
constexpr uint32_t kFlagsAt = 3;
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
    : m_input(input), m_pState(new inflate_state()), m_pHeader(new isal_gzip_header()),
      m_pInBuffer(new unsigned char[kInPiece]), m_bInHeader(true), m_bBetweenMembers(false) {
  // ISA-L's inflate, about twice as fast as zlib's; the header is read on its own so
  // that a damaged header is told apart from a member whose check values differ.
  isal_inflate_init(m_pState);
  isal_gzip_header_init(m_pHeader);
}

CGzipStream::~CGzipStream() {
  delete m_pState;
  delete m_pHeader;
  delete[] m_pInBuffer;
}

size_t CGzipStream::Read(unsigned char* pBuffer, size_t nLength) {
  if (m_nStatus != kReading || nLength == 0) return 0;
  inflate_state& state = *m_pState;
  size_t nDone = 0;
  while (nDone < nLength && m_nStatus == kReading) {
    if (state.avail_in == 0) {
      const size_t nRead = m_input.Read(m_pInBuffer, kInPiece);
      if (nRead == 0) {
        m_nStatus = m_bBetweenMembers ? kEnded : kDamaged;
        break;
      }
      state.next_in = m_pInBuffer;
      state.avail_in = static_cast<uint32_t>(nRead);
    }
    if (m_bBetweenMembers) {
      // Another member follows only where its magic does; anything else after a
      // member (tape padding, trailing junk) is not data.
      if (state.next_in[0] != kMagic1 || (state.avail_in > 1 && state.next_in[1] != kMagic2)) {
        m_nStatus = kEnded;
        break;
      }
      uint8_t* pNext = state.next_in;
      const uint32_t nAvail = state.avail_in;
      isal_inflate_reset(&state);
      isal_gzip_header_init(m_pHeader);
      state.next_in = pNext;
      state.avail_in = nAvail;
      m_bBetweenMembers = false;
      m_bInHeader = true;
      m_nHeaderRead = 0;
    }
    if (m_bInHeader) {
      // Flags no version of the format defines make a header nobody can read on from,
      // as zlib has it; ISA-L passes over them.
      if (m_nHeaderRead <= kFlagsAt && kFlagsAt < m_nHeaderRead + state.avail_in &&
          (state.next_in[kFlagsAt - m_nHeaderRead] & kFlagsUnknown)) {
        m_nStatus = kDamaged;
        break;
      }
      const uint32_t nAvail = state.avail_in;
      const int nResult = isal_read_gzip_header(&state, m_pHeader);
      m_nHeaderRead += nAvail - state.avail_in;
      if (nResult == ISAL_END_INPUT) continue;  // the header goes on in the next piece
      // A method other than Deflate, or a header whose own CRC differs.
      if (nResult != ISAL_DECOMP_OK) {
        m_nStatus = kDamaged;
        break;
      }
      // The member's CRC-32 and length follow its data, and are checked there.
      state.crc_flag = ISAL_GZIP_NO_HDR_VER;
      m_bInHeader = false;
      continue;
    }
    const size_t nAsk = nLength - nDone > 0x40000000 ? 0x40000000 : nLength - nDone;
    const uint32_t nInBefore = state.avail_in;
    state.next_out = pBuffer + nDone;
    state.avail_out = static_cast<uint32_t>(nAsk);
    const int nResult = isal_inflate(&state);
    const size_t nProduced = nAsk - state.avail_out;
    nDone += nProduced;
    if (nResult == ISAL_INCORRECT_CHECKSUM) {
      m_nStatus = kCheckFailed;
    } else if (nResult != ISAL_DECOMP_OK) {
      m_nStatus = kDamaged;
    } else if (state.block_state == ISAL_BLOCK_FINISH) {
      m_bBetweenMembers = true;
    } else if (nProduced == 0 && state.avail_in == nInBefore && state.avail_in > 0) {
      m_nStatus = kDamaged;  // no way on with the input there is
    }
  }
  return nDone;
}
