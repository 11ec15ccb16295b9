#include "Bzip2Stream.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Bzip2Block.h"

namespace {

constexpr size_t kInPiece = 1 << 20;

}  // namespace

namespace bzip2fmt {

int BlockLevel(const unsigned char* p, size_t n) { return n >= 4 && p[3] >= '0' && p[3] <= '9' ? p[3] - '0' : 0; }

}  // namespace bzip2fmt

struct CBzip2Stream::State {
  explicit State(CByteSource& input) : input(input) {}

  CByteSource& input;
  // The input from the byte that holds bit 0 on.
  std::vector<unsigned char> in;
  std::unique_ptr<unsigned char[]> piece;
  bool bInputEnded = false;
  uint64_t nBit = 0;  // the next bit to read
  enum Stage { kAtHeader, kAtSignature, kAtBlock };
  Stage nStage = kAtHeader;
  int nStreams = 0;
  int nLevel = 9;
  uint32_t nCombined = 0;
  CBzip2Block block;

  // Up to nBytes from the byte of nBit on, fewer only where the input ends.
  void Want(size_t nBytes) {
    const size_t nFirst = static_cast<size_t>(nBit / 8);
    // Moved down only once the bytes passed are as many as those kept, so that each
    // byte moves about once.
    if (nFirst > 0 && (nFirst >= in.size() / 2 || in.size() - nFirst < nBytes)) {
      in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(std::min(nFirst, in.size())));
      nBit %= 8;
    }
    const size_t nFrom = static_cast<size_t>(nBit / 8);
    while (in.size() - nFrom < nBytes && !bInputEnded) {
      const size_t nOld = in.size();
      const size_t nAsk = std::min(kInPiece, std::max<size_t>(nFrom + nBytes - nOld, 4096));
      // Read aside and then appended, so that no room is cleared that short input
      // never fills.
      if (!piece) piece.reset(new unsigned char[kInPiece]);
      const size_t nRead = input.Read(piece.get(), nAsk);
      in.insert(in.end(), piece.get(), piece.get() + nRead);
      if (nRead == 0) bInputEnded = true;
    }
  }

  // nCount bits (at most 56) from nBit, brought in by Want.
  uint64_t Bits(int nCount) const {
    uint64_t v = 0;
    const size_t nAt = static_cast<size_t>(nBit / 8);
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | (nAt + i < in.size() ? in[nAt + i] : 0);
    return (v << (nBit % 8)) >> (64 - nCount);
  }
  bool Has(uint64_t nBits) const { return in.size() * 8 >= nBit + nBits; }

  // Where a stream's header should be; anything but one after the first stream ends the
  // data, as bzip2 reads it.
  CDecodeStream::Status Header() {
    Want(4);
    const size_t nAt = static_cast<size_t>(nBit / 8);
    const size_t nHave = in.size() - nAt;
    if (nHave == 0 && nStreams > 0) return CDecodeStream::kEnded;
    static const char kSignature[] = "BZh";
    for (size_t i = 0; i < 4; ++i) {
      // Checked byte by byte, so that a file cut inside a further signature is damaged.
      if (i >= nHave) return CDecodeStream::kDamaged;
      const unsigned c = in[nAt + i];
      const bool bGood = i < 3 ? c == static_cast<unsigned char>(kSignature[i]) : c >= '1' && c <= '9';
      if (!bGood) return nStreams > 0 ? CDecodeStream::kEnded : CDecodeStream::kDamaged;
    }
    nLevel = in[nAt + 3] - '0';
    ++nStreams;
    nCombined = 0;
    nBit += 32;
    nStage = kAtSignature;
    return CDecodeStream::kReading;
  }

  // A block's signature or the end's, after the header or a block.
  CDecodeStream::Status Signature() {
    Want(static_cast<size_t>(bzip2fmt::MaxBlockBits(nLevel) / 8 + 16));
    if (!Has(48)) return CDecodeStream::kDamaged;
    const uint64_t nWord = Bits(48);
    if (nWord == bzip2fmt::kEndMagic) {
      if (!Has(80)) return CDecodeStream::kDamaged;
      nBit += 48;
      if (static_cast<uint32_t>(Bits(32)) != nCombined) return CDecodeStream::kDamaged;
      nBit = (nBit + 32 + 7) / 8 * 8;
      nStage = kAtHeader;
      return CDecodeStream::kReading;
    }
    if (nWord != bzip2fmt::kBlockMagic) return CDecodeStream::kDamaged;
    if (block.Decode(in.data(), in.size(), nBit, nLevel) != CBzip2Block::kDecoded) return CDecodeStream::kDamaged;
    nStage = kAtBlock;
    return CDecodeStream::kReading;
  }
};

CBzip2Stream::CBzip2Stream(CByteSource& input) : m_pState(new State(input)) {}

CBzip2Stream::~CBzip2Stream() { delete m_pState; }

size_t CBzip2Stream::Read(unsigned char* pBuffer, size_t nLength) {
  if (m_nStatus != kReading || nLength == 0) return 0;
  State& s = *m_pState;
  size_t nDone = 0;
  while (nDone < nLength && m_nStatus == kReading) {
    if (s.nStage == State::kAtHeader) {
      m_nStatus = s.Header();
    } else if (s.nStage == State::kAtSignature) {
      m_nStatus = s.Signature();
    } else {
      nDone += s.block.Emit(pBuffer + nDone, nLength - nDone);
      if (!s.block.AllEmitted()) continue;
      if (!s.block.Good()) {
        m_nStatus = kDamaged;
        break;
      }
      s.nCombined = bzip2fmt::CombineCrc(s.nCombined, s.block.GetStoredCrc());
      s.nBit = s.block.GetEndBit();
      s.nStage = State::kAtSignature;
    }
  }
  if (m_nStatus != kReading) s.block.Release();
  return nDone;
}
