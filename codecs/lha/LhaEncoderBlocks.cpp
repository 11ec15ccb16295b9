// The encoder's blocks: literals and matches gather in the block buffer (eight items under a
// flag byte) while their frequencies are counted; a full buffer goes out as one block of
// static Huffman codes, most significant bit first.
#include <cstring>

#include "LhaEncoder.h"

namespace {
const int kBlockSize = 16384;
const int kOutSize = 4096;
}  // namespace

void CLhaEncoder::StartHuffman() {
  m_pBlock[0] = 0;
  memset(m_cFreq, 0, sizeof m_cFreq);
  memset(m_pFreq, 0, sizeof m_pFreq);
  m_nFlagMask = 0;
  m_nFlagIndex = 0;
  m_nBlockFill = 0;
  InitPutBits();
}

void CLhaEncoder::EndHuffman() {
  if (!m_bWriteFailed) {
    SendBlock();
    PutBits(7, 0);  // completes a started byte; an empty one is dropped
  }
  FlushOutput();
}

// c: a literal, or a match length + 253; p: the match distance less 1.
void CLhaEncoder::Output(unsigned c, unsigned p) {
  if ((m_nFlagMask >>= 1) == 0) {
    m_nFlagMask = 0x80;
    // Room for a whole group of eight items, three bytes each, before the next flag byte.
    if (m_nBlockFill >= kBlockSize - 3 * 8) {
      SendBlock();
      if (m_bWriteFailed) return;
      m_nBlockFill = 0;
    }
    m_nFlagIndex = m_nBlockFill++;
    m_pBlock[m_nFlagIndex] = 0;
  }
  m_pBlock[m_nBlockFill++] = static_cast<BYTE>(c);
  m_cFreq[c]++;
  if (c >= 256) {
    m_pBlock[m_nFlagIndex] |= static_cast<BYTE>(m_nFlagMask);
    m_pBlock[m_nBlockFill++] = static_cast<BYTE>(p >> 8);
    m_pBlock[m_nBlockFill++] = static_cast<BYTE>(p);
    int nBits = 0;
    while (p) {
      p >>= 1;
      nBits++;
    }
    m_pFreq[nBits]++;
  }
}

void CLhaEncoder::SendBlock() {
  int root = MakeTree(NC, m_cFreq, m_cLen, m_cCode);
  unsigned size = m_cFreq[root];
  PutBits(16, size);
  if (root >= NC) {
    CountTFreq();
    root = MakeTree(NT, m_tFreq, m_ptLen, m_ptCode);
    if (root >= NT) {
      WritePtLen(NT, TBIT, 3);
    } else {
      PutBits(TBIT, 0);
      PutBits(TBIT, root);
    }
    WriteCLen();
  } else {
    PutBits(TBIT, 0);
    PutBits(TBIT, 0);
    PutBits(CBIT, 0);
    PutBits(CBIT, root);
  }
  root = MakeTree(NP, m_pFreq, m_ptLen, m_ptCode);
  if (root >= NP) {
    WritePtLen(NP, PBIT, -1);
  } else {
    PutBits(PBIT, 0);
    PutBits(PBIT, root);
  }
  int pos = 0;
  unsigned flags = 0;
  for (unsigned i = 0; i < size; i++) {
    if (i % 8 == 0)
      flags = m_pBlock[pos++];
    else
      flags <<= 1;
    if (flags & 0x80) {
      EncodeC(m_pBlock[pos++] + 256);
      unsigned k = m_pBlock[pos++] << 8;
      k += m_pBlock[pos++];
      EncodeP(k);
    } else {
      EncodeC(m_pBlock[pos++]);
    }
    if (m_bWriteFailed) return;
  }
  memset(m_cFreq, 0, NC * sizeof(WORD));
  memset(m_pFreq, 0, NP * sizeof(WORD));
}

// The symbol lengths that are sent: up to the last non-zero one.
int CLhaEncoder::UsedCLen() const {
  int n = NC;
  while (n > 0 && m_cLen[n - 1] == 0) n--;
  return n;
}

// Visits the lengths that are sent: visit(k, 1) for a length k, visit(0, count) for a run of
// zeros.
template <class TVisit>
void CLhaEncoder::WalkCLen(TVisit visit) {
  const int n = UsedCLen();
  int i = 0;
  while (i < n) {
    int k = m_cLen[i++];
    int count = 1;
    if (k == 0)
      while (i < n && m_cLen[i] == 0) {
        i++;
        count++;
      }
    visit(k, count);
  }
}

// Frequencies of the code-length codes that WriteCLen will use.
void CLhaEncoder::CountTFreq() {
  memset(m_tFreq, 0, NT * sizeof(WORD));
  WalkCLen([this](int k, int count) {
    if (k != 0)
      m_tFreq[k + 2]++;
    else if (count <= 2)
      m_tFreq[0] += static_cast<WORD>(count);
    else if (count <= 18)
      m_tFreq[1]++;
    else if (count == 19) {
      m_tFreq[0]++;
      m_tFreq[1]++;
    } else
      m_tFreq[2]++;
  });
}

void CLhaEncoder::WritePtLen(int n, int nbit, int special) {
  while (n > 0 && m_ptLen[n - 1] == 0) n--;
  PutBits(nbit, n);
  int i = 0;
  while (i < n) {
    int k = m_ptLen[i++];
    if (k <= 6)
      PutBits(3, k);
    else
      PutBits(k - 3, (1u << (k - 3)) - 2);
    if (i == special) {
      while (i < 6 && m_ptLen[i] == 0) i++;
      PutBits(2, (i - 3) & 3);
    }
  }
}

void CLhaEncoder::WriteCLen() {
  PutBits(CBIT, UsedCLen());
  WalkCLen([this](int k, int count) {
    if (k != 0) {
      PutBits(m_ptLen[k + 2], m_ptCode[k + 2]);
    } else if (count <= 2) {
      for (int z = 0; z < count; z++) PutBits(m_ptLen[0], m_ptCode[0]);
    } else if (count <= 18) {
      PutBits(m_ptLen[1], m_ptCode[1]);
      PutBits(4, count - 3);
    } else if (count == 19) {
      PutBits(m_ptLen[0], m_ptCode[0]);
      PutBits(m_ptLen[1], m_ptCode[1]);
      PutBits(4, 15);
    } else {
      PutBits(m_ptLen[2], m_ptCode[2]);
      PutBits(CBIT, count - 20);
    }
  });
}

void CLhaEncoder::EncodeP(unsigned p) {
  int c = 0;
  for (unsigned q = p; q; q >>= 1) c++;
  PutBits(m_ptLen[c], m_ptCode[c]);
  if (c > 1) PutBits(c - 1, p & (0xFFFFu >> (17 - c)));
}

void CLhaEncoder::InitPutBits() {
  m_nBitAcc = 0;
  m_nBitFree = 8;
}

void CLhaEncoder::PutBits(int n, unsigned x) {
  if (n == 0) return;
  x &= (1u << n) - 1;
  while (n >= m_nBitFree) {
    n -= m_nBitFree;
    m_pOutBuffer[m_nOutFill++] = static_cast<BYTE>(m_nBitAcc | x >> n);
    x &= (1u << n) - 1;
    m_nBitAcc = 0;
    m_nBitFree = 8;
    if (m_nOutFill == kOutSize) {
      if (m_pStream->Write(m_pOutBuffer, kOutSize) != kOutSize) m_bWriteFailed = TRUE;
      m_nOutFill = 0;
    }
  }
  m_nBitFree -= n;
  m_nBitAcc |= x << m_nBitFree;
}

void CLhaEncoder::FlushOutput() {
  if (m_nOutFill > 0 && m_pStream->Write(m_pOutBuffer, m_nOutFill) != m_nOutFill) m_bWriteFailed = TRUE;
  m_nOutFill = 0;
}
