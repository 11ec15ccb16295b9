// The LHA decoder: one LZH entry's packed data in, the original bytes out, with the CRC-16
// of what was written. Methods -lzs-, -lz4-, -lz5-, -lh0- to -lh7- (see LzhMethod.h).
//
// The packed data is hostile input: every table, length and distance is checked, decoding
// stops at the declared size, and data that ends early or holds an impossible code ends the
// entry with an error and the bytes decoded so far (whose CRC then differs from the header).
#pragma once

#include <memory>

#include "ByteSink.h"
#include "ByteSource.h"
#include "LhaAdaptiveHuffman.h"
#include "LhaBitReader.h"
#include "LhaHuffmanTable.h"
#include "LzhMethod.h"

enum LhaDecodeResult {
  LHA_DECODE_OK = 0,
  LHA_DECODE_TRUNCATED,       // the packed data ended before the declared size was produced
  LHA_DECODE_BAD_DATA,        // an impossible code table or value, or a negative size
  LHA_DECODE_WRITE_FAILED,    // the output took fewer bytes than given
  LHA_DECODE_NO_MEMORY,
  LHA_DECODE_UNKNOWN_METHOD,  // nothing written
};

class CLhaDecoder {
public:
  CLhaDecoder();
  ~CLhaDecoder();
  CLhaDecoder(const CLhaDecoder&) = delete;
  CLhaDecoder& operator=(const CLhaDecoder&) = delete;

  // Progress: when the total is not 0, the packed bytes consumed are taken off *pRemaining
  // (never below 0) as decoding goes on; the whole packed size has been taken off when
  // Decode returns. The window itself is left alone: it reads the counter on its own thread.
  void Init(DWORD dwTotalLow, DWORD dwTotalHigh, ULONGLONG* pRemaining, int nPackedSize);
  // nPackedSize below 0 reads the input to its end. Returns an LhaDecodeResult.
  int Decode(int nMethod, CByteSource* pInput, int nPackedSize, CByteSink* pOutput,
             int nOriginalSize);

  WORD GetCrc() const { return m_wCrc; }
  LONGLONG GetWrittenSize() const { return m_nWritten; }

private:
  friend class CLhaStaticCoder;
  friend class CLha3Coder;
  friend class CLhaAdaptiveCoder;
  friend class CLzsCoder;
  friend class CLz5Coder;

  int DecodeMethod(int nMethod);
  int CopyStored();
  template <class TCoder>
  int DecodeSliding(TCoder& coder);
  BOOL WriteOutput(const BYTE* pData, int nLength);
  void UpdateCrc(const BYTE* pData, int nLength);
  void UpdateProgress();
  void TakeOffProgress(LONGLONG nDone);

  // Static Huffman block heads.
  BOOL ReadBlockHead();
  BOOL ReadLengthCount(int nCount, int nCountBits, CLhaHuffmanTable& table, int* pCount);
  BOOL ReadSmallLengths(int nCount, int nCountBits, int nSpecial, CLhaHuffmanTable& table);
  BOOL ReadSymbolLengths();
  BOOL ReadLh3BlockHead();
  static void LoadFixedLengths(int nTable, BYTE* pLengths);

  // Progress hooks.
  ULONGLONG m_nTotal = 0;
  ULONGLONG* m_pRemaining = nullptr;
  LONGLONG m_nProgressDone = 0;  // packed bytes already taken off the counter

  WORD m_wCrc = 0;
  CByteSource* m_pInput = nullptr;
  CByteSink* m_pOutput = nullptr;
  LONGLONG m_nPackedSize = 0;
  LONGLONG m_nOriginalSize = 0;
  LONGLONG m_nWritten = 0;
  int m_nError = LHA_DECODE_OK;
  LONGLONG m_nProgressPacked = -1;  // the packed size Init was given

  std::unique_ptr<BYTE[]> m_pInputBuffer;
  CLhaBitReader m_bits;
  std::unique_ptr<BYTE[]> m_pWindow;
  int m_nWindowSize = 0;

  // Static Huffman state: symbols, code-length code, distances.
  CLhaHuffmanTable m_symbols;
  CLhaHuffmanTable m_lengthCode;
  CLhaHuffmanTable m_distances;
  BYTE m_symbolLengths[CLhaHuffmanTable::kMaxSymbols];
  BYTE m_smallLengths[128];
  WORD m_nBlockLeft = 0;
  int m_nDistanceCodes = 0;  // NP
  int m_nDistanceBits = 0;   // PBIT

  CLhaAdaptiveHuffman m_adaptive;
};
