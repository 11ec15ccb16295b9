// gzip data (RFC 1952): the header's fields the readers show, a stream that
// inflates every member of a file and checks each member's CRC-32 and length,
// and the header and trailer the writers put around a deflated member.
#pragma once

#include <cstdint>
#include <string>

#include "DecodeStream.h"

struct inflate_state;
struct isal_gzip_header;

struct GzipHeader {
  int nMethod = 0;
  int nFlags = 0;
  uint32_t nTime = 0;
  bool bHasName = false;
  std::string strName;  // the stored bytes, without their NUL
};

namespace gzipfmt {

constexpr size_t kFixedHeaderSize = 10;
constexpr size_t kMaxStoredName = 1039;
// Enough of a file's start to hold the fixed header, the largest extra field and a kept name.
constexpr size_t kHeaderLookahead = kFixedHeaderSize + 2 + 65535 + kMaxStoredName + 1;

bool HasMagic(const unsigned char* p, size_t n);
// FALSE when fewer than the fixed header's bytes are given.
bool ParseHeader(const unsigned char* p, size_t n, GzipHeader* pHeader);
// "Deflate" and the like for the method byte; "" for one without a name.
const char* MethodName(int nMethod);

constexpr size_t kTrailerSize = 8;
// The fixed header of a member deflated at nLevel (0-9): no name, no flags, the
// time nTime (seconds since 1970; 0 for none) and the operating-system byte 0,
// as written on Windows. The extra-flags byte tells the fastest and the best
// levels, as zlib's own header does.
void BuildHeader(int nLevel, uint32_t nTime, unsigned char* pHeader /* kFixedHeaderSize bytes */);
// The member's end: the CRC-32 and the length (modulo 2^32) of the data.
void BuildTrailer(uint32_t nCrc, uint32_t nLength, unsigned char* pTrailer /* kTrailerSize bytes */);

}  // namespace gzipfmt

class CGzipStream : public CDecodeStream {
public:
  explicit CGzipStream(CByteSource& input);
  ~CGzipStream() override;
  CGzipStream(const CGzipStream&) = delete;
  CGzipStream& operator=(const CGzipStream&) = delete;

  size_t Read(unsigned char* pBuffer, size_t nLength) override;

private:
  CByteSource& m_input;
  inflate_state* m_pState;
  isal_gzip_header* m_pHeader;  // the member header being read
  unsigned char* m_pInBuffer;
  bool m_bInHeader;
  uint32_t m_nHeaderRead = 0;  // bytes of the member header read so far
  bool m_bBetweenMembers;
};
