#include "RarUnpack.h"

#include <algorithm>

#include "Rar15Lz.h"
#include "Rar20Lz.h"
#include "Rar3Lz.h"
#include "Rar5Lz.h"
#include "RarBitInput.h"
#include "RarError.h"
#include "RarWindow.h"

namespace rar {

namespace {
// RAR 5 filters work on up to 4 MB of the window at once: the window is never smaller
// than twice that, whatever dictionary the entry names.
enum : uint64_t { kMinRar5Window = 0x800000 };
// RAR 3 dictionaries go up to 4 MB; a smaller one still leaves room for a filter's block.
enum : uint64_t { kMinRar3Window = 0x400000 };
// RAR 1.5 reaches 64 KB back, RAR 2.0 a little less than 1 MB, whatever the header says.
enum : uint64_t { kRar15Window = 0x10000, kRar20Window = 0x100000 };
}

struct CUnpacker::Impl {
  explicit Impl(uint64_t n) : nMaxDictionary(n) {}
  uint64_t nMaxDictionary;
  CWindow window;
  CBitInput in;
  std::unique_ptr<CRar15Lz> rar15;
  std::unique_ptr<CRar20Lz> rar20;
  std::unique_ptr<CRar3Lz> rar3;
  std::unique_ptr<CRar5Lz> rar5;
};

CUnpacker::CUnpacker(uint64_t nMaxDictionary) : m_p(new Impl(nMaxDictionary)) {}
CUnpacker::~CUnpacker() = default;

bool CUnpacker::Knows(unsigned nUnpVer) {
  return nUnpVer == 15 || nUnpVer == 20 || nUnpVer == 26 || nUnpVer == 29 || nUnpVer == 36 || nUnpVer == 50;
}

void CUnpacker::Unpack(const Entry& e, bool bSolid, CByteSource& in, COutput& out) {
  Impl& m = *m_p;
  m.in.Begin(&in);
  switch (e.nUnpVer) {
  case 15:
    // Its sizes are always known: the headers of its time have no other kind.
    m.window.Reserve(kRar15Window);
    if (!m.rar15) m.rar15 = std::make_unique<CRar15Lz>(m.window);
    m.rar15->Decode(m.in, out, bSolid, e.nUnpSize);
    break;
  case 20:
  case 26:
    m.window.Reserve(kRar20Window);
    if (!m.rar20) m.rar20 = std::make_unique<CRar20Lz>(m.window);
    m.rar20->Decode(m.in, out, bSolid, e.nUnpSize);
    break;
  case 29:
  case 36:
    if (e.nDictionary > m.nMaxDictionary) Fail(Error::kDictionaryTooLarge);
    m.window.Reserve(std::max<uint64_t>(e.nDictionary, kMinRar3Window));
    if (!m.rar3) m.rar3 = std::make_unique<CRar3Lz>(m.window);
    m.rar3->Decode(m.in, out, bSolid, e.nUnpSize, e.bUnpSizeKnown);
    break;
  case 50:
    if (e.nDictionary > m.nMaxDictionary) Fail(Error::kDictionaryTooLarge);
    m.window.Reserve(std::max<uint64_t>(e.nDictionary, kMinRar5Window));
    if (!m.rar5) m.rar5 = std::make_unique<CRar5Lz>(m.window);
    m.rar5->Decode(m.in, out, bSolid, e.nUnpSize, e.bUnpSizeKnown);
    break;
  default:
    Fail(Error::kUnsupportedMethod);
  }
}

}  // namespace rar
