// The program's own RAR decoder on arbitrary bytes. The first byte chooses: an archive
// walk (headers of both generations, every entry decoded and checked), with a password
// to give when one is asked for only when the byte is 3 (deriving a key takes long by
// design), or the rest as the packed data of RAR 2.9/3.x or RAR 5 entries,
// the second half of it going on as the solid stream's next entry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "ByteSink.h"
#include "ByteSource.h"
#include "rar/RarArchive.h"
#include "rar/RarUnpack.h"

namespace {

// Takes the first 256 KB of an input's output and refuses the rest, so that a
// small input that decodes to gigabytes ends early.
class CDiscard : public CByteSink {
public:
  size_t Write(const void*, size_t nBytes) override {
    if (m_nLeft < nBytes) return 0;
    m_nLeft -= nBytes;
    return nBytes;
  }

private:
  size_t m_nLeft = 0x40000;
};

class CMemorySource : public CByteSource {
public:
  CMemorySource(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  size_t Read(void* pData, size_t nBytes) override {
    size_t n = std::min(nBytes, m_n - m_nPos);
    memcpy(pData, m_p + m_nPos, n);
    m_nPos += n;
    return n;
  }

private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_nPos = 0;
};

class CCallbacks : public rar::CCallbacks {
public:
  explicit CCallbacks(bool bPassword) : m_bPassword(bPassword) {}
  bool GetPassword(const rar::PasswordRequest&, std::string& s) override {
    s = "password";
    return m_bPassword && ++m_nAsked < 4;
  }
  std::unique_ptr<rar::CVolume> OpenVolume(const std::string&, unsigned) override { return nullptr; }

private:
  bool m_bPassword;
  int m_nAsked = 0;
};

void Walk(const uint8_t* data, size_t size, bool bPassword) {
  CCallbacks cb(bPassword);
  rar::CArchive a(cb);
  a.SetMaxDictionary(0x1000000);
  if (a.Open(std::make_unique<rar::CMemoryVolume>(data, size), "fuzz.rar") != rar::Error::kOk) return;
  CDiscard sink;
  rar::Entry e;
  for (int n = 0; n < 10000 && a.ReadHeader(e) == rar::Error::kOk; ++n) a.Extract(sink);
}

void Unpack(unsigned nVersion, const uint8_t* data, size_t size) {
  rar::CUnpacker unpacker(0x1000000);
  rar::Entry e;
  e.nUnpVer = nVersion;
  e.nMethod = 0x33;
  e.nDictionary = 0x100000;
  e.nUnpSize = 0x10000;
  size_t nHalf = size / 2;
  CDiscard sink;
  for (int i = 0; i < 2; ++i) {
    CMemorySource in(data + (i ? nHalf : 0), i ? size - nHalf : nHalf);
    rar::COutput out;
    out.Begin(&sink, false, e.nUnpSize, true);
    try {
      unpacker.Unpack(e, i == 1, in, out);
    } catch (const rar::Exception&) {
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 4) {
  case 0: Walk(data + 1, size - 1, false); break;
  case 1: Unpack(29, data + 1, size - 1); break;
  case 2: Unpack(50, data + 1, size - 1); break;
  default: Walk(data + 1, size - 1, data[0] == 3); break;
  }
  return 0;
}
