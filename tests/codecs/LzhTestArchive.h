// Test helpers for the LHA codecs: memory streams, just enough of the LZH header format to
// find each entry's packed data in a fixture or to wrap a stream of ours for a peer tool,
// and an independent CRC-16 to check the decoder's.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "lha/LhaDecoder.h"

namespace lzhtest {

// Hands the data out in pieces of at most nChunk bytes, as a pipe or a short read would.
class CMemoryInStream : public CByteSource {
public:
  explicit CMemoryInStream(const std::string& data, int nChunk = 1 << 30) : m_data(data), m_nChunk(nChunk) {}
  size_t Read(void* pBuffer, size_t nLength) override {
    size_t n = m_data.size() - m_nPos;
    if (n > nLength) n = nLength;
    if (n > static_cast<size_t>(m_nChunk)) n = m_nChunk;
    memcpy(pBuffer, m_data.data() + m_nPos, n);
    m_nPos += n;
    return n;
  }
  size_t Position() const { return m_nPos; }

private:
  const std::string& m_data;
  int m_nChunk;
  size_t m_nPos = 0;
};

// Collects the output; with a limit it takes no more than that many bytes in all.
class CMemoryOutStream : public CByteSink {
public:
  explicit CMemoryOutStream(size_t nLimit = SIZE_MAX) : m_nLimit(nLimit) {}
  size_t Write(const void* pBuffer, size_t nLength) override {
    size_t n = m_nLimit - m_data.size();
    if (n > nLength) n = nLength;
    m_data.append(static_cast<const char*>(pBuffer), n);
    return n;
  }
  std::string m_data;

private:
  size_t m_nLimit;
};

// CRC-16 (reflected polynomial 0xA001, start 0), bit by bit.
inline uint16_t Crc16(const std::string& data) {
  unsigned crc = 0;
  for (unsigned char b : data) {
    crc ^= b;
    for (int k = 0; k < 8; k++) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return static_cast<uint16_t>(crc);
}

struct DecodeOutcome {
  int nResult;
  std::string output;
  uint16_t wCrc;
};

inline DecodeOutcome DecodeStream(int nMethod, const std::string& packed, int nOriginalSize, int nPackedSize = -2,
                                  int nChunk = 1 << 30) {
  CMemoryInStream in(packed, nChunk);
  CMemoryOutStream out;
  CLhaDecoder decoder;
  int nPacked = nPackedSize == -2 ? static_cast<int>(packed.size()) : nPackedSize;
  int nResult = decoder.Decode(nMethod, &in, nPacked, &out, nOriginalSize);
  return {nResult, out.m_data, decoder.GetCrc()};
}

struct LzhEntry {
  int nLevel;
  std::string method;
  std::string name;
  size_t nDataOffset;
  uint32_t nPackedSize;
  uint32_t nOriginalSize;
  uint16_t wCrc;
};

inline uint32_t Le(const std::string& s, size_t at, int nBytes) {
  if (at + nBytes > s.size()) throw std::runtime_error("LZH header runs past the file");
  uint32_t v = 0;
  for (int i = nBytes - 1; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The entries of a plain archive (first header at offset 0, levels 0-2).
inline std::vector<LzhEntry> ParseLzh(const std::string& a) {
  std::vector<LzhEntry> entries;
  size_t off = 0;
  while (off + 21 <= a.size() && a[off] != 0) {
    LzhEntry e;
    e.nLevel = static_cast<unsigned char>(a[off + 20]);
    e.method = a.substr(off + 2, 5);
    e.nPackedSize = Le(a, off + 7, 4);
    e.nOriginalSize = Le(a, off + 11, 4);
    size_t nBase, nNextSize;
    if (e.nLevel <= 1) {
      nBase = static_cast<unsigned char>(a[off]) + 2u;
      size_t nName = static_cast<unsigned char>(a[off + 21]);
      e.name = a.substr(off + 22, nName);
      e.wCrc = static_cast<uint16_t>(Le(a, off + 22 + nName, 2));
      nNextSize = e.nLevel == 1 ? Le(a, off + nBase - 2, 2) : 0;
    } else if (e.nLevel == 2) {
      nBase = 26;
      e.wCrc = static_cast<uint16_t>(Le(a, off + 21, 2));
      nNextSize = Le(a, off + 24, 2);
    } else {
      throw std::runtime_error("header level " + std::to_string(e.nLevel));
    }
    size_t pos = off + nBase;
    while (nNextSize >= 3) {
      if (a[pos] == 1) e.name = a.substr(pos + 1, nNextSize - 3);
      if (e.nLevel == 1) e.nPackedSize -= static_cast<uint32_t>(nNextSize);
      pos += nNextSize;
      nNextSize = Le(a, pos - 2, 2);
    }
    if (e.nLevel == 2) pos = off + Le(a, off, 2);
    e.nDataOffset = pos;
    if (pos + e.nPackedSize > a.size()) e.nPackedSize = static_cast<uint32_t>(a.size() - pos);
    entries.push_back(e);
    off = pos + e.nPackedSize;
  }
  return entries;
}

inline std::string ReadLzhFixture(const std::string& name) {
  std::string data = bftest::ReadFileBytes(bftest::FixturePath("lzh/" + name));
  if (data.empty()) throw std::runtime_error("missing fixture " + name);
  return data;
}

inline void PutLe(std::string& s, uint32_t v, int nBytes) {
  for (int i = 0; i < nBytes; i++) s += static_cast<char>(v >> (8 * i) & 0xFF);
}

// One entry with a level-0 or level-2 header, then the end mark: what a peer tool needs to
// test or extract a stream of ours.
inline std::string MakeLzh(int nLevel, const std::string& method, const std::string& name, const std::string& packed,
                           const std::string& original) {
  std::string h;
  uint16_t wCrc = Crc16(original);
  if (nLevel == 0) {
    h += '\0';
    h += '\0';
    h += method;
    PutLe(h, static_cast<uint32_t>(packed.size()), 4);
    PutLe(h, static_cast<uint32_t>(original.size()), 4);
    PutLe(h, 0x5A216000, 4);  // 2025-01-01 12:00, DOS date and time
    h += '\x20';
    h += '\0';
    h += static_cast<char>(name.size());
    h += name;
    PutLe(h, wCrc, 2);
    h[0] = static_cast<char>(h.size() - 2);
    unsigned sum = 0;
    for (size_t i = 2; i < h.size(); i++) sum += static_cast<unsigned char>(h[i]);
    h[1] = static_cast<char>(sum);
  } else {
    PutLe(h, 0, 2);
    h += method;
    PutLe(h, static_cast<uint32_t>(packed.size()), 4);
    PutLe(h, static_cast<uint32_t>(original.size()), 4);
    PutLe(h, 1735732800, 4);  // 2025-01-01 12:00 UTC
    h += '\x20';
    h += '\x02';
    PutLe(h, wCrc, 2);
    h += 'M';
    PutLe(h, static_cast<uint32_t>(name.size() + 3), 2);
    h += '\x01';
    h += name;
    PutLe(h, 5, 2);
    size_t nCrcAt = h.size();
    h += '\0';
    PutLe(h, 0, 2);  // header CRC, filled below
    PutLe(h, 0, 2);
    h[0] = static_cast<char>(h.size() & 0xFF);
    h[1] = static_cast<char>(h.size() >> 8);
    uint16_t wHeaderCrc = Crc16(h);
    h[nCrcAt + 1] = static_cast<char>(wHeaderCrc & 0xFF);
    h[nCrcAt + 2] = static_cast<char>(wHeaderCrc >> 8);
  }
  return h + packed + std::string(1, '\0');
}

}  // namespace lzhtest
