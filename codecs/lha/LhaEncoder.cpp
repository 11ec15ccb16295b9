#include "LhaEncoder.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const int kHashEnd = 3 * CLhaEncoder::DICSIZ + (CLhaEncoder::DICSIZ / 512 + 1) * 255;  // last hash head
const int kBlockSize = 16384;
const int kOutSize = 4096;
const int kStorePiece = 32768;

}  // namespace

void* CLhaEncoderStream::Alloc(size_t nSize) { return malloc(nSize); }

void CLhaEncoderStream::Free(void* pMemory) { free(pMemory); }

CLhaEncoder::CLhaEncoder() {}

CLhaEncoder::~CLhaEncoder() {}

BOOL CLhaEncoder::AllocateTables() {
  struct Area {
    void** pp;
    size_t nSize;
  } areas[] = {
      {reinterpret_cast<void**>(&m_pText), DICSIZ * 2 + MAXMATCH},
      {reinterpret_cast<void**>(&m_pLevel), DICSIZ + 256},
      {reinterpret_cast<void**>(&m_pChildCount), DICSIZ + 256},
      {reinterpret_cast<void**>(&m_pPosition), (DICSIZ + 256) * sizeof(WORD)},
      {reinterpret_cast<void**>(&m_pParent), DICSIZ * 2 * sizeof(WORD)},
      {reinterpret_cast<void**>(&m_pPrev), DICSIZ * 2 * sizeof(WORD)},
      {reinterpret_cast<void**>(&m_pNext), (kHashEnd + 1) * sizeof(WORD)},
      {reinterpret_cast<void**>(&m_pBlock), kBlockSize},
      {reinterpret_cast<void**>(&m_pOutBuffer), kOutSize},
  };
  for (Area& a : areas) {
    *a.pp = m_pStream->Alloc(a.nSize);
    if (!*a.pp) {
      FreeTables();
      return FALSE;
    }
  }
  return TRUE;
}

void CLhaEncoder::FreeTables() {
  void** areas[] = {
      reinterpret_cast<void**>(&m_pOutBuffer), reinterpret_cast<void**>(&m_pBlock),
      reinterpret_cast<void**>(&m_pNext),      reinterpret_cast<void**>(&m_pPrev),
      reinterpret_cast<void**>(&m_pParent),    reinterpret_cast<void**>(&m_pPosition),
      reinterpret_cast<void**>(&m_pChildCount), reinterpret_cast<void**>(&m_pLevel),
      reinterpret_cast<void**>(&m_pText),
  };
  for (void** pp : areas) {
    if (*pp) m_pStream->Free(*pp);
    *pp = nullptr;
  }
}

// The window is only refilled every 8192 positions, so a read must bring all it can: a
// short count from a pipe would otherwise end the input early.
int CLhaEncoder::ReadFull(BYTE* pBuffer, int nLength) {
  int nTotal = 0;
  while (nTotal < nLength) {
    int n = m_pStream->Read(pBuffer + nTotal, nLength - nTotal);
    if (n <= 0) break;
    nTotal += n < nLength - nTotal ? n : nLength - nTotal;
  }
  // Bytes past the input stay zero, so that the last matches (compared there before they are
  // cut to the input) come out the same on every run.
  memset(pBuffer + nTotal, 0, nLength - nTotal);
  return nTotal;
}

int CLhaEncoder::Encode(CLhaEncoderStream* pStream) {
  m_pStream = pStream;
  if (!AllocateTables()) return 1;
  m_bWriteFailed = FALSE;
  m_nOutFill = 0;
  InitDictionary();
  StartHuffman();
  memset(m_pText, 0, DICSIZ);

  m_nRemainder = ReadFull(m_pText + DICSIZ, DICSIZ + MAXMATCH);
  m_nMatchLen = 0;
  m_nPos = DICSIZ;
  InsertNode();
  if (m_nMatchLen > m_nRemainder) m_nMatchLen = m_nRemainder;
  while (m_nRemainder > 0 && !m_bWriteFailed) {
    int nLastLen = m_nMatchLen;
    int nLastPos = m_nMatchPos;
    NextMatch();
    if (m_nMatchLen > m_nRemainder) m_nMatchLen = m_nRemainder;
    // One step of lazy matching: a match goes out only when the next position's is not longer.
    if (m_nMatchLen > nLastLen || nLastLen < THRESHOLD) {
      Output(m_pText[m_nPos - 1], 0);
    } else {
      Output(nLastLen + (256 - THRESHOLD), (m_nPos - nLastPos - 2) & (DICSIZ - 1));
      while (--nLastLen > 0) NextMatch();
      if (m_nMatchLen > m_nRemainder) m_nMatchLen = m_nRemainder;
    }
  }
  EndHuffman();
  FreeTables();
  return 0;
}

int CLhaEncoder::Store(CLhaEncoderStream* pStream) {
  BYTE* pBuffer = new (std::nothrow) BYTE[kStorePiece];
  if (!pBuffer) return 1;
  for (;;) {
    int n = pStream->Read(pBuffer, kStorePiece);
    if (n <= 0 || pStream->Write(pBuffer, n) != n) break;
  }
  delete[] pBuffer;
  return 0;
}
