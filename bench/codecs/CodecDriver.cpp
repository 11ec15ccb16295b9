// Runs the multi-core codecs alone on one file, for bench/codecs_vs_peers.sh:
//
//   bench_codec_driver bunzip2 <file.bz2> <threads>     decoded bytes to stdout
//   bench_codec_driver gzip <file> <level> <threads>    a gzip member to stdout
//   bench_codec_driver bzip2 <file> <level> <threads>   a bzip2 stream to stdout
//   bench_codec_driver lzx <file> <window bits> <threads> [folder MB]
//                                                       LZX frames to stdout, a new
//                                                       stream every folder MB of input
//
// threads 0: one per processor; for gzip, threads "zlib" runs the single-stream
// encoder the writers use today, for the comparison at the same level.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "Bzip2Encoder.h"
#include "Crc32.h"
#include "WorkerPool.h"
#include "DeflateEncoder.h"
#include "EncodeBuffer.h"
#include "ParallelBzip2Stream.h"
#include "ParallelDeflateEncoder.h"
#include "lzx/LzxEncoder.h"

namespace {

// Adapts an open FILE to CByteSource; Read returns fewer bytes than asked at end of file and 0
// once nothing is left. The FILE stays owned by main, which closes it.
class FileSource : public CByteSource {
public:
  explicit FileSource(FILE* f) : m_file(f) {}
  size_t Read(void* p, size_t n) override { return std::fread(p, 1, n, m_file); }

private:
  FILE* m_file;
};

// A 1 MiB buffer the encoders fill through m_pData and m_nSize; each Flush writes the m_nFill
// bytes to stdout and empties it, reporting false on a short write.
class StdoutBuffer : public CEncodeBuffer {
public:
  StdoutBuffer() : m_data(1 << 20) {
    m_pData = m_data.data();
    m_nSize = m_data.size();
  }
  bool Flush() override {
    const bool bOk = std::fwrite(m_pData, 1, m_nFill, stdout) == m_nFill;
    m_nFill = 0;
    return bOk;
  }

private:
  std::vector<unsigned char> m_data;
};

int Bunzip2(FILE* f, int nThreads) {
  FileSource source(f);
  CParallelBzip2Stream stream(source, nThreads);
  std::vector<unsigned char> buffer(1 << 20);
  size_t n;
  while ((n = stream.Read(buffer.data(), buffer.size())) > 0)
    if (std::fwrite(buffer.data(), 1, n, stdout) != n) return 1;
  // Output already written does not count as success: only a stream that reached kEnded returns 0,
  // so truncated input gives 1.
  return stream.GetStatus() == CDecodeStream::kEnded ? 0 : 1;
}

template <class TEncoder>
int Gzip(TEncoder& encoder, FILE* f, int nLevel, uint32_t (*crcOf)(TEncoder&, uint32_t)) {
  // The fixed 10-byte gzip member header: magic, method 8 (deflate), no flags, zero time, no extra
  // flags and OS 255.
  std::fwrite("\x1F\x8B\x08\0\0\0\0\0\0\xFF", 1, 10, stdout);
  StdoutBuffer out;
  if (encoder.Begin(nLevel) != kEncodeOk) return 1;
  std::vector<unsigned char> buffer(1 << 20);
  uint32_t nCrc = 0, nSize = 0;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    if (encoder.Write(buffer.data(), n, out) != kEncodeOk) return 1;
    // With no crcOf (the zlib path) the CRC is taken here over the input; otherwise the encoder's
    // own CRC replaces it after Finish.
    if (!crcOf) nCrc = crc::Crc32(nCrc, buffer.data(), n);
    // nSize wraps modulo 2^32, which is what the gzip size field holds.
    nSize += static_cast<uint32_t>(n);
  }
  if (encoder.Finish(out) != kEncodeOk || !out.Flush()) return 1;
  if (crcOf) nCrc = crcOf(encoder, nCrc);
  unsigned char trailer[8];
  // CRC then size, each little-endian: a size of 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) {
    trailer[i] = static_cast<unsigned char>(nCrc >> (8 * i));
    trailer[4 + i] = static_cast<unsigned char>(nSize >> (8 * i));
  }
  return std::fwrite(trailer, 1, 8, stdout) == 8 ? 0 : 1;
}

int Bzip2(FILE* f, int nLevel, int nThreads) {
  CBzip2Encoder encoder(nThreads);
  StdoutBuffer out;
  if (encoder.Begin(nLevel) != kEncodeOk) return 1;
  std::vector<unsigned char> buffer(1 << 20);
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
    if (encoder.Write(buffer.data(), n, out) != kEncodeOk) return 1;
  return encoder.Finish(out) == kEncodeOk && out.Flush() ? 0 : 1;
}

class StdoutFrames : public CLzxFrameSink {
public:
  bool PutFrame(const BYTE* pData, size_t nSize, UINT) override { return std::fwrite(pData, 1, nSize, stdout) == nSize; }
};

// As a cabinet writer codes its folders: one stream each, on one pool.
int Lzx(FILE* f, int nBits, int nThreads, size_t nFolder) {
  CWorkerPool pool(CWorkerPool::ThreadsFor(nThreads));
  StdoutFrames sink;
  CLzxEncoder encoder;
  std::vector<unsigned char> buffer(1 << 16);
  size_t n, nInFolder = 0;
  bool bOpen = false;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    // Begin waits for the first chunk of each folder, so empty input writes no stream and input
    // ending exactly on a folder boundary opens no empty one.
    if (!bOpen && !encoder.Begin(nBits, &sink, &pool)) return 1;
    bOpen = true;
    if (!encoder.Write(buffer.data(), n)) return 1;
    nInFolder += n;
    // nFolder 0 keeps one stream for everything; otherwise the check runs after each 64 KiB chunk,
    // so a 1 MB folder (1048576 bytes) closes after exactly 16 chunks.
    if (nFolder && nInFolder >= nFolder) {
      if (!encoder.Finish()) return 1;
      bOpen = false;
      nInFolder = 0;
    }
  }
  return !bOpen || encoder.Finish() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // bunzip2 needs three arguments after the program name, every other mode four.
  if (argc < 4 || (std::strcmp(argv[1], "bunzip2") != 0 && argc < 5)) {
    std::fprintf(stderr,
                 "usage: %s bunzip2 <file.bz2> <threads> | gzip <file> <level> <threads|zlib> |"
                 " bzip2 <file> <level> <threads> | lzx <file> <window bits> <threads> [folder MB]\n",
                 argv[0]);
    return 2;
  }
  FILE* f = std::fopen(argv[2], "rb");
  if (!f) {
    std::perror(argv[2]);
    return 2;
  }
  int nResult;
  if (std::strcmp(argv[1], "bunzip2") == 0) {
    nResult = Bunzip2(f, std::atoi(argv[3]));
  } else if (std::strcmp(argv[1], "lzx") == 0) {
    // Folder size in MB may be fractional: "0.5" becomes 524288 bytes; no argument means 0, one
    // stream.
    nResult = Lzx(f, std::atoi(argv[3]), std::atoi(argv[4]), argc > 5 ? size_t(std::atof(argv[5]) * 1048576) : 0);
  } else if (std::strcmp(argv[1], "bzip2") == 0) {
    nResult = Bzip2(f, std::atoi(argv[3]), std::atoi(argv[4]));
  } else if (std::strcmp(argv[4], "zlib") == 0) {
    CDeflateEncoder encoder;
    nResult = Gzip<CDeflateEncoder>(encoder, f, std::atoi(argv[3]), nullptr);
  } else {
    CParallelDeflateEncoder encoder(std::atoi(argv[4]));
    nResult = Gzip<CParallelDeflateEncoder>(encoder, f, std::atoi(argv[3]),
                                            [](CParallelDeflateEncoder& e, uint32_t) { return e.GetCrc32(); });
  }
  std::fclose(f);
  // A failure to flush stdout's last buffered bytes still turns the result into 1.
  if (std::fflush(stdout) != 0) nResult = 1;
  return nResult;
}
