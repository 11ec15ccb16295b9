// The split engine: cuts files into pieces of a fixed size and leaves beside
// them, for every file, a restore file: a copy of the join program with the
// trailer after it, or a batch file. It runs on the job's worker thread, made
// by the dispatcher for one Divide call and deleted after it.
#pragma once

#include <afx.h>

#include <atomic>
#include <string>
#include <vector>

#include "Crc.h"
#include "DivideRequest.h"

class CJobProgress;
class CRunContext;

class CDivideFile {
public:
  CDivideFile();
  virtual ~CDivideFile();

  // Divides every file the request names. Failures are shown in message boxes and
  // skip the file, or end the job where nothing can be split at all, as does a
  // stop asked for in the progress window. The result means nothing.
  int Divide(const DivideRequest& request, CRunContext& context);

  // Reads up to nLength bytes of the source into pBuffer, feeds them to the
  // piece's running CRC and lowers the progress counter; returns the bytes read, 0 at
  // the end of the file or when reading failed (m_bReadFailed says which). While the
  // pieces are written it runs on the reading thread.
  DWORD ReadBlock(void* pBuffer, DWORD nLength);

  // ".000" and so on: the extension of piece nIndex of nCount.
  static CString GetPieceExt(int nIndex, int nCount);

  // The piece size the options ask for and its label in the progress window;
  // 0 when they give none (a preset number outside the table, an own size of 0
  // or one that does not fit in 32 bits, as only an edited INI file has).
  static ULONGLONG PieceSizeOf(const DivideOptions& options, CString* pstrLabel);

  void MakeCrc16Table() { crc::MakeCrc16Table(m_crc16Table); }
  void UpdatePieceCrc16(const void* pData, size_t nLength);

  CJobProgress* m_pProgress = NULL;
  std::atomic<ULONGLONG> m_nRemaining{0};  // read by the progress window's thread
  LONGLONG m_nSize = 0;
  CFile* m_pSource = NULL;
  CFile* m_pPiece = NULL;

private:
  struct Job;
  enum Outcome { kNextFile, kEndJob };

  Outcome DivideOne(Job& job, const CString& strName, int nIndex);
  BOOL DividePieces(Job& job, int nPieceCount, const CString& strPieceBase, const CString& strFolder, CFile& restore);
  void CloseSource();
  void EndProgress();

  crc::Crc16Table m_crc16Table{};
  uint16_t m_nWholeCrc = crc::kCrc16Start;
  uint16_t m_nPieceCrc = crc::kCrc16Start;
  BOOL m_bReadFailed = FALSE;
};
