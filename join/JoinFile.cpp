// The join: pieces read in order into a temporary file beside the target,
// each piece's CRC-16 checked before the next is opened, the whole file's CRC
// and length at the end; the stored times set, the data flushed, and only then
// the file renamed to its name. Any failure removes the temporary file, so an earlier
// file of the target's name is never lost to a join that did not finish.
#include "JoinFile.h"

#include "FlushBehind.h"
#include "JoinCheckDlg.h"
#include "JoinDlg.h"
#include "JoinProgressDlg.h"
#include "JoinPump.h"
#include "DivideFormat.h"
#include "TrailerFile.h"
#include "JoinText.h"

#include <cstring>

namespace {

const UINT kBufferSize = 262144;

void Tell(const CString& strText) { AfxMessageBox(strText, MB_OK); }

BOOL AnyTimeSet(const FILETIME times[3]) {
  for (int i = 0; i < 3; ++i)
    if (times[i].dwLowDateTime || times[i].dwHighDateTime) return TRUE;
  return FALSE;
}

// A file of a new name in strFolder, made and opened in one call: a file made by one
// call and opened again by its name could be, by then, a link that another process
// put there, and the joined file would be written where it points.
HANDLE CreateTempFile(const CString& strFolder, CString& strTemp) {
  const int kTries = 64;
  for (int i = 0; i < kTries; ++i) {
    DWORD nRandom = 0;
    if (!RtlGenRandom(&nRandom, sizeof nRandom)) nRandom = ::GetTickCount() + i;
    char szTemp[MAX_PATH];
    // A number given names the file without making it.
    if (::GetTempFileName(strFolder, "dvd", 1 + nRandom % 0xFFFF, szTemp) == 0) break;
    const HANDLE hFile = ::CreateFile(szTemp, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile != INVALID_HANDLE_VALUE) {
      strTemp = szTemp;
      return hFile;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

CJoinFile::CJoinFile() = default;

CJoinFile::~CJoinFile() {
  m_pFlushBehind.reset();  // its thread may still be flushing m_hOut
  if (m_hOut != INVALID_HANDLE_VALUE) ::CloseHandle(m_hOut);
}

CString CJoinFile::GetPieceExt(int nIndex, int nCount) { return divide::PieceExt(nIndex, nCount).c_str(); }

void CJoinFile::Feed(const void* pData, size_t nLength) {
  m_crcPiece = crc::UpdateCrc16(m_crcTable, m_crcPiece, pData, nLength);
  m_nPieceBytes += nLength;
}

void CJoinFile::StartPiece() {
  m_crcPiece = crc::kCrc16Start;
  m_nPieceBytes = 0;
}

void CJoinFile::EndPiece() {
  m_crcWhole = crc::CombineCrc16(m_crcWhole, m_crcPiece, m_nPieceBytes);
  m_nWholeBytes += m_nPieceBytes;
}

int CJoinFile::ReadPiece(void* pBuffer, UINT nSize) {
  UINT nRead = 0;
  try {
    nRead = m_fpPiece.Read(pBuffer, nSize);
  } catch (CFileException* e) {
    e->Delete();
    return -1;
  }
  return nRead == 0 ? -1 : static_cast<int>(nRead);
}

int CJoinFile::ReadBlock(void* pBuffer, UINT nSize) {
  const int nRead = ReadPiece(pBuffer, nSize);
  if (nRead > 0 && m_nTotal != 0 && m_nRemaining.load() != 0) m_nRemaining -= nRead;
  return nRead;
}

BOOL CJoinFile::WriteBlock(const void* pBuffer, UINT nSize) {
  // A block of zeros is skipped over rather than written: the output is a new
  // file, so what lies under the skipped range reads as zeros, and a sparse
  // source comes back sparse instead of filling the disk. The end of the file
  // is set after the last piece, which makes a trailing skip count.
  const BYTE* p = static_cast<const BYTE*>(pBuffer);
  if (nSize != 0 && p[0] == 0 && std::memcmp(p, p + 1, nSize - 1) == 0) {
    LARGE_INTEGER nDistance;
    nDistance.QuadPart = nSize;
    if (!::SetFilePointerEx(m_hOut, nDistance, NULL, FILE_CURRENT)) return FALSE;
    Feed(pBuffer, nSize);
    return TRUE;
  }
  DWORD nWritten = 0;
  if (!::WriteFile(m_hOut, pBuffer, nSize, &nWritten, NULL)) nWritten = 0;
  Feed(pBuffer, nWritten);
  if (m_pFlushBehind) m_pFlushBehind->Written(nWritten);
  return nWritten == nSize;
}

// Copies one piece into the output; FALSE when the piece cannot be opened.
BOOL CJoinFile::CopyPiece(const CString& strPath, std::vector<BYTE>& buffer, BOOL* pbWriteFailed) {
  if (!m_fpPiece.Open(strPath, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  StartPiece();
  int nRead;
  while (!*pbWriteFailed && !CJoinProgressDlg::IsStopRequested() &&
         (nRead = ReadBlock(buffer.data(), kBufferSize)) != -1) {
    if (!WriteBlock(buffer.data(), static_cast<UINT>(nRead))) *pbWriteFailed = TRUE;
  }
  m_fpPiece.Abort();
  EndPiece();
  return TRUE;
}

void CJoinFile::Join(CJoinDlg* pDlg) {
  const CString strFolder = pDlg->GetProgramFolder();
  const CString strOutPath = strFolder + pDlg->m_strJoinName;
  const DWORD dwAttributes = ::GetFileAttributes(strOutPath);
  if (dwAttributes != INVALID_FILE_ATTRIBUTES) {
    CString strAsk;
    strAsk.Format(IDS_JOIN_OVERWRITE_ASK, static_cast<LPCTSTR>(pDlg->m_strJoinName));
    if (AfxMessageBox(strAsk, MB_YESNO) != IDYES) return;
  }
  // A folder of that name cannot be replaced by the joined file.
  CString strTemp;
  if ((dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) ||
      (m_hOut = CreateTempFile(strFolder, strTemp)) == INVALID_HANDLE_VALUE) {
    Tell(JoinText(IDS_JOIN_CANNOT_CREATE));
    return;
  }
  pDlg->EnableWindow(FALSE);

  m_nTotal = pDlg->m_nJoinSize;
  m_nRemaining = m_nTotal;
  if (m_nTotal != 0) {
    CString strCaption;
    strCaption.Format(IDS_JOIN_PROGRESS_CAPTION, static_cast<LPCTSTR>(pDlg->m_strJoinName));
    m_pProgress = new CJoinProgressDlg;
    m_pProgress->Start(&m_nRemaining, m_nTotal, pDlg->m_strJoinName, 0, pDlg->m_nPieceCount, strCaption);
    m_pProgress->WaitUntilVisible();
  }

  m_crcWhole = crc::kCrc16Start;
  m_nWholeBytes = 0;
  crc::MakeCrc16Table(m_crcTable);
  std::vector<BYTE> buffer(kBufferSize);
  BOOL bFailed = FALSE, bWriteFailed = FALSE;
  const int nCount = pDlg->m_nPieceCount;
  m_pFlushBehind.reset(new CFlushBehind(m_hOut));
  for (int i = 0; i < nCount && !bFailed; ++i) {
    const CString strPiece = pDlg->m_strBaseName + GetPieceExt(i, nCount);
    const CString strPiecePath = strFolder + strPiece;
    if (m_pProgress) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      ULONGLONG nLength = 0;
      if (::GetFileAttributesEx(strPiecePath, GetFileExInfoStandard, &data))
        nLength = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      m_pProgress->SetFileText(strPiece, i + 1, FormatThousands(nLength) + " Byte");
    }
    if (!CopyPiece(strPiecePath, buffer, &bWriteFailed)) {
      Tell(JoinText(IDS_JOIN_PIECE_OPEN_FAILED));
      bFailed = TRUE;
    } else if (bWriteFailed) {
      // A disk that is full or gone: no CRC can vouch for what was not written.
      Tell(JoinText(IDS_JOIN_CANNOT_CREATE));
      bFailed = TRUE;
    } else if (CJoinProgressDlg::IsStopRequested()) {
      bFailed = TRUE;
    } else if (m_crcPiece != pDlg->m_pCrc[i]) {
      Tell(JoinText(IDS_JOIN_PIECE_CRC_WRONG) + strPiece);
      bFailed = TRUE;
    }
  }
  if (!bFailed && m_crcWhole != pDlg->m_pCrc[nCount]) {
    Tell(JoinText(IDS_JOIN_WHOLE_CRC_WRONG) + pDlg->m_strJoinName);
    bFailed = TRUE;
  }
  // Pieces that each check out can still add up to another length than the
  // split stated, as when the trailer was altered: that file is not the source.
  if (!bFailed && m_nWholeBytes != pDlg->m_nJoinSize) {
    Tell(JoinText(IDS_JOIN_WHOLE_SIZE_WRONG) + pDlg->m_strJoinName);
    bFailed = TRUE;
  }
  // Zeros skipped at the end of the last piece are in the file only once its
  // end is set where the writing stopped.
  if (!bFailed && !::SetEndOfFile(m_hOut)) {
    Tell(JoinText(IDS_JOIN_CANNOT_CREATE));
    bFailed = TRUE;
  }
  if (!bFailed) {
    if (AnyTimeSet(pDlg->m_ftTimes))
      ::SetFileTime(m_hOut, &pDlg->m_ftTimes[0], &pDlg->m_ftTimes[1], &pDlg->m_ftTimes[2]);
  }
  m_pFlushBehind.reset();
  // The name is given only to data that is on the disk.
  const BOOL bFlushed = !bFailed && ::FlushFileBuffers(m_hOut);
  const BOOL bClosed = ::CloseHandle(m_hOut);
  m_hOut = INVALID_HANDLE_VALUE;
  if (!bFailed && (!bFlushed || !bClosed || !::MoveFileEx(strTemp, strOutPath, MOVEFILE_REPLACE_EXISTING))) {
    Tell(JoinText(IDS_JOIN_CANNOT_CREATE));
    bFailed = TRUE;
  }
  if (bFailed) ::DeleteFile(strTemp);

  m_nRemaining = 0;
  if (m_pProgress) {
    m_pProgress->WaitUntilClosed();
    delete m_pProgress;
    m_pProgress = NULL;
  }
}
