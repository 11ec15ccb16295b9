// Raw Deflate (RFC 1951) decoding: piece by piece through zlib, for data of unknown or
// large size, or a whole stream in one call through libdeflate, several times faster
// when the packed and the full data both fit in memory.
#pragma once

#include <cstddef>

struct z_stream_s;
struct libdeflate_decompressor;

class CInflater {
public:
  enum Status { kMore, kEnded, kDamaged };

  CInflater();
  ~CInflater();
  CInflater(const CInflater&) = delete;
  CInflater& operator=(const CInflater&) = delete;

  // A new stream, piece by piece; false without the memory for it.
  bool Begin();
  void End();
  size_t InputLeft() const;
  // The next piece of packed data, once InputLeft() is 0.
  void SetInput(const unsigned char* pData, size_t nLength);
  // Decodes into pOut, at most nLength bytes, *pnProduced of them. kMore also when
  // more input is needed.
  Status Inflate(unsigned char* pOut, size_t nLength, size_t* pnProduced);

  // Whether the whole-stream decoder can be had (made on first use).
  bool WholeReady();
  // Decodes a whole stream of exactly nLength bytes of output; false when it is
  // damaged or would give more or fewer.
  bool InflateWhole(const unsigned char* pIn, size_t nIn, unsigned char* pOut, size_t nLength);

private:
  z_stream_s* m_pStream;
  bool m_bOpen = false;
  libdeflate_decompressor* m_pWhole = nullptr;
};
