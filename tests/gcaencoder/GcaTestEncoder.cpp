/*
 * Builds GCA archives in memory for tests. Entry data goes through LZP matching, an optional
 * literal XOR, a block sort and an adaptive binary range coder, and the result is packed into GCF
 * blocks that EncodeSequence chains by block size. Cipher derives a Mersenne Twister keystream
 * from key text and XORs it over the data or header after coding. WriteArchive codes and enciphers
 * the data area first so the packed sizes are known. It then writes the records and names, an
 * optionally coded table and a CRC-checked header that is enciphered last. GCAX pointer and GCAS
 * self-extractor wrappers are added as the options ask.
 */
#include "GcaTestEncoder.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <cstring>
#include <numeric>

#include "Crc32.h"

namespace gcatest {

// KeyText falls back to this key text when no password is set; each use appends an entry name or
// kHeaderKeyWord, so the data and the header get different keystreams.
const char* const kDefaultKeyText = "QwpTrvnMaxLudoYek";
const char* const kHeaderKeyWord = "Header";

// ---------------------------------------------------------------------------
// Range encoder: low keeps a carry bit above its 31 bits, which runs back into the
// bytes already written.

void RangeEncoder::ShiftOut() {
  // Bit 31 is a carry from an addition to low: it adds one to the bytes already written, rippling
  // through every trailing 0xFF that wraps to 0.
  if (m_nLow >> 31) {
    for (size_t i = m_out.size(); i-- > 0;) {
      if (++m_out[i] != 0) break;
    }
  }
  // Writes bits 23..30 of low; the carry bit was already pushed back above, and the mask keeps 31
  // bits for the next round.
  m_out.push_back(static_cast<uint8_t>(m_nLow >> 23));
  m_nLow = (m_nLow << 8) & 0x7FFFFFFFu;
}

void RangeEncoder::Normalize() {
  // Range is widened by a byte whenever it falls to 2^23 or below, which keeps (range >> 12) * p
  // from reaching zero for any p from 1 to 4095.
  while (m_nRange <= 0x800000u) {
    ShiftOut();
    m_nRange <<= 8;
  }
}

void RangeEncoder::Bit(uint32_t& p, unsigned nShift, unsigned bit) {
  Normalize();
  // p is the chance of a 0 on a 4096 scale. For example, p = 2048 with shift 4 becomes 2176 after
  // a 0 and 1920 after a 1.
  const uint32_t nBound = (m_nRange >> 12) * p;
  if (bit == 0) {
    m_nRange = nBound;
    p += (4096 - p) >> nShift;
  } else {
    m_nLow += nBound;
    m_nRange -= nBound;
    p -= p >> nShift;
  }
}

void RangeEncoder::MixedBit(uint32_t& p0, unsigned s0, uint32_t& p1, unsigned s1, uint32_t w, unsigned bit) {
  Normalize();
  // The probability is a weighted average with weight w/4 on the context model; w = 1 gives (3*p0
  // + p1)/4. Each model then adapts at its own rate.
  const uint32_t p = (p0 * (4 - w) + p1 * w) >> 2;
  const uint32_t nBound = (m_nRange >> 12) * p;
  if (bit == 0) {
    m_nRange = nBound;
    p0 += (4096 - p0) >> s0;
    p1 += (4096 - p1) >> s1;
  } else {
    m_nLow += nBound;
    m_nRange -= nBound;
    p0 -= p0 >> s0;
    p1 -= p1 >> s1;
  }
}

void RangeEncoder::PlainBit(unsigned bit) {
  Normalize();
  // An equiprobable bit that splits range in half and uses no model.
  const uint32_t nHalf = m_nRange >> 1;
  if (bit == 0) {
    m_nRange = nHalf;
  } else {
    m_nLow += nHalf;
    m_nRange -= nHalf;
  }
}

void RangeEncoder::Tree(uint32_t* pTable, int nBits, unsigned nShift, unsigned value) {
  // Walks a binary tree from node 1, so nBits bits use table slots 1 to 2^nBits - 1. For example,
  // value 5 in 3 bits codes 1, 0, 1 at nodes 1, 3 and 6.
  unsigned node = 1;
  for (int i = nBits - 1; i >= 0; --i) {
    const unsigned bit = (value >> i) & 1;
    Bit(pTable[node], nShift, bit);
    node = 2 * node + bit;
  }
}

void RangeEncoder::TreeMixed(uint32_t* p0, uint32_t* p1, int nBits, unsigned s0, unsigned s1, uint32_t w,
                             unsigned value) {
  unsigned node = 1;
  for (int i = nBits - 1; i >= 0; --i) {
    const unsigned bit = (value >> i) & 1;
    MixedBit(p0[node], s0, p1[node], s1, w, bit);
    node = 2 * node + bit;
  }
}

namespace {
// The count of 0 bits before the 1 that the number codes: the value itself below 2,
// else its bit length.
unsigned NumberCount(uint32_t value) {
  // 0 and 1 give 0 and 1; otherwise the bit length, so 5 gives 3 and 2^31 gives 32.
  if (value < 2) return value;
  unsigned i = 0;
  while (i < 32 && (value >> i) != 0) ++i;
  return i;
}
}  // namespace

void RangeEncoder::Tail(unsigned i, uint32_t value) {
  if (i < 2) return;
  // The top bit is implied by the count, so only the low i-1 bits follow as plain bits; for 5 (i =
  // 3), x = 1 is sent as 0, 1.
  const uint32_t x = value - (1u << (i - 1));
  for (int k = static_cast<int>(i) - 2; k >= 0; --k) PlainBit((x >> k) & 1);
}

void RangeEncoder::Number(uint32_t* pTable, unsigned nLimit, unsigned nShift, uint32_t value) {
  // A unary prefix of i zero bits on slots 0..i-1, then a stopping 1 that is left out when i
  // reaches nLimit. For example, 0 codes as 1, 1 codes as 0 1, and 5 codes as 0 0 0 1 followed by
  // the tail.
  const unsigned i = NumberCount(value);
  for (unsigned k = 0; k < i; ++k) Bit(pTable[k], nShift, 0);
  if (i < nLimit) Bit(pTable[i], nShift, 1);
  Tail(i, value);
}

void RangeEncoder::NumberMixed(uint32_t* p0, uint32_t* p1, unsigned nLimit, unsigned s0, unsigned s1, uint32_t w,
                               uint32_t value) {
  const unsigned i = NumberCount(value);
  for (unsigned k = 0; k < i; ++k) MixedBit(p0[k], s0, p1[k], s1, w, 0);
  if (i < nLimit) MixedBit(p0[i], s0, p1[i], s1, w, 1);
  Tail(i, value);
}

Bytes RangeEncoder::Finish() {
  // Five shifts flush all 31 bits of low and any pending carry, so a decoder reading ahead finds
  // every byte it needs.
  for (int i = 0; i < 5; ++i) ShiftOut();
  return m_out;
}

// ---------------------------------------------------------------------------
// The stages.

void BlockSort(const Bytes& data, Bytes& last, uint32_t& nPrimary) {
  const size_t m = data.size();
  last.assign(m, 0);
  nPrimary = 0;
  // An empty input gives empty output with primary index 0.
  if (m == 0) return;
  // Prefix doubling over the rotations: ranks of 2^k-long prefixes.
  std::vector<uint32_t> rows(m), rank(m), next(m);
  std::iota(rows.begin(), rows.end(), 0);
  for (size_t i = 0; i < m; ++i) rank[i] = data[i];
  for (size_t k = 1;; k <<= 1) {
    // Ranks every rotation by the pair (rank of its first k bytes, rank of the next k bytes), so
    // each pass doubles the sorted prefix length.
    auto key = [&](uint32_t i) { return std::make_pair(rank[i], rank[(i + k) % m]); };
    std::sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    next[rows[0]] = 0;
    // Equal pairs share a rank, so rank m-1 at the last row means all rotations are now distinct.
    for (size_t r = 1; r < m; ++r) next[rows[r]] = next[rows[r - 1]] + (key(rows[r - 1]) < key(rows[r]) ? 1 : 0);
    rank = next;
    // The k >= m exit ends inputs whose rotations never all differ, such as "abab", after their
    // ranks have stopped changing.
    if (rank[rows[m - 1]] == m - 1 || k >= m) break;
  }
  for (size_t r = 0; r < m; ++r) {
    // The byte before each sorted rotation. For example, "ba" sorts as rotation 1 ("ab") then
    // rotation 0, giving last "ba" and primary 1, which is the row of the rotation that starts at
    // 0.
    last[r] = data[(rows[r] + m - 1) % m];
    if (rows[r] == 0) nPrimary = static_cast<uint32_t>(r);
  }
}

Bytes EncodeSymbols(const Bytes& last, uint32_t nParams) {
  // nParams fields: bit 28 turns on move-to-front, bit 24 turns on run coding, bits 20-23 and
  // 16-19 set the mixing weights for symbols and runs, and the four low nibbles set the adaptation
  // shifts.
  const bool bMtf = (nParams >> 28) & 1, bRuns = (nParams >> 24) & 1;
  const uint32_t w = (nParams >> 20) & 15, v = (nParams >> 16) & 15;
  const unsigned s0 = (nParams >> 12) & 15, r0 = (nParams >> 8) & 15, s1 = (nParams >> 4) & 15, r1 = nParams & 15;
  std::vector<uint32_t> symbols(256, 2048), runs(32, 2048);
  std::vector<std::vector<uint32_t>> symbolContext(256, std::vector<uint32_t>(256, 2048));
  std::vector<std::vector<uint32_t>> runContext(256, std::vector<uint32_t>(32, 2048));
  std::vector<uint8_t> list(256);
  std::iota(list.begin(), list.end(), 0);
  RangeEncoder rc;
  // The context is the byte of the previous run, starting at 0, and it selects the second model
  // when a mixing weight is non-zero.
  uint8_t c = 0;
  for (size_t i = 0; i < last.size();) {
    const uint8_t b = last[i];
    size_t nRun = 1;
    // With runs on, a maximal run of equal bytes is coded as one symbol followed by its length
    // minus one.
    if (bRuns)
      while (i + nRun < last.size() && last[i + nRun] == b) ++nRun;
    unsigned y = b;
    if (bMtf) {
      const unsigned k = static_cast<unsigned>(std::find(list.begin(), list.end(), b) - list.begin());
      list.erase(list.begin() + k);
      list.insert(list.begin(), b);
      // With runs, consecutive symbols differ, so MTF index 0 can only occur first. Subtracting
      // one mod 256 maps index 1 to 0 and maps 0 to 255.
      y = bRuns ? (k + 255) & 0xFF : k;
    }
    // Weight 0 uses only the shared model and never touches the context tables.
    if (w == 0)
      rc.Tree(symbols.data(), 8, s0, y);
    else
      rc.TreeMixed(symbols.data(), symbolContext[c].data(), 8, s0, s1, w, y);
    if (bRuns) {
      if (v == 0)
        rc.Number(runs.data(), 32, r0, static_cast<uint32_t>(nRun - 1));
      else
        rc.NumberMixed(runs.data(), runContext[c].data(), 32, r0, r1, v, static_cast<uint32_t>(nRun - 1));
    }
    c = b;
    i += nRun;
  }
  return rc.Finish();
}

void LzpEncode(const Bytes& data, Bytes& literals, Bytes& stream) {
  // Each slot of the table maps the last two bytes (the 16-bit h) to the position that followed
  // them last time; 0xFFFFFFFF marks a context not yet seen.
  std::vector<uint32_t> table(65536, 0xFFFFFFFFu);
  std::vector<uint32_t> literalModel(32, 2048), lengthModel(32, 2048);
  RangeEncoder rc;
  literals.clear();
  const size_t n = data.size();
  uint32_t h = 0;
  size_t o = 0;
  // Records pos as the successor of the current context, then shifts data[pos] into the context;
  // every coded byte must pass through here so that a decoder can rebuild the same table.
  auto step = [&](size_t pos) {
    table[h] = static_cast<uint32_t>(pos);
    h = ((h << 8) | data[pos]) & 0xFFFF;
  };
  while (o < n) {
    // Literals up to the first place where the prediction holds for 64 bytes.
    size_t nLiterals = 0, nMatch = 0;
    while (o + nLiterals < n) {
      // The prediction p is always an earlier position, so comparing from p reads only bytes
      // before the compare point and may overlap it.
      const uint32_t p = table[h];
      if (p != 0xFFFFFFFFu) {
        size_t len = 0;
        while (o + nLiterals + len < n && data[p + len] == data[o + nLiterals + len]) ++len;
        // Matches shorter than 64 bytes are emitted as literals, and the length is coded minus 64,
        // so a 64-byte match codes 0.
        if (len >= 64) {
          nMatch = len;
          break;
        }
      }
      literals.push_back(data[o + nLiterals]);
      step(o + nLiterals);
      ++nLiterals;
    }
    rc.Number(literalModel.data(), 32, 6, static_cast<uint32_t>(nLiterals));
    o += nLiterals;
    // When the input ends in literals, no match length follows the last literal count.
    if (o >= n) break;
    rc.Number(lengthModel.data(), 32, 6, static_cast<uint32_t>(nMatch - 64));
    for (size_t i = 0; i < nMatch; ++i) step(o + i);
    o += nMatch;
  }
  stream = rc.Finish();
}

namespace {
// All multi-byte fields are little-endian.
void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(Bytes& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void SetU32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void AppendText(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }
}  // namespace

namespace {
// Archives that repeat their data (the benchmark's) sort each distinct block once.
struct BlockKey {
  uint32_t nCrc, nSize, nParams;
  int kind;
  bool operator<(const BlockKey& o) const {
    return std::tie(nCrc, nSize, nParams, kind) < std::tie(o.nCrc, o.nSize, o.nParams, o.kind);
  }
};
std::map<BlockKey, Bytes>& BlockCache() {
  // The cache lives for the whole process and is keyed by CRC, size, parameters and kind, so a
  // repeated large block is coded only once.
  static std::map<BlockKey, Bytes> cache;
  return cache;
}
Bytes EncodeBlockOnce(const Bytes& data, const BlockOptions& options);
}  // namespace

Bytes EncodeBlock(const Bytes& data, const BlockOptions& options) {
  // Blocks under 64 KiB are always coded afresh and never cached.
  if (data.size() < 65536) return EncodeBlockOnce(data, options);
  const BlockKey key{Crc32(data), static_cast<uint32_t>(data.size()), options.nParams, options.kind};
  auto it = BlockCache().find(key);
  if (it == BlockCache().end()) it = BlockCache().emplace(key, EncodeBlockOnce(data, options)).first;
  return it->second;
}

namespace {
Bytes EncodeBlockOnce(const Bytes& data, const BlockOptions& options) {
  Bytes out;
  if (options.kind == kStored) {
    AppendText(out, "GCF0");
    PutU32(out, static_cast<uint32_t>(data.size()));
    Append(out, data);
    return out;
  }
  // Fixed-kind blocks use one built-in parameter word and do not store it; param-kind blocks store
  // the word they were coded with.
  const uint32_t nParams = options.kind == kCodedFixed ? 0x11005600u : options.nParams;
  Bytes literals, stream2, last;
  LzpEncode(data, literals, stream2);
  // When bit 31 is set, every 1023rd literal is XORed with the low byte of its index before
  // sorting: literal 0 is unchanged and literal 1023 is XORed with 0xFF.
  if (nParams >> 31)
    for (size_t i = 0; i < literals.size(); i += 1023) literals[i] ^= static_cast<uint8_t>(i & 0xFF);
  uint32_t nPrimary = 0;
  // Only the literals are block-sorted; the match stream from LZP is stored as it is.
  BlockSort(literals, last, nPrimary);
  const Bytes stream1 = EncodeSymbols(last, nParams);
  // A coded block holds at most 1,048,608 bytes with its head: data that codes to more
  // (noise) is stored, as an archiver stores it.
  const size_t nHead = options.kind == kCodedFixed ? 24 : 28;
  // The head is the magic plus five size words (24 bytes), plus the parameter word for GCF2 (28
  // bytes).
  if (nHead + stream1.size() + stream2.size() > 1048608) {
    BlockOptions stored = options;
    stored.kind = kStored;
    return EncodeBlockOnce(data, stored);
  }
  // Layout: magic, original size, literal count, primary row, both stream lengths, optional
  // parameters, then stream1 and stream2.
  AppendText(out, options.kind == kCodedFixed ? "GCF1" : "GCF2");
  PutU32(out, static_cast<uint32_t>(data.size()));
  PutU32(out, static_cast<uint32_t>(literals.size()));
  PutU32(out, nPrimary);
  PutU32(out, static_cast<uint32_t>(stream1.size()));
  PutU32(out, static_cast<uint32_t>(stream2.size()));
  if (options.kind == kCodedParams) PutU32(out, nParams);
  Append(out, stream1);
  Append(out, stream2);
  return out;
}
}  // namespace

Bytes EncodeSequence(const Bytes& data, const BlockOptions& options) {
  Bytes out;
  // Cuts the data into full blocks and a shorter last block; 7000 bytes at 4096 give blocks of
  // 4096 and 2904, and empty data gives no block.
  for (size_t i = 0; i < data.size(); i += options.nBlockSize) {
    const size_t n = std::min<size_t>(options.nBlockSize, data.size() - i);
    Append(out, EncodeBlock(Bytes(data.begin() + i, data.begin() + i + n), options));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Cipher: the generator's state is refilled lazily, the reference way.

namespace {
void ReferenceSeed(uint32_t* mt, uint32_t seed) {
  for (int i = 0; i < 624; ++i) {
    // Each state word takes its high half from one 69069 generator step and its low half from the
    // next.
    mt[i] = seed & 0xFFFF0000u;
    seed = 69069u * seed + 1;
    mt[i] |= (seed & 0xFFFF0000u) >> 16;
    seed = 69069u * seed + 1;
  }
}
uint32_t ReferenceDraw(uint32_t* mt, unsigned& index) {
  static const uint32_t mag01[2] = {0, 0x9908B0DFu};
  // The full 624-word state is regenerated only when all of it has been drawn, so an index of 624
  // forces a refill before the first output.
  if (index >= 624) {
    int kk;
    uint32_t y;
    for (kk = 0; kk < 624 - 397; ++kk) {
      y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7FFFFFFFu);
      mt[kk] = mt[kk + 397] ^ (y >> 1) ^ mag01[y & 1];
    }
    for (; kk < 623; ++kk) {
      y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7FFFFFFFu);
      mt[kk] = mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 1];
    }
    y = (mt[623] & 0x80000000u) | (mt[0] & 0x7FFFFFFFu);
    mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 1];
    index = 0;
  }
  uint32_t y = mt[index++];
  // The standard tempering shifts and masks turn the raw state word into the output.
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}
// r = 0 is handled apart because shifting a 32-bit value by 32 is undefined.
uint32_t Rotl(uint32_t x, unsigned r) { return r ? (x << r) | (x >> (32 - r)) : x; }
}  // namespace

std::vector<uint32_t> ReferenceOutputs(uint32_t nSeed, int nCount) {
  uint32_t mt[624];
  unsigned index = 624;
  ReferenceSeed(mt, nSeed);
  std::vector<uint32_t> out;
  for (int i = 0; i < nCount; ++i) out.push_back(ReferenceDraw(mt, index));
  return out;
}

Cipher::Cipher(const std::string& strKey) {
  uint32_t s[624] = {};
  for (size_t i = 0; i < strKey.size(); ++i) {
    // Bytes of 0x80 and above are sign-extended to a full word, while lower bytes are repeated
    // into all four lanes ('a' becomes 0x61616161).
    const int32_t b = static_cast<signed char>(strKey[i]);
    const uint32_t u = static_cast<uint8_t>(strKey[i]);
    const uint32_t w = b < 0 ? (0xFFFFFF00u | u) : u * 0x01010101u;
    // Byte i goes into slot i+1 after that slot is shifted left by 8, so slot 0 takes bytes only
    // once a key passes 623 bytes.
    uint32_t& slot = s[(i + 1) % 624];
    slot = (slot << 8) ^ w;
  }
  // The folded words repeat with period n = key length + 1, capped at 624. For the key "ab", n is
  // 3, so slots 0, 3, 6 and so on keep the plain seed-4357 state.
  const size_t n = std::min<size_t>(strKey.size() + 1, 624);
  uint32_t seeded[624];
  ReferenceSeed(seeded, 4357);
  for (int i = 0; i < 624; ++i) m_mt[i] = seeded[i] ^ s[i % n];
}

uint32_t Cipher::Draw() { return ReferenceDraw(m_mt, m_nIndex); }

void Cipher::Crypt(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Eight draws make one 32-bit keystream word, which serves four bytes, low byte first; the
    // counter carries across calls, so split Crypt calls continue the same stream.
    if (m_nCounter % 4 == 0) {
      uint32_t o[8];
      for (auto& v : o) v = Draw();
      uint32_t word = 0;
      for (int half = 0; half < 2; ++half) {
        const uint32_t* q = o + 4 * half;
        uint32_t c = q[1] ^ q[3];
        c ^= c >> 16;
        // Each half rotates q0^q2 by an amount taken from two 5-bit pieces of the folded q1^q3.
        word ^= Rotl(q[0] ^ q[2], ((c >> 8) & 31) ^ (c & 31));
      }
      m_nWord = word;
    }
    p[i] ^= static_cast<uint8_t>(m_nWord >> (8 * (m_nCounter % 4)));
    ++m_nCounter;
  }
}

// Continues a CRC from nCrc, so pieces can be chained.
uint32_t Crc32(const Bytes& data, uint32_t nCrc) {
  return crc::Crc32(nCrc, data.data(), data.size());
}

// ---------------------------------------------------------------------------
// The archive writer.

namespace {

std::string KeyText(const ArchiveOptions& options) {
  return options.strPassword.empty() ? std::string(kDefaultKeyText) : options.strPassword;
}

// A new Cipher per call restarts the keystream, so each enciphered piece begins at keystream byte
// 0.
void Encipher(Bytes& data, size_t nFrom, const std::string& strKey) {
  Cipher cipher(strKey);
  if (nFrom < data.size()) cipher.Crypt(data.data() + nFrom, data.size() - nFrom);
}

void PutName(Bytes& out, const std::string& name, bool bGca3) {
  const size_t n = name.size();
  // Outside GCA3, a name of 1..255 bytes whose first byte is at least 0x20 takes a one-byte length
  // ("readme.txt" writes 10); GCA3 names and every other name take two bytes, little-endian.
  if (!bGca3 && n >= 1 && n <= 255 && static_cast<uint8_t>(name[0]) >= 0x20) {
    out.push_back(static_cast<uint8_t>(n));
  } else {
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
  }
  AppendText(out, name);
}

}  // namespace

Bytes WriteArchive(const std::vector<Entry>& entries, const ArchiveOptions& options) {
  // GCA1 is always solid and GCA3 is solid only on request; GCA3 always uses the pointer layout.
  const bool bSolid = options.form == kGca1 || (options.form == kGca3 && options.bSolid);
  const bool bGca3 = options.form == kGca3;
  const bool bPointer = options.bPointerHead || bGca3;
  const std::string key = KeyText(options);

  // The data area and each entry's packed size.
  Bytes data;
  std::vector<uint64_t> packed(entries.size(), 0);
  // A solid archive codes all file bytes as one sequence even when bDataCoded is off, and
  // enciphers the whole area with one keystream.
  if (bSolid) {
    Bytes all;
    for (const Entry& e : entries)
      if (!e.bFolder) Append(all, e.data);
    data = EncodeSequence(all, options.blocks);
    if (options.bDataEnciphered) Encipher(data, 0, key);
    // The whole solid area is charged to the first file entry; every other entry keeps a packed
    // size of 0.
    for (size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].bFolder) {
        packed[i] = data.size();
        break;
      }
  } else {
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (e.bFolder) continue;
      Bytes piece = options.bDataCoded ? EncodeSequence(e.data, options.blocks) : e.data;
      // Appending the entry name gives each file its own keystream.
      if (options.bDataEnciphered) Encipher(piece, 0, key + e.name);
      packed[i] = piece.size();
      Append(data, piece);
    }
  }

  // Records and names.
  Bytes table;
  // Outside GCA3 each record carries the data flags; bit 1 is always set.
  uint32_t nEntryFlags = (options.bDataCoded ? 1 : 0) | 2 | (options.bDataEnciphered ? 4 : 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    // bBadCrc flips only the low bit, so the stored CRC can never match the data.
    const uint32_t nCrc = Crc32(e.data) ^ (e.bBadCrc ? 1u : 0u);
    const uint32_t nAttr = e.bFolder ? (e.nAttributes | 0x10) : e.nAttributes;
    // A GCA3 record is 32 bytes: CRC, attributes, then 64-bit time, size and packed size.
    if (bGca3) {
      PutU32(table, nCrc);
      PutU32(table, nAttr);
      PutU64(table, e.nTime);
      PutU64(table, e.bDeclareSize ? e.nDeclaredSize : e.data.size());
      PutU64(table, packed[i]);
    } else {
      // A GCA0/GCA1 record is also 32 bytes: flags, CRC, a zero word, 32-bit packed size and size,
      // attributes and 64-bit time.
      PutU32(table, nEntryFlags);
      PutU32(table, nCrc);
      PutU32(table, 0);
      PutU32(table, static_cast<uint32_t>(packed[i]));
      PutU32(table, static_cast<uint32_t>(e.bDeclareSize ? e.nDeclaredSize : e.data.size()));
      PutU32(table, nAttr);
      PutU64(table, e.nTime);
    }
  }
  // All names follow all records, in the same order.
  for (const Entry& e : entries) PutName(table, e.name, bGca3);
  Bytes tableBody;
  if (options.bHeaderCoded) {
    // A coded table is preceded by its plain length (or the declared override), and GCA3 adds a
    // zero word before the blocks.
    PutU32(tableBody, options.nDeclaredTableSize ? options.nDeclaredTableSize : static_cast<uint32_t>(table.size()));
    if (bGca3) PutU32(tableBody, 0);
    Append(tableBody, EncodeSequence(table, options.blocks));
  } else {
    tableBody = table;
  }

  Bytes header;
  if (bGca3) {
    AppendText(header, "GCA3");
    const uint32_t nFlags = (options.bHeaderCoded ? 1 : 0) | (options.bHeaderEnciphered ? 2 : 0) |
                            (options.bDataCoded ? 0x10 : 0) | (options.bDataEnciphered ? 0x20 : 0) |
                            (bSolid ? 0x100 : 0);
    PutU32(header, nFlags);
    // The 64-bit field is the whole header length: a 32-byte fixed part plus the table.
    PutU64(header, 32 + tableBody.size());
    PutU32(header, 0);
    PutU32(header, 0);
    PutU32(header, static_cast<uint32_t>(entries.size()));
    PutU32(header, 0);
    Append(header, tableBody);
    // The CRC covers the header while its own slot at offset 20 still holds zero, and it is taken
    // before enciphering.
    SetU32(header, 20, Crc32(header));
    // Enciphering starts at offset 16, leaving magic, flags and length readable for finding and
    // sizing the header.
    if (options.bHeaderEnciphered) Encipher(header, 16, key + kHeaderKeyWord);
  } else {
    AppendText(header, bSolid ? "GCA1" : "GCA0");
    const uint32_t nFlags =
        (options.bHeaderCoded ? 1 : 0) | (options.bHeaderCrc ? 2 : 0) | (options.bHeaderEnciphered ? 4 : 0);
    PutU32(header, nFlags);
    PutU32(header, static_cast<uint32_t>(entries.size()));
    // The length counts the 16-byte fixed part, the table, the check word and the CRC.
    PutU32(header, static_cast<uint32_t>(16 + tableBody.size() + 8));
    Append(header, tableBody);
    PutU32(header, 0);  // check word
    // The CRC is written whether or not bHeaderCrc is set, and it covers every header byte before
    // it.
    PutU32(header, Crc32(header));
    // Only the first 16 bytes stay plain, so the table, check word and CRC are enciphered.
    if (options.bHeaderEnciphered) Encipher(header, 16, key + kHeaderKeyWord);
  }

  Bytes archive;
  if (bPointer) {
    AppendText(archive, "GCAX");
    PutU32(archive, 0);
    // The offset of the header from the archive start: 16 bytes of GCAX head plus the data area;
    // 100 data bytes put the header at 116.
    PutU64(archive, 16 + data.size());
    Append(archive, data);
    Append(archive, header);
  } else {
    Append(archive, header);
    Append(archive, data);
  }
  if (options.sfxStub.empty()) return archive;
  Bytes out = options.sfxStub;
  Bytes block;
  AppendText(block, "GCAS");
  // The block length is 28 (magic, length, 16 text bytes and CRC), and its CRC covers the 24 bytes
  // before it.
  PutU32(block, 12 + 16);
  AppendText(block, "self-extractor..");
  PutU32(block, Crc32(block));
  Append(out, block);
  // Stub, then GCAS block, then the archive, so a reader must find the real GCAS block to locate
  // the archive.
  Append(out, archive);
  return out;
}

}  // namespace gcatest
