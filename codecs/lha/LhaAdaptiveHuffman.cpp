#include "LhaAdaptiveHuffman.h"

#include <cstring>

void CLhaAdaptiveHuffman::StartSymbols(int nSymbols, int nExtendedSymbol) {
  memset(m_child, 0, sizeof m_child);
  memset(m_parent, 0, sizeof m_parent);
  memset(m_block, 0, sizeof m_block);
  memset(m_edge, 0, sizeof m_edge);
  memset(m_leaf, 0, sizeof m_leaf);
  memset(m_freq, 0, sizeof m_freq);
  // Every block number can be handed out, so a long run of distinct frequencies cannot run
  // the stock dry.
  for (int i = 0; i < kTreeSize; i++) m_stock[i] = static_cast<short>(i);
  m_nSymbols = nSymbols;
  m_nExtendedSymbol = nExtendedSymbol;

  int i, j;
  for (i = 0, j = nSymbols * 2 - 2; i < nSymbols; i++, j--) {
    m_freq[j] = 1;
    m_child[j] = static_cast<short>(~i);
    m_leaf[i] = static_cast<short>(j);
    m_block[j] = 1;
  }
  m_nAvail = 2;
  m_edge[1] = static_cast<short>(nSymbols - 1);
  i = nSymbols * 2 - 2;
  while (j >= 0) {
    int f = m_freq[j] = static_cast<WORD>(m_freq[i] + m_freq[i - 1]);
    m_child[j] = static_cast<short>(i);
    m_parent[i] = m_parent[i - 1] = static_cast<short>(j);
    if (f == m_freq[j + 1])
      m_edge[m_block[j] = m_block[j + 1]] = static_cast<short>(j);
    else
      m_edge[m_block[j] = m_stock[m_nAvail++]] = static_cast<short>(j);
    i -= 2;
    j--;
  }
}

void CLhaAdaptiveHuffman::StartDistances(int nWindowSize) {
  m_freq[kRootDistance] = 1;
  m_child[kRootDistance] = static_cast<short>(~kMaxSymbols);
  m_leaf[kMaxSymbols] = kRootDistance;
  m_edge[m_block[kRootDistance] = m_stock[m_nAvail++]] = kRootDistance;
  m_nMostDistance = kRootDistance;
  m_nDistanceTotal = 0;
  m_nDistanceLimit = nWindowSize;
  m_nNextCount = 64;
}

// Halves the leaf frequencies of nodes nStart..nEnd-1 and builds that tree again from them.
void CLhaAdaptiveHuffman::Rebuild(int nStart, int nEnd) {
  int i, j, k, b = 0;
  for (i = j = nStart; i < nEnd; i++) {
    if ((k = m_child[i]) < 0) {
      m_freq[j] = static_cast<WORD>((m_freq[i] + 1) / 2);
      m_child[j] = static_cast<short>(k);
      j++;
    }
    if (m_edge[b = m_block[i]] == i) m_stock[--m_nAvail] = static_cast<short>(b);
  }
  j--;
  i = nEnd - 1;
  int l = nEnd - 2;
  while (i >= nStart) {
    while (i >= l) {
      m_freq[i] = m_freq[j];
      m_child[i] = m_child[j];
      i--, j--;
    }
    unsigned f = m_freq[l] + m_freq[l + 1];
    for (k = nStart; f < m_freq[k]; k++) {
    }
    while (j >= k) {
      m_freq[i] = m_freq[j];
      m_child[i] = m_child[j];
      i--, j--;
    }
    m_freq[i] = static_cast<WORD>(f);
    m_child[i] = static_cast<short>(l + 1);
    i--;
    l -= 2;
  }
  unsigned f = 0;
  for (i = nStart; i < nEnd; i++) {
    if ((j = m_child[i]) < 0)
      m_leaf[~j] = static_cast<short>(i);
    else
      m_parent[j] = m_parent[j - 1] = static_cast<short>(i);
    if (m_freq[i] == f) {
      m_block[i] = static_cast<short>(b);
    } else {
      m_edge[b = m_block[i] = m_stock[m_nAvail++]] = static_cast<short>(i);
      f = m_freq[i];
    }
  }
}

// Raises node p's frequency by one, first swapping it with the leader of its block; the
// next node up the tree.
int CLhaAdaptiveHuffman::SwapAndIncrement(int p) {
  int b = m_block[p];
  int q = m_edge[b];
  bool bAdjust;
  if (q != p) {
    int r = m_child[p], s = m_child[q];
    m_child[p] = static_cast<short>(s);
    m_child[q] = static_cast<short>(r);
    if (r >= 0)
      m_parent[r] = m_parent[r - 1] = static_cast<short>(q);
    else
      m_leaf[~r] = static_cast<short>(q);
    if (s >= 0)
      m_parent[s] = m_parent[s - 1] = static_cast<short>(p);
    else
      m_leaf[~s] = static_cast<short>(p);
    p = q;
    bAdjust = true;
  } else {
    bAdjust = b == m_block[p + 1];
  }
  if (bAdjust) {
    // p leaves its block (the block now starts one node further) and joins the block
    // above or opens one of its own.
    m_edge[b]++;
    if (++m_freq[p] == m_freq[p - 1])
      m_block[p] = m_block[p - 1];
    else
      m_edge[m_block[p] = m_stock[m_nAvail++]] = static_cast<short>(p);
  } else if (++m_freq[p] == m_freq[p - 1]) {
    // p was alone in its block: the block goes and p joins the one above.
    m_stock[--m_nAvail] = static_cast<short>(b);
    m_block[p] = m_block[p - 1];
  }
  return m_parent[p];
}

void CLhaAdaptiveHuffman::UpdateSymbol(int nSymbol) {
  if (m_freq[kRootSymbol] == 0x8000) Rebuild(0, m_nSymbols * 2 - 1);
  m_freq[kRootSymbol]++;
  int q = m_leaf[nSymbol];
  do {
    q = SwapAndIncrement(q);
  } while (q != kRootSymbol);
}

void CLhaAdaptiveHuffman::UpdateDistance(int nCode) {
  if (m_nDistanceTotal == 0x8000) {
    Rebuild(kRootDistance, m_nMostDistance + 1);
    m_nDistanceTotal = m_freq[kRootDistance];
    m_freq[kRootDistance] = 0xFFFF;
  }
  int q = m_leaf[nCode + kMaxSymbols];
  while (q != kRootDistance) q = SwapAndIncrement(q);
  m_nDistanceTotal++;
}

// The last leaf of the distance tree becomes an inner node over itself and the new code,
// which starts at frequency 0 and is then counted once.
void CLhaAdaptiveHuffman::AddDistanceCode(int nCode) {
  int r = m_nMostDistance + 1;
  int q = r + 1;
  m_child[r] = m_child[m_nMostDistance];
  m_leaf[~m_child[r]] = static_cast<short>(r);
  m_child[q] = static_cast<short>(~(nCode + kMaxSymbols));
  m_child[m_nMostDistance] = static_cast<short>(q);
  m_freq[r] = m_freq[m_nMostDistance];
  m_freq[q] = 0;
  m_block[r] = m_block[m_nMostDistance];
  if (m_nMostDistance == kRootDistance) {
    m_freq[kRootDistance] = 0xFFFF;
    m_edge[m_block[kRootDistance]]++;
  }
  m_parent[r] = m_parent[q] = static_cast<short>(m_nMostDistance);
  m_edge[m_block[q] = m_stock[m_nAvail++]] = static_cast<short>(q);
  m_leaf[nCode + kMaxSymbols] = static_cast<short>(q);
  m_nMostDistance = q;
  UpdateDistance(nCode);
}

int CLhaAdaptiveHuffman::Walk(CLhaBitReader& bits, int nRoot) {
  int c = m_child[nRoot];
  for (int nDepth = 0; c > 0; nDepth++) {
    if (nDepth == kMaxDepth || c >= kTreeSize) return -1;
    c = m_child[c - static_cast<int>(bits.TakeBit())];
  }
  return ~c;
}

int CLhaAdaptiveHuffman::DecodeSymbol(CLhaBitReader& bits) {
  int c = Walk(bits, kRootSymbol);
  if (c < 0 || c >= m_nSymbols) return -1;
  UpdateSymbol(c);
  if (c == m_nExtendedSymbol) c += static_cast<int>(bits.TakeBits(8));
  return c;
}

int CLhaAdaptiveHuffman::DecodeDistanceCode(CLhaBitReader& bits, LONGLONG nProduced) {
  while (nProduced > m_nNextCount) {
    AddDistanceCode(static_cast<int>(m_nNextCount / 64));
    m_nNextCount += 64;
    if (m_nNextCount >= m_nDistanceLimit) m_nNextCount = 0x7FFFFFFFFFFFFFFFLL;
  }
  int c = Walk(bits, kRootDistance) - kMaxSymbols;
  if (c < 0 || c > (m_nMostDistance - kRootDistance) / 2) return -1;
  UpdateDistance(c);
  return c;
}
