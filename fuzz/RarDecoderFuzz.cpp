// The program's own RAR decoder on arbitrary bytes. The first byte chooses: an archive
// walk (headers of both generations, every entry decoded and checked), with a password
// to give when one is asked for only when the byte is 3 (deriving a key takes long by
// design), or the rest as the packed data of RAR 2.9/3.x or RAR 5 entries,
// the second half of it going on as the solid stream's next entry. RAR 1.5 and 2.x
// data have targets of their own (RarOldMethodFuzz.cpp).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "RarFuzzSupport.h"
#include "rar/RarArchive.h"

namespace {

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
  rarfuzz::CDiscard sink;
  rar::Entry e;
  for (int n = 0; n < 10000 && a.ReadHeader(e) == rar::Error::kOk; ++n) a.Extract(sink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 4) {
  case 0: Walk(data + 1, size - 1, false); break;
  case 1: rarfuzz::UnpackTwoEntries(29, data + 1, size - 1, 0x10000); break;
  case 2: rarfuzz::UnpackTwoEntries(50, data + 1, size - 1, 0x10000); break;
  default: Walk(data + 1, size - 1, data[0] == 3); break;
  }
  return 0;
}
