// The -lh5- encoder: LZSS over an 8 KB sliding dictionary (matches of 3 to 256 bytes, found
// in a trie of the window's strings, with one step of lazy matching) and static Huffman
// coding per block, the stream that LHA decoders read as -lh5-. It also copies a stream
// unchanged for -lh0-. Its choices are fixed, so the same input always gives the same stream.
//
// The encoder opens nothing itself: it reads, writes and allocates through the stream the
// caller passes to each call. All its state lives in the object, so two encoders may run on
// two threads; one object serves one call at a time.
#pragma once

#include <cstddef>

#include <win/base.h>

class CLhaEncoderStream {
public:
  virtual ~CLhaEncoderStream() {}
  // The bytes placed in pBuffer, at most nLength; 0 at the end, below 0 on an error (taken
  // as the end). A short count is not the end: the encoder asks again.
  virtual int Read(BYTE* pBuffer, int nLength) = 0;
  // The bytes written; fewer than nLength stops the encoding.
  virtual int Write(const BYTE* pBuffer, int nLength) = 0;
  // The encoder's work areas (about 210 KB in nine pieces); NULL when there is no memory.
  virtual void* Alloc(size_t nSize);
  virtual void Free(void* pMemory);
};

class CLhaEncoder {
public:
  CLhaEncoder();
  virtual ~CLhaEncoder();
  CLhaEncoder(const CLhaEncoder&) = delete;
  CLhaEncoder& operator=(const CLhaEncoder&) = delete;

  // Encodes the whole input. 1 when a work area cannot be allocated (nothing is read or
  // written then), else 0; a short write stops the encoding early without changing the result.
  int Encode(CLhaEncoderStream* pStream);
  // Copies the input unchanged in pieces of up to 32768 bytes, until the end of the input or a
  // short write. 1 when its buffer cannot be allocated, else 0.
  int Store(CLhaEncoderStream* pStream);

  enum {
    DICBIT = 13,
    DICSIZ = 1 << DICBIT,  // 8192
    MAXMATCH = 256,
    THRESHOLD = 3,
    NC = 256 + MAXMATCH + 2 - THRESHOLD,  // 510 literal/length symbols
    NP = DICBIT + 1,                      // 14 position codes
    NT = 19,                              // code-length codes
    CBIT = 9,
    TBIT = 5,
    PBIT = 4,
    NPT = NT,
  };

private:
  // Work areas.
  BOOL AllocateTables();
  void FreeTables();
  int ReadFull(BYTE* pBuffer, int nLength);

  // Dictionary: a trie of the strings that start in the window (LhaEncoderDictionary.cpp).
  void InitDictionary();
  WORD Child(WORD q, BYTE c);
  void MakeChild(WORD q, BYTE c, WORD r);
  void ReplaceInChain(WORD old, WORD n);
  void Unlink(WORD r);
  void Split(WORD old);
  void InsertNode();
  void DeleteNode();
  void NextMatch();

  // Blocks and bits (LhaEncoderBlocks.cpp).
  void StartHuffman();
  void EndHuffman();
  void Output(unsigned c, unsigned p);
  void SendBlock();
  int UsedCLen() const;
  template <class TVisit>
  void WalkCLen(TVisit visit);
  void CountTFreq();
  void WritePtLen(int n, int nbit, int special);
  void WriteCLen();
  void EncodeC(int c) { PutBits(m_cLen[c], m_cCode[c]); }
  void EncodeP(unsigned p);
  void InitPutBits();
  void PutBits(int n, unsigned x);
  void FlushOutput();

  // Huffman trees (LhaEncoderTree.cpp).
  int MakeTree(int nparm, WORD* freqparm, BYTE* lenparm, WORD* codeparm);
  void CountLengths(int i, int depth);
  void MakeLengths(int root);
  void MakeCodes(int n, const BYTE* len, WORD* code);
  void DownHeap(int i);

  CLhaEncoderStream* m_pStream = nullptr;

  // Work areas, allocated per call through the stream.
  BYTE* m_pText = nullptr;        // 2 * DICSIZ + MAXMATCH
  BYTE* m_pLevel = nullptr;       // per internal and root node
  BYTE* m_pChildCount = nullptr;  // per internal and root node
  WORD* m_pPosition = nullptr;    // per internal and root node, bit 15 = percolation flag
  WORD* m_pParent = nullptr;      // per node and leaf
  WORD* m_pPrev = nullptr;
  WORD* m_pNext = nullptr;        // chains, hash heads and the free list of internal nodes
  BYTE* m_pBlock = nullptr;       // pending literals and matches of the block
  BYTE* m_pOutBuffer = nullptr;   // finished bytes

  // Window state.
  int m_nPos = 0;
  int m_nRemainder = 0;
  int m_nMatchLen = 0;
  int m_nMatchPos = 0;
  WORD m_nAvail = 0;

  // Block state.
  WORD m_cFreq[2 * NC - 1];
  WORD m_pFreq[2 * NP - 1];
  WORD m_tFreq[2 * NT - 1];
  BYTE m_cLen[NC];
  BYTE m_ptLen[NPT];
  WORD m_cCode[NC];
  WORD m_ptCode[NPT];
  WORD m_left[2 * NC - 1];
  WORD m_right[2 * NC - 1];
  int m_nBlockFill = 0;
  int m_nFlagIndex = 0;
  unsigned m_nFlagMask = 0;

  // Tree building.
  short m_heap[NC + 1];
  WORD m_lenCnt[17];
  int m_nTreeSymbols = 0;
  int m_nHeapSize = 0;
  WORD* m_pTreeFreq = nullptr;
  WORD* m_pSortPtr = nullptr;
  BYTE* m_pTreeLen = nullptr;

  // Bit output.
  unsigned m_nBitAcc = 0;   // bits waiting for their byte
  int m_nBitFree = 0;       // free bits of that byte
  int m_nOutFill = 0;
  BOOL m_bWriteFailed = FALSE;
};
