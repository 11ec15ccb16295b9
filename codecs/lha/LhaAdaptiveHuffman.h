// The adaptive Huffman coding of -lh1- and -lh2-: a tree of all symbols whose leaf
// frequencies start at 1, decoded bit by bit from the root and reordered after every symbol
// so that frequencies keep falling with the node number (the sibling property). Nodes of
// equal frequency form a block whose leader is its lowest node; a symbol's node is swapped
// with its block's leader before its frequency goes up. The update must match the encoders
// of the format bit for bit, so its steps are the format's own.
#pragma once

#include "LhaBitReader.h"

class CLhaAdaptiveHuffman {
public:
  // The symbol tree: nSymbols leaves (314 for -lh1-, 286 for -lh2-). nExtendedSymbol, when
  // below nSymbols, is followed by 8 bits that are added to it.
  void StartSymbols(int nSymbols, int nExtendedSymbol);
  // The distance tree of -lh2-: code 0 at first, code k once more than 64k bytes have been
  // produced, up to nWindowSize / 64 codes.
  void StartDistances(int nWindowSize);

  // -1 when the tree walk goes wrong (it cannot with a sound tree; kept as a guard).
  int DecodeSymbol(CLhaBitReader& bits);
  // The distance code (the caller adds the 6 low bits); nProduced = bytes output so far.
  int DecodeDistanceCode(CLhaBitReader& bits, LONGLONG nProduced);

private:
  enum {
    kMaxSymbols = 314,                                // leaf numbering base of the distance codes
    kSymbolTree = kMaxSymbols * 2,                    // nodes of the symbol tree
    kDistanceTree = 128 * 2,                          // nodes of the distance tree
    kTreeSize = kSymbolTree + kDistanceTree,
    kRootSymbol = 0,
    kRootDistance = kSymbolTree,
    kMaxDepth = 64,
  };

  int Walk(CLhaBitReader& bits, int nRoot);
  void Rebuild(int nStart, int nEnd);
  int SwapAndIncrement(int p);
  void UpdateSymbol(int nSymbol);
  void UpdateDistance(int nCode);
  void AddDistanceCode(int nCode);

  // child: for an inner node the higher of its two children (the other is child - 1), for
  // a leaf ~symbol (distance codes as ~(kMaxSymbols + code)).
  short m_child[kTreeSize];
  short m_parent[kTreeSize];
  short m_block[kTreeSize];
  short m_edge[kTreeSize];   // leader (lowest node) of each block
  short m_stock[kTreeSize];  // free block numbers from m_nAvail on
  short m_leaf[kTreeSize / 2];
  WORD m_freq[kTreeSize];
  int m_nAvail = 0;
  int m_nSymbols = 0;
  int m_nExtendedSymbol = 0;
  int m_nMostDistance = 0;   // the last node of the distance tree
  int m_nDistanceTotal = 0;
  int m_nDistanceLimit = 0;
  LONGLONG m_nNextCount = 0;
};
