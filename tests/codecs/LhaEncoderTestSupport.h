// Inputs and a memory stream for the -lh5- encoder's tests (the peer checks use them too).
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "LzhTestArchive.h"
#include "lha/LhaEncoder.h"

namespace lh5test {

// Input in pieces of at most nChunk bytes; output collected, or cut after nWriteLimit bytes;
// the allocation numbered nFailAlloc (from 1) fails.
class CMemoryEncoderStream : public CLhaEncoderStream {
public:
  explicit CMemoryEncoderStream(const std::string& input, int nChunk = 1 << 30) : m_input(input, nChunk) {}
  int Read(BYTE* pBuffer, int nLength) override {
    m_nReads++;
    return static_cast<int>(m_input.Read(pBuffer, static_cast<size_t>(nLength)));
  }
  int Write(const BYTE* pBuffer, int nLength) override {
    size_t n = nLength;
    if (m_output.size() + n > m_nWriteLimit) n = m_nWriteLimit - m_output.size();
    m_output.append(reinterpret_cast<const char*>(pBuffer), n);
    return static_cast<int>(n);
  }
  void* Alloc(size_t nSize) override {
    if (++m_nAllocs == m_nFailAlloc) return nullptr;
    m_nLive++;
    return CLhaEncoderStream::Alloc(nSize);
  }
  void Free(void* p) override {
    m_nLive--;
    CLhaEncoderStream::Free(p);
  }

  std::string m_output;
  size_t m_nWriteLimit = SIZE_MAX;
  int m_nFailAlloc = 0;
  int m_nAllocs = 0;
  int m_nLive = 0;  // work areas not freed
  int m_nReads = 0;

private:
  lzhtest::CMemoryInStream m_input;
};

inline std::string EncodeLh5(const std::string& input, int nChunk = 1 << 30) {
  CMemoryEncoderStream stream(input, nChunk);
  CLhaEncoder encoder;
  encoder.Encode(&stream);
  return stream.m_output;
}

inline std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

inline std::string Text(size_t n) {
  static const char* words[] = {"the ", "archive ", "holds ", "files ", "and ", "folders ", "which ",
                                "compress ", "well ", "when ", "their ", "words ", "repeat, ", "\r\n"};
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < n) s += words[rng() % (sizeof words / sizeof *words)];
  s.resize(n);
  return s;
}

struct InputCase {
  const char* name;
  std::string data;
};

// The inputs every encoder check runs over.
inline std::vector<InputCase> EncoderInputs() {
  std::string wrap = RandomBytes(8191, 11);  // repeats at the longest distance the window holds
  std::string mixed;
  for (int i = 0; i < 6; i++) mixed += Text(9000 + i * 1000) + RandomBytes(7000, 20 + i) + std::string(3000, static_cast<char>('A' + i));
  std::string allBytes;
  for (int i = 0; i < 4096; i++) allBytes += static_cast<char>(i * 7 & 0xFF);
  return {
      {"Empty", ""},
      {"OneByte", "x"},
      {"TwoBytes", "xy"},
      {"ThreeEqualBytes", "aaa"},
      {"ShortText", "Hello, hello, hello world!\n"},
      {"Text", Text(40000)},
      {"RandomIncompressible", RandomBytes(100000, 3)},
      {"LongRun", std::string(200000, 'a')},
      {"ZeroRun", std::string(70000, '\0')},
      {"MixedOver64K", mixed},
      {"WindowWrap", wrap + wrap + wrap + RandomBytes(300, 12) + wrap},
      {"AllByteValues", allBytes},
  };
}

}  // namespace lh5test
