// Huffman trees of the encoder's blocks: code lengths of at most 16 bits from the symbol
// frequencies, then canonical codes. The extraction order and the tie rules are part of the
// encoder's fixed choices.
#include <cstring>

#include "LhaEncoder.h"

// Returns the root: a node number (n and up) when two or more symbols occur, else the one
// symbol (0 when none does), whose length stays 0.
int CLhaEncoder::MakeTree(int nparm, WORD* freqparm, BYTE* lenparm, WORD* codeparm) {
  m_nTreeSymbols = nparm;
  m_pTreeFreq = freqparm;
  int avail = nparm;
  m_nHeapSize = 0;
  m_heap[1] = 0;
  for (int i = 0; i < nparm; i++) {
    lenparm[i] = 0;
    if (freqparm[i]) m_heap[++m_nHeapSize] = static_cast<short>(i);
  }
  if (m_nHeapSize < 2) {
    codeparm[m_heap[1]] = 0;
    return m_heap[1];
  }
  for (int i = m_nHeapSize / 2; i >= 1; i--) DownHeap(i);
  // The leaves in the order they leave the heap; MakeLengths hands out the lengths in it.
  m_pSortPtr = codeparm;
  int k;
  do {
    int i = m_heap[1];
    if (i < nparm) *m_pSortPtr++ = static_cast<WORD>(i);
    m_heap[1] = m_heap[m_nHeapSize--];
    DownHeap(1);
    int j = m_heap[1];
    if (j < nparm) *m_pSortPtr++ = static_cast<WORD>(j);
    k = avail++;
    freqparm[k] = static_cast<WORD>(freqparm[i] + freqparm[j]);
    m_heap[1] = static_cast<short>(k);
    DownHeap(1);
    m_left[k] = static_cast<WORD>(i);
    m_right[k] = static_cast<WORD>(j);
  } while (m_nHeapSize > 1);
  m_pSortPtr = codeparm;
  m_pTreeLen = lenparm;
  MakeLengths(k);
  MakeCodes(nparm, lenparm, codeparm);
  return k;
}

void CLhaEncoder::CountLengths(int i, int depth) {
  if (i < m_nTreeSymbols) {
    m_lenCnt[depth < 16 ? depth : 16]++;
  } else {
    CountLengths(m_left[i], depth + 1);
    CountLengths(m_right[i], depth + 1);
  }
}

// How many codes of each length (1-16), depths above 16 folded back into the limit; then the
// lengths, longest first, over the symbols in the order they left the heap.
void CLhaEncoder::MakeLengths(int root) {
  memset(m_lenCnt, 0, sizeof m_lenCnt);
  CountLengths(root, 0);
  unsigned cum = 0;
  for (int i = 16; i > 0; i--) cum += m_lenCnt[i] << (16 - i);
  while (cum != (1u << 16)) {
    m_lenCnt[16]--;
    for (int i = 15; i > 0; i--) {
      if (m_lenCnt[i] != 0) {
        m_lenCnt[i]--;
        m_lenCnt[i + 1] += 2;
        break;
      }
    }
    cum--;
  }
  for (int i = 16; i > 0; i--)
    for (int k = m_lenCnt[i]; k > 0; k--) m_pTreeLen[*m_pSortPtr++] = static_cast<BYTE>(i);
}

void CLhaEncoder::MakeCodes(int n, const BYTE* len, WORD* code) {
  unsigned start[18];
  start[0] = 0;
  start[1] = 0;
  for (int i = 1; i <= 16; i++) start[i + 1] = (start[i] + m_lenCnt[i]) << 1;
  for (int i = 0; i < n; i++) code[i] = static_cast<WORD>(len[i] ? start[len[i]]++ : 0);
}

// Sends heap entry i down to its place; ties keep the left child and keep the entry above.
void CLhaEncoder::DownHeap(int i) {
  int k = m_heap[i];
  int j;
  while ((j = 2 * i) <= m_nHeapSize) {
    if (j < m_nHeapSize && m_pTreeFreq[m_heap[j]] > m_pTreeFreq[m_heap[j + 1]]) j++;
    if (m_pTreeFreq[k] <= m_pTreeFreq[m_heap[j]]) break;
    m_heap[i] = m_heap[j];
    i = j;
  }
  m_heap[i] = static_cast<short>(k);
}
