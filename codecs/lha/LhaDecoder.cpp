#include "LhaDecoder.h"

#include <cstring>
#include <new>

#include "Crc16.h"

namespace {

const int kInputBufferSize = 32768;  // also the piece size of the stored methods

}  // namespace

// Each coder gives the sliding-dictionary loop its method's next symbol (a literal below 256,
// else a match of symbol - kAdjust bytes) and the distance of that match (the bytes between
// it and its source, less 1). -1 marks a code the data cannot hold.

// -lh4- to -lh7-: static Huffman blocks.
class CLhaStaticCoder {
public:
  enum { kAdjust = 253 };
  explicit CLhaStaticCoder(CLhaDecoder& d) : m_d(d) {}
  int NextSymbol() {
    if (m_d.m_nBlockLeft == 0 && !m_d.ReadBlockHead()) return -1;
    m_d.m_nBlockLeft--;
    return m_d.m_symbols.Decode(m_d.m_bits);
  }
  int NextDistance(LONGLONG, unsigned) {
    int j = m_d.m_distances.Decode(m_d.m_bits);
    if (j <= 0) return j;
    return (1 << (j - 1)) + static_cast<int>(m_d.m_bits.TakeBits(j - 1));
  }

private:
  CLhaDecoder& m_d;
};

// -lh3-: static blocks of 286 symbols, the last one extended by 8 bits; 128 distance codes.
class CLha3Coder {
public:
  enum { kAdjust = 253 };
  explicit CLha3Coder(CLhaDecoder& d) : m_d(d) {}
  int NextSymbol() {
    if (m_d.m_nBlockLeft == 0 && !m_d.ReadLh3BlockHead()) return -1;
    m_d.m_nBlockLeft--;
    int c = m_d.m_symbols.Decode(m_d.m_bits);
    if (c == 285) c += static_cast<int>(m_d.m_bits.TakeBits(8));
    return c;
  }
  int NextDistance(LONGLONG, unsigned) {
    int j = m_d.m_distances.Decode(m_d.m_bits);
    if (j < 0) return -1;
    return (j << 6) + static_cast<int>(m_d.m_bits.TakeBits(6));
  }

private:
  CLhaDecoder& m_d;
};

// -lh1- (fixed distance codes) and -lh2- (adaptive distance codes).
class CLhaAdaptiveCoder {
public:
  enum { kAdjust = 253 };
  CLhaAdaptiveCoder(CLhaDecoder& d, bool bAdaptiveDistances) : m_d(d), m_bAdaptiveDistances(bAdaptiveDistances) {}
  int NextSymbol() { return m_d.m_adaptive.DecodeSymbol(m_d.m_bits); }
  int NextDistance(LONGLONG nProduced, unsigned) {
    int j = m_bAdaptiveDistances ? m_d.m_adaptive.DecodeDistanceCode(m_d.m_bits, nProduced)
                                 : m_d.m_distances.Decode(m_d.m_bits);
    if (j < 0) return -1;
    return (j << 6) + static_cast<int>(m_d.m_bits.TakeBits(6));
  }

private:
  CLhaDecoder& m_d;
  bool m_bAdaptiveDistances;
};

// -lzs-: a flag bit, then a literal byte or an 11-bit window position and a 4-bit length.
class CLzsCoder {
public:
  enum { kAdjust = 254 };
  explicit CLzsCoder(CLhaDecoder& d) : m_d(d) {}
  int NextSymbol() {
    CLhaBitReader& bits = m_d.m_bits;
    if (bits.TakeBit()) return static_cast<int>(bits.TakeBits(8));
    m_nMatchPos = static_cast<int>(bits.TakeBits(11));
    return 256 + static_cast<int>(bits.TakeBits(4));
  }
  int NextDistance(LONGLONG, unsigned nPos) { return (static_cast<int>(nPos) - m_nMatchPos - 18) & 2047; }

private:
  CLhaDecoder& m_d;
  int m_nMatchPos = 0;
};

// -lz5-: bytes, a flag byte before every eight items (lowest bit first, 1 = literal); a
// match is a 12-bit window position and a 4-bit length in two bytes.
class CLz5Coder {
public:
  enum { kAdjust = 253 };
  explicit CLz5Coder(CLhaDecoder& d) : m_d(d) {}
  int NextSymbol() {
    CLhaBitReader& bits = m_d.m_bits;
    if (m_nFlagCount == 0) {
      m_nFlags = bits.ReadByte();
      m_nFlagCount = 8;
    }
    m_nFlagCount--;
    int bLiteral = m_nFlags & 1;
    m_nFlags >>= 1;
    int c = bits.ReadByte();
    if (!bLiteral) {
      int c2 = bits.ReadByte();
      m_nMatchPos = c | (c2 & 0xF0) << 4;
      c = 256 + (c2 & 0x0F);
    }
    return bits.Overrun() ? -1 : c;
  }
  int NextDistance(LONGLONG, unsigned nPos) { return (static_cast<int>(nPos) - m_nMatchPos - 19) & 4095; }

  // The window the method starts with, which matches may reach back into. Its first 18
  // bytes are 0, as the original LArc has them (archives that reach back there need it).
  static void PresetWindow(BYTE* pWindow) {
    memset(pWindow, 0, 18);
    for (int i = 0; i < 256; i++) memset(pWindow + 18 + i * 13, i, 13);
    for (int i = 0; i < 256; i++) pWindow[3346 + i] = static_cast<BYTE>(i);
    for (int i = 0; i < 256; i++) pWindow[3602 + i] = static_cast<BYTE>(255 - i);
    memset(pWindow + 3858, 0, 128);
    memset(pWindow + 3986, ' ', 110);
  }

private:
  CLhaDecoder& m_d;
  int m_nFlags = 0;
  int m_nFlagCount = 0;
  int m_nMatchPos = 0;
};

CLhaDecoder::CLhaDecoder() {}

CLhaDecoder::~CLhaDecoder() {}

void CLhaDecoder::Init(DWORD dwTotalLow, DWORD dwTotalHigh, ULONGLONG* pRemaining, int nPackedSize) {
  m_nTotal = static_cast<ULONGLONG>(dwTotalHigh) << 32 | dwTotalLow;
  m_pRemaining = pRemaining;
  m_nProgressPacked = nPackedSize;
  m_nProgressDone = 0;
  m_wCrc = 0;
}

int CLhaDecoder::Decode(int nMethod, CByteSource* pInput, int nPackedSize, CByteSink* pOutput,
                        int nOriginalSize) {
  m_pOutput = pOutput;
  m_wCrc = 0;
  m_nWritten = 0;
  m_nError = LHA_DECODE_OK;
  m_nPackedSize = nPackedSize < 0 ? -1 : nPackedSize;
  m_nOriginalSize = nOriginalSize;
  m_pInput = pInput;
  m_bits.Attach(pInput, m_nPackedSize, nullptr, 0);  // nothing read yet

  int nResult = DecodeMethod(nMethod);
  m_pWindow.reset();
  m_pInputBuffer.reset();

  // The entry is done with, whether or not all of its packed data was needed.
  LONGLONG nDone = m_bits.BytesRead();
  if (m_nProgressPacked > nDone) nDone = m_nProgressPacked;
  TakeOffProgress(nDone);
  return nResult;
}

int CLhaDecoder::DecodeMethod(int nMethod) {
  int nWindowBits = 0;
  switch (nMethod) {
    case LZH_METHOD_LZ4:
    case LZH_METHOD_LH0: nWindowBits = 0; break;
    case LZH_METHOD_LZS: nWindowBits = 11; break;
    case LZH_METHOD_LZ5:
    case LZH_METHOD_LH1: nWindowBits = 12; break;
    // -lh4- has a 4 KB dictionary, but its distance codes reach 8 KB - 1: the larger window
    // keeps a stray distance inside it and decodes sound data alike.
    case LZH_METHOD_LH2:
    case LZH_METHOD_LH3:
    case LZH_METHOD_LH4:
    case LZH_METHOD_LH5: nWindowBits = 13; break;
    case LZH_METHOD_LH6: nWindowBits = 15; break;
    case LZH_METHOD_LH7: nWindowBits = 16; break;
    default: return LHA_DECODE_UNKNOWN_METHOD;
  }
  if (m_nOriginalSize < 0) return LHA_DECODE_BAD_DATA;
  if (m_nOriginalSize == 0) return LHA_DECODE_OK;

  m_pInputBuffer.reset(new (std::nothrow) BYTE[kInputBufferSize]);
  m_nWindowSize = nWindowBits ? 1 << nWindowBits : 0;
  if (m_nWindowSize) m_pWindow.reset(new (std::nothrow) BYTE[m_nWindowSize]);
  if (!m_pInputBuffer || (m_nWindowSize && !m_pWindow)) return LHA_DECODE_NO_MEMORY;
  m_bits.Attach(m_pInput, m_nPackedSize, m_pInputBuffer.get(), kInputBufferSize);
  if (m_nWindowSize) memset(m_pWindow.get(), ' ', m_nWindowSize);
  m_nBlockLeft = 0;

  switch (nMethod) {
    case LZH_METHOD_LZ4:
    case LZH_METHOD_LH0: return CopyStored();
    case LZH_METHOD_LZS: {
      m_bits.StartBits();
      CLzsCoder coder(*this);
      return DecodeSliding(coder);
    }
    case LZH_METHOD_LZ5: {
      CLz5Coder::PresetWindow(m_pWindow.get());
      CLz5Coder coder(*this);
      return DecodeSliding(coder);
    }
    case LZH_METHOD_LH1:
    case LZH_METHOD_LH2: {
      m_bits.StartBits();
      bool bLh2 = nMethod == LZH_METHOD_LH2;
      if (bLh2) {
        m_adaptive.StartSymbols(286, 285);
        m_adaptive.StartDistances(m_nWindowSize);
      } else {
        m_adaptive.StartSymbols(314, 314);
        m_distances.Reset(64, 8);
        LoadFixedLengths(0, m_smallLengths);
        m_distances.Build(m_smallLengths);
      }
      CLhaAdaptiveCoder coder(*this, bLh2);
      return DecodeSliding(coder);
    }
    case LZH_METHOD_LH3: {
      m_bits.StartBits();
      m_symbols.Reset(286, 12);
      m_distances.Reset(128, 8);
      CLha3Coder coder(*this);
      return DecodeSliding(coder);
    }
    default: {
      m_bits.StartBits();
      m_nDistanceCodes = nWindowBits + 1;
      m_nDistanceBits = nMethod >= LZH_METHOD_LH6 ? 5 : 4;
      m_symbols.Reset(CLhaHuffmanTable::kMaxSymbols, 12);
      m_lengthCode.Reset(19, 8);
      m_distances.Reset(m_nDistanceCodes, 8);
      CLhaStaticCoder coder(*this);
      return DecodeSliding(coder);
    }
  }
}

int CLhaDecoder::CopyStored() {
  LONGLONG nLeft = m_nOriginalSize;
  while (nLeft > 0) {
    const BYTE* pData;
    int n = m_bits.TakeBytes(&pData, nLeft < kInputBufferSize ? static_cast<int>(nLeft) : kInputBufferSize);
    if (n == 0) return LHA_DECODE_TRUNCATED;
    if (!WriteOutput(pData, n)) return m_nError;
    nLeft -= n;
    UpdateProgress();
  }
  return LHA_DECODE_OK;
}

template <class TCoder>
int CLhaDecoder::DecodeSliding(TCoder& coder) {
  BYTE* const pWindow = m_pWindow.get();
  const unsigned nSize = static_cast<unsigned>(m_nWindowSize);
  const unsigned nMask = nSize - 1;
  unsigned pos = 0;
  LONGLONG nLeft = m_nOriginalSize;
  while (nLeft > 0) {
    // An item is used only when all of its bits were in the packed data.
    int c = coder.NextSymbol();
    int nDistance = 0;
    if (c >= 256) nDistance = coder.NextDistance(m_nOriginalSize - nLeft, pos);
    if (c < 0 || nDistance < 0 || m_bits.Overrun()) {
      m_nError = m_bits.Overrun() ? LHA_DECODE_TRUNCATED : LHA_DECODE_BAD_DATA;
      break;
    }
    if (c < 256) {
      pWindow[pos++] = static_cast<BYTE>(c);
      nLeft--;
      if (pos == nSize) {
        if (!WriteOutput(pWindow, nSize)) return m_nError;
        pos = 0;
        UpdateProgress();
      }
      continue;
    }
    LONGLONG nLength = c - TCoder::kAdjust;
    if (nLength > nLeft) nLength = nLeft;
    nLeft -= nLength;
    unsigned src = (pos - static_cast<unsigned>(nDistance) - 1) & nMask;
    while (nLength > 0) {
      unsigned n = static_cast<unsigned>(nLength);
      if (n > nSize - pos) n = nSize - pos;
      if (n > nSize - src) n = nSize - src;
      BYTE* d = pWindow + pos;
      const BYTE* s = pWindow + src;
      if (src < pos && src + n > pos) {
        for (unsigned i = 0; i < n; i++) d[i] = s[i];  // the match repeats its own output
      } else {
        memmove(d, s, n);
      }
      pos += n;
      src += n;
      nLength -= n;
      if (src == nSize) src = 0;
      if (pos == nSize) {
        if (!WriteOutput(pWindow, nSize)) return m_nError;
        pos = 0;
        UpdateProgress();
      }
    }
  }
  // The bytes decoded before a failure are kept: the caller decides about the partial file.
  if (pos > 0 && !WriteOutput(pWindow, pos)) return m_nError;
  return m_nError;
}

BOOL CLhaDecoder::WriteOutput(const BYTE* pData, int nLength) {
  const size_t nTaken = m_pOutput->Write(pData, static_cast<size_t>(nLength));
  const int nWritten = nTaken > static_cast<size_t>(nLength) ? nLength : static_cast<int>(nTaken);
  if (nWritten > 0) {
    UpdateCrc(pData, nWritten);
    m_nWritten += nWritten;
  }
  if (nWritten == nLength) return TRUE;
  m_nError = LHA_DECODE_WRITE_FAILED;
  return FALSE;
}

void CLhaDecoder::UpdateCrc(const BYTE* pData, int nLength) {
  m_wCrc = crc16::Update(crc16::kLhaRows, m_wCrc, pData, static_cast<size_t>(nLength));
}

void CLhaDecoder::UpdateProgress() { TakeOffProgress(m_bits.BytesRead()); }

void CLhaDecoder::TakeOffProgress(LONGLONG nDone) {
  if (!m_pRemaining || m_nTotal == 0 || nDone <= m_nProgressDone) return;
  ULONGLONG n = static_cast<ULONGLONG>(nDone - m_nProgressDone);
  m_nProgressDone = nDone;
  ULONGLONG nRemaining = *m_pRemaining;
  if (nRemaining == 0) return;
  *m_pRemaining = nRemaining > n ? nRemaining - n : 0;
}
