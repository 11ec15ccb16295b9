/*
 * Wraps two raw Deflate decoders: a zlib stream that Begin opens and Inflate drives piece by
 * piece, with SetInput giving packed data once InputLeft is 0, and a libdeflate decompressor made
 * on first use by WholeReady, which must return true before InflateWhole is called.
 */
#include "Inflater.h"

#include <libdeflate.h>
#include <zlib.h>

CInflater::CInflater() : m_pStream(new z_stream()) {}

CInflater::~CInflater() {
  End();
  delete m_pStream;
  if (m_pWhole) libdeflate_free_decompressor(m_pWhole);
}

bool CInflater::Begin() {
  // An open stream is ended first, so its zlib state is freed before the struct is overwritten.
  End();
  *m_pStream = z_stream();
  // A negative window size makes zlib read raw Deflate, with no zlib header or checksum.
  m_bOpen = inflateInit2(m_pStream, -MAX_WBITS) == Z_OK;
  return m_bOpen;
}

void CInflater::End() {
  if (m_bOpen) inflateEnd(m_pStream);
  m_bOpen = false;
}

size_t CInflater::InputLeft() const { return m_pStream->avail_in; }

void CInflater::SetInput(const unsigned char* pData, size_t nLength) {
  m_pStream->next_in = const_cast<Bytef*>(pData);
  m_pStream->avail_in = static_cast<uInt>(nLength);
}

CInflater::Status CInflater::Inflate(unsigned char* pOut, size_t nLength, size_t* pnProduced) {
  z_stream& zs = *m_pStream;
  zs.next_out = pOut;
  zs.avail_out = static_cast<uInt>(nLength);
  const int nStatus = inflate(&zs, Z_NO_FLUSH);
  *pnProduced = nLength - zs.avail_out;
  if (nStatus == Z_STREAM_END) return kEnded;
  // Z_BUF_ERROR with no input left only means this piece ran out, so it is reported as kMore.
  if (nStatus != Z_OK && !(nStatus == Z_BUF_ERROR && zs.avail_in == 0)) return kDamaged;
  return kMore;
}

bool CInflater::WholeReady() { return m_pWhole || (m_pWhole = libdeflate_alloc_decompressor()) != nullptr; }

bool CInflater::InflateWhole(const unsigned char* pIn, size_t nIn, unsigned char* pOut, size_t nLength) {
  size_t nProduced = 0;
  return libdeflate_deflate_decompress(m_pWhole, pIn, nIn, pOut, nLength, &nProduced) == LIBDEFLATE_SUCCESS &&
         nProduced == nLength;
}
