// The ZIP reader's header walk on arbitrary archives: the listing walk over the bytes as
// a file, the header pieces (fixed fields, names, ZIP64 sizes, Unicode Path names, the
// encryption header check), and the old methods' and Deflate64's decoders on the raw input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "win/paths.h"
#include "zip/Inflate64.h"
#include "zip/UnZip.h"
#include "zip/ZipFormat.h"
#include "zip/ZipLegacy.h"

namespace {

std::string TempPath() {
  static std::string path = [] {
    char name[] = "/tmp/bf_zipfuzz.XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

class CBytes : public zipfmt::LegacySource {
public:
  CBytes(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  size_t Read(unsigned char* p, size_t n) override {
    if (n > m_n) n = m_n;
    for (size_t i = 0; i < n; ++i) p[i] = m_p[i];
    m_p += n;
    m_n -= n;
    return n;
  }

private:
  const uint8_t* m_p;
  size_t m_n;
};

class CDiscard : public zipfmt::LegacySink {
public:
  bool Write(const unsigned char*, size_t) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= zipfmt::kLocalFixedSize) {
    zipfmt::LocalHeader header = zipfmt::DecodeLocalFixed(data);
    const uint8_t* rest = data + zipfmt::kLocalFixedSize;
    const size_t nRest = size - zipfmt::kLocalFixedSize;
    const size_t nName = header.nNameLength < nRest ? header.nNameLength : nRest;
    zipfmt::IsUsableHeader(header, rest, nName);
    zipfmt::IsForeignMethodHeader(header, rest, nName);
    zipfmt::EntryName(header, rest, nName);
    zipfmt::ApplyZip64Extra(header, rest + nName, nRest - nName);
    std::string strUnicodeName;
    zipfmt::UnicodePathName(rest, nName, rest + nName, nRest - nName, &strUnicodeName);
    if (nRest - nName >= zipfmt::kEncryptionHeaderSize) {
      unsigned char head[zipfmt::kEncryptionHeaderSize];
      zipfmt::TraditionalCipher keys;
      keys.Init(std::string(reinterpret_cast<const char*>(rest), nName));
      for (size_t i = 0; i < sizeof(head); ++i) head[i] = rest[nName + i];
      keys.Decrypt(head, sizeof(head));
      zipfmt::EncryptionHeaderMatches(head, header);
    }
  }

  if (size >= 2) {
    // The first byte picks the method and its options; the declared size stays small
    // so that the time goes into the data.
    const uint64_t nSize = 1 + data[1] * 97u;
    CBytes source(data + 2, size - 2);
    CDiscard sink;
    size_t nUnread = 0;
    switch (data[0] % 7) {
      case 0: zipfmt::Unshrink(source, sink, nSize); break;
      case 6: zipfmt::Inflate64(source, sink, nSize, &nUnread); break;
      case 1: case 2: zipfmt::Unreduce(source, sink, nSize, 1 + data[0] / 6 % 4); break;
      default: zipfmt::Explode(source, sink, nSize, data[0] & 0x40, data[0] & 0x80); break;
    }
  }

  const std::string posix = TempPath();
  FILE* f = std::fopen(posix.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CUnZip reader;
  ZipListing listing;
  reader.ListArchive(bfwin::PosixToWin(posix).c_str(), listing);
  return 0;
}
