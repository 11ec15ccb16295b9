// The encoder's dictionary: a trie of the strings that start at the window's positions, so
// that finding the longest match costs time in proportion to its length.
//
// Nodes: 0 is NIL; 1-8191 inner nodes (from a free list); 8192 + b the root of the strings
// that begin with byte b; 8192-16383 the leaves, one per window position (positions run
// from 8192 to 16383 and are recorded modulo 8192 + 8192). The children of node q that
// continue with byte c hang in a chain whose head is next[hash(q, c)].
#include <cstring>

#include "LhaEncoder.h"

namespace {

const int kHashBase = CLhaEncoder::DICSIZ * 2;
const int kHashEnd = 3 * CLhaEncoder::DICSIZ + (CLhaEncoder::DICSIZ / 512 + 1) * 255;
const WORD NIL = 0;
const WORD PERC_FLAG = 0x8000;

inline int Hash(int q, int c) { return q + (c << (CLhaEncoder::DICBIT - 9)) + kHashBase; }

}  // namespace

void CLhaEncoder::InitDictionary() {
  for (int i = DICSIZ; i <= DICSIZ + 255; i++) {
    m_pLevel[i] = 1;
    m_pPosition[i] = NIL;
  }
  for (int i = DICSIZ; i < DICSIZ * 2; i++) m_pParent[i] = NIL;
  m_nAvail = 1;
  for (int i = 1; i < DICSIZ - 1; i++) m_pNext[i] = static_cast<WORD>(i + 1);
  m_pNext[DICSIZ - 1] = NIL;
  for (int i = kHashBase; i <= kHashEnd; i++) m_pNext[i] = NIL;
}

// q's child that continues with byte c, NIL when there is none.
WORD CLhaEncoder::Child(WORD q, BYTE c) {
  WORD r = m_pNext[Hash(q, c)];
  m_pParent[NIL] = q;  // stops the walk
  while (m_pParent[r] != q) r = m_pNext[r];
  return r;
}

void CLhaEncoder::MakeChild(WORD q, BYTE c, WORD r) {
  int h = Hash(q, c);
  WORD t = m_pNext[h];
  m_pNext[h] = r;
  m_pNext[r] = t;
  m_pPrev[t] = r;
  m_pPrev[r] = static_cast<WORD>(h);
  m_pParent[r] = q;
  m_pChildCount[q]++;
}

// n (not in any chain) takes old's place in old's chain.
void CLhaEncoder::ReplaceInChain(WORD old, WORD n) {
  WORD t = m_pPrev[old];
  m_pPrev[n] = t;
  m_pNext[t] = n;
  t = m_pNext[old];
  m_pNext[n] = t;
  m_pPrev[t] = n;
}

void CLhaEncoder::Unlink(WORD r) {
  WORD p = m_pPrev[r], n = m_pNext[r];
  m_pNext[p] = n;
  m_pPrev[n] = p;
}

// A new inner node at depth matchlen takes old's place, with old and the leaf of pos below it.
void CLhaEncoder::Split(WORD old) {
  WORD n = m_nAvail;
  m_nAvail = m_pNext[n];
  m_pChildCount[n] = 0;
  ReplaceInChain(old, n);
  m_pParent[n] = m_pParent[old];
  m_pLevel[n] = static_cast<BYTE>(m_nMatchLen);
  m_pPosition[n] = static_cast<WORD>(m_nPos);
  MakeChild(n, m_pText[m_nMatchPos + m_nMatchLen], old);
  MakeChild(n, m_pText[m_nPos + m_nMatchLen], static_cast<WORD>(m_nPos));
}

// Finds the longest match for the string at pos (matchlen, matchpos) and enters pos.
void CLhaEncoder::InsertNode() {
  WORD q, r, t;
  int j;
  if (m_nMatchLen >= 4) {
    // The previous position matched 4 or more: the match one further is at least one
    // shorter, and its node lies above the leaf one past the previous match.
    m_nMatchLen--;
    r = static_cast<WORD>((m_nMatchPos + 1) | DICSIZ);
    while ((q = m_pParent[r]) == NIL) r = m_pNext[r];
    while (m_pLevel[q] >= m_nMatchLen) {
      r = q;
      q = m_pParent[q];
    }
    t = q;
    while (m_pPosition[t] & PERC_FLAG) {
      m_pPosition[t] = static_cast<WORD>(m_nPos);
      t = m_pParent[t];
    }
    if (t < DICSIZ) m_pPosition[t] = static_cast<WORD>(m_nPos | PERC_FLAG);
  } else {
    q = static_cast<WORD>(m_pText[m_nPos] + DICSIZ);
    BYTE c = m_pText[m_nPos + 1];
    if ((r = Child(q, c)) == NIL) {
      MakeChild(q, c, static_cast<WORD>(m_nPos));
      m_nMatchLen = 1;
      return;
    }
    m_nMatchLen = 2;
  }
  for (;;) {
    if (r >= DICSIZ) {
      j = MAXMATCH;
      m_nMatchPos = r;
    } else {
      j = m_pLevel[r];
      m_nMatchPos = m_pPosition[r] & ~PERC_FLAG;
    }
    if (m_nMatchPos >= m_nPos) m_nMatchPos -= DICSIZ;
    const BYTE* t1 = &m_pText[m_nPos + m_nMatchLen];
    const BYTE* t2 = &m_pText[m_nMatchPos + m_nMatchLen];
    while (m_nMatchLen < j) {
      if (*t1 != *t2) {
        Split(r);
        return;
      }
      m_nMatchLen++;
      t1++;
      t2++;
    }
    if (m_nMatchLen >= MAXMATCH) break;
    m_pPosition[r] = static_cast<WORD>(m_nPos);
    q = r;
    if ((r = Child(q, *t1)) == NIL) {
      MakeChild(q, *t1, static_cast<WORD>(m_nPos));
      return;
    }
    m_nMatchLen++;
  }
  // A full match: pos takes the old leaf's place, and the old leaf points at it so that a
  // search starting from the old leaf finds the newer one.
  ReplaceInChain(r, static_cast<WORD>(m_nPos));
  m_pParent[m_nPos] = q;
  m_pParent[r] = NIL;
  m_pNext[r] = static_cast<WORD>(m_nPos);
}

// Removes the leaf of the position that leaves the window (pos, before it is used again);
// an inner node left with one child goes and the child takes its place.
void CLhaEncoder::DeleteNode() {
  if (m_pParent[m_nPos] == NIL) return;
  Unlink(static_cast<WORD>(m_nPos));
  WORD r = m_pParent[m_nPos];
  m_pParent[m_nPos] = NIL;
  if (r >= DICSIZ || --m_pChildCount[r] > 1) return;
  int t = m_pPosition[r] & ~PERC_FLAG;
  if (t >= m_nPos) t -= DICSIZ;
  int sp = t;
  WORD q = m_pParent[r];
  int u;
  while ((u = m_pPosition[q]) & PERC_FLAG) {
    u &= ~PERC_FLAG;
    if (u >= m_nPos) u -= DICSIZ;
    if (u > sp) sp = u;
    m_pPosition[q] = static_cast<WORD>(sp | DICSIZ);
    q = m_pParent[q];
  }
  if (q < DICSIZ) {
    if (u >= m_nPos) u -= DICSIZ;
    if (u > sp) sp = u;
    m_pPosition[q] = static_cast<WORD>(sp | DICSIZ | PERC_FLAG);
  }
  WORD s = Child(r, m_pText[t + m_pLevel[r]]);
  Unlink(s);
  ReplaceInChain(r, s);
  m_pParent[s] = m_pParent[r];
  m_pParent[r] = NIL;
  m_pNext[r] = m_nAvail;
  m_nAvail = r;
}

void CLhaEncoder::NextMatch() {
  m_nRemainder--;
  if (++m_nPos == DICSIZ * 2) {
    memmove(m_pText, m_pText + DICSIZ, DICSIZ + MAXMATCH);
    m_nRemainder += ReadFull(m_pText + DICSIZ + MAXMATCH, DICSIZ);
    m_nPos = DICSIZ;
  }
  DeleteNode();
  InsertNode();
}
