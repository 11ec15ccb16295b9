// libbz2's own decoder read as the program's bzip2 streams are read: every stream of a
// file in turn, anything after them that does not start as a stream ignored, and every
// fault kDamaged. The tests and the fuzz targets hold the program's decoder to it.
#pragma once

#include <bzlib.h>

#include <string>
#include <utility>
#include <vector>

#include "DecodeStream.h"
#include "EncodeTesting.h"

namespace codectest {

class CLibbz2Stream : public CDecodeStream {
public:
  explicit CLibbz2Stream(CByteSource& input) : m_input(input), m_in(65536) {}
  ~CLibbz2Stream() override {
    if (m_bOpen) BZ2_bzDecompressEnd(&m_stream);
  }

  size_t Read(unsigned char* pBuffer, size_t nLength) override {
    if (m_nStatus != kReading || nLength == 0) return 0;
    size_t nDone = 0;
    while (nDone < nLength && m_nStatus == kReading) {
      if (m_stream.avail_in == 0) {
        const size_t nRead = m_input.Read(m_in.data(), m_in.size());
        m_stream.next_in = m_in.data();
        m_stream.avail_in = static_cast<unsigned>(nRead);
        if (nRead == 0) {
          m_nStatus = m_bOpen || m_nStreams == 0 ? kDamaged : kEnded;
          break;
        }
      }
      if (!m_bOpen) {
        if (m_nStreams > 0 && m_stream.next_in[0] != 'B') {
          m_nStatus = kEnded;
          break;
        }
        char* pIn = m_stream.next_in;
        const unsigned nIn = m_stream.avail_in;
        m_stream = bz_stream();
        m_stream.next_in = pIn;
        m_stream.avail_in = nIn;
        if (BZ2_bzDecompressInit(&m_stream, 0, 0) != BZ_OK) {
          m_nStatus = kDamaged;
          break;
        }
        m_bOpen = true;
        ++m_nStreams;
      }
      const size_t nAsk = std::min<size_t>(nLength - nDone, 1u << 30);
      m_stream.next_out = reinterpret_cast<char*>(pBuffer + nDone);
      m_stream.avail_out = static_cast<unsigned>(nAsk);
      const int nResult = BZ2_bzDecompress(&m_stream);
      nDone += nAsk - m_stream.avail_out;
      if (nResult == BZ_STREAM_END) {
        BZ2_bzDecompressEnd(&m_stream);
        m_bOpen = false;
      } else if (nResult == BZ_DATA_ERROR_MAGIC && m_nStreams > 1) {
        BZ2_bzDecompressEnd(&m_stream);
        m_bOpen = false;
        m_nStatus = kEnded;
      } else if (nResult != BZ_OK) {
        m_nStatus = kDamaged;
      }
    }
    return nDone;
  }

private:
  CByteSource& m_input;
  std::vector<char> m_in;
  bz_stream m_stream = bz_stream();
  bool m_bOpen = false;
  int m_nStreams = 0;
};

// Everything a stream gives, read nPiece bytes at a time, and how it ended.
inline std::pair<std::string, CDecodeStream::Status> ReadAll(CDecodeStream& stream, size_t nPiece = 65536) {
  std::string out;
  std::vector<unsigned char> buffer(nPiece);
  size_t n;
  while ((n = stream.Read(buffer.data(), buffer.size())) > 0) out.append(reinterpret_cast<char*>(buffer.data()), n);
  return {out, stream.GetStatus()};
}

inline std::pair<std::string, CDecodeStream::Status> DecodeByLibbz2(const std::string& packed) {
  StringSource source(packed);
  CLibbz2Stream stream(source);
  return ReadAll(stream);
}

// Noise of the seed: bzip2 packs each block of it to more bytes than the block holds.
inline std::string Noise(size_t n, uint32_t x) {
  std::string s(n, '\0');
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

}  // namespace codectest
