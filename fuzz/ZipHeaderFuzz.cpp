// The ZIP reader's header walk on arbitrary archives: the header pieces (fixed fields,
// names, ZIP64 sizes, Unicode Path names, the encryption header check), the forms an
// archive's start may take, the central directory with its ZIP64 end records, the
// listing walk over the bytes as a file, then a whole run of the reader over them,
// by the directory where it is sound and by the local headers where it is not, with
// an encrypted entry's password that nobody gives. The methods' decoders have a
// target of their own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FormatSignatures.h"
#include "FuzzWholeRun.h"
#include "win/paths.h"
#include "zip/UnZip.h"
#include "zip/ZipCentral.h"
#include "zip/ZipFormat.h"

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

  signature::IsZipArchiveStart(data, size);

  std::vector<zipfmt::CentralEntry> central;
  const zipfmt::ReadAtFunction readAt = [data, size](uint64_t nPos, unsigned char* p, size_t n) -> size_t {
    if (nPos >= size) return 0;
    if (n > size - nPos) n = static_cast<size_t>(size - nPos);
    memcpy(p, data + nPos, n);
    return n;
  };
  zipfmt::ReadCentralDirectory(readAt, size, &central);
  zipfmt::CentralRecord last;
  for (size_t i = 0; i < central.size(); ++i) {
    zipfmt::CentralName(readAt, central[i]);
    zipfmt::CentralRecord record;
    if (zipfmt::ReadCentralRecord(readAt, central[i], &record)) {
      zipfmt::NamesDisagree(last.key, record.key);
      last = record;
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
  fuzzfile::ExtractWhole<CUnZip>(posix);
  return 0;
}
