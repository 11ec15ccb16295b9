// One join or piece check over the pieces beside the join program, run on
// the job's worker thread.
#pragma once

#include <afxwin.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Crc.h"

class CFlushBehind;
class CJoinDlg;
class CJoinCheckDlg;
class CJoinProgressDlg;

class CJoinFile {
public:
  CJoinFile();
  virtual ~CJoinFile();

  // Rebuilds the source file from its pieces. The file appears under its
  // name only when every piece and the whole file checked out; until then it
  // is written under a temporary name beside it, so a failed join leaves any
  // earlier file of that name as it was. The outcome shows in message boxes.
  void Join(CJoinDlg* pDlg);
  // Checks every piece and the whole against the trailer's CRC-16 values and
  // lists the verdicts in the check list; writes nothing.
  void CheckPieces(CJoinDlg* pDlg);

  // ".000" and so on: the extension of piece nIndex of nCount.
  static CString GetPieceExt(int nIndex, int nCount);

  // Reads up to nSize bytes of the piece; -1 at its end or on a failed read.
  int ReadBlock(void* pBuffer, UINT nSize);
  // Writes the block to the output and feeds what was written to both CRCs;
  // FALSE when not all of it was written.
  BOOL WriteBlock(const void* pBuffer, UINT nSize);
  // As ReadBlock for the check, also -1 once the check was aborted; feeds
  // what was read to both CRCs.
  int ReadCheckBlock(void* pBuffer, UINT nSize);

  CJoinCheckDlg* m_pCheckDlg = NULL;
  CJoinProgressDlg* m_pProgress = NULL;
  HANDLE m_hOut = INVALID_HANDLE_VALUE;
  CFile m_fpPiece;
  std::atomic<ULONGLONG> m_nRemaining{0};  // the progress window reads it
  ULONGLONG m_nTotal = 0;

private:
  void Feed(const void* pData, size_t nLength);
  // Each byte is hashed once, into the piece's CRC; a finished piece's value is
  // then folded into the whole file's.
  void StartPiece();
  void EndPiece();
  // Up to nSize bytes of the piece; -1 at its end or on a failed read.
  int ReadPiece(void* pBuffer, UINT nSize);
  BOOL CopyPiece(const CString& strPath, std::vector<BYTE>& buffer, BOOL* pbWriteFailed);
  void AddCheckRow(int* pnRow, LPCTSTR lpszMark, LPCTSTR lpszName, LPCTSTR lpszStored, LPCTSTR lpszComputed,
                   LPCTSTR lpszVerdict);

  crc::Crc16Table m_crcTable{};
  // The CRC-16 of the finished pieces and the running one of the current piece.
  uint16_t m_crcWhole = crc::kCrc16Start;
  uint16_t m_crcPiece = crc::kCrc16Start;
  uint64_t m_nPieceBytes = 0;
  // The bytes of the finished pieces: the whole file's length, which the trailer
  // states as well.
  uint64_t m_nWholeBytes = 0;
  std::unique_ptr<CFlushBehind> m_pFlushBehind;  // while a join writes
};
