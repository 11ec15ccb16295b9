// The split engine. One read pass over each source feeds the pieces, both
// CRC-16 values and the progress counter; the restore file grows as the pieces
// are written (image, trailer head, each piece's CRC, the whole CRC, the times).
//
// Nothing that exists is ever replaced: every name is checked before anything is
// written. What this engine wrote for a file is removed again when a later step
// for that file fails, so a failed split never leaves pieces that look whole.
#include "DivideFile.h"

#include <afxwin.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Crc16Fold.h"
#include "Files.h"
#include "PathNames.h"
#include "JobProgress.h"
#include "DivideFormat.h"
#include "PiecePipeline.h"
#include "UiText.h"
#include "WorkerPool.h"
#include "resource.h"

namespace {

// The blocks the source is read in, and how many of them the reader may fill
// ahead of the writer.
const DWORD kBlockSize = 262144;
const int kBlocksAhead = 4;

// The split hashes every byte of every file: folded, the CRC keeps up with the
// reading instead of taking as long again.
constexpr crc16::FoldingKeys kCrc16Keys = crc16::MakeFoldingKeys(0x8408u);

struct PresetSize {
  const char* pszLabel;
  ULONGLONG nSize;
};

// The floppy sizes are decimal; the larger media are whole mebibytes below their
// nominal sizes.
const PresetSize kPresets[] = {
    {"FD 640 KB", 634000},        {"FD 720 KB", 713000},        {"FD 1.25 MB", 1220000},
    {"FD 1.44 MB", 1421000},      {"ZIP 100 MB", 94371840},     {"MO 128 MB", 100663296},
    {"MO 230 MB", 211812352},     {"MO 640 MB", 633339904},     {"CD-R 650 MB", 679477248},
};

// The resources' own failures are told in texts that do not come from them.
const char kNoResource[] = "リソースが見つかりません。";
const char kResourceNotLoaded[] = "リソースのロードに失敗しました。";

const char kBatchTitle[] = "echo BrienFarrow－[結合]";
const char kBatchJoining[] = " を結合中...";

void Tell(const CString& strText) { AfxMessageBox(strText, MB_OK); }
void Tell(UINT nTextID) { AfxMessageBox(nTextID, MB_OK); }

std::string Bytes(const CString& str) { return std::string(static_cast<LPCTSTR>(str), str.GetLength()); }

// A name as the trailer holds it: in code page 932 when it has a form there,
// else as it is (UTF-8), which the join program takes as well.
std::string TrailerName(const CString& strName) {
  std::string strCp932;
  return bfwin::Utf8ToCp932(Bytes(strName), &strCp932) ? strCp932 : Bytes(strName);
}

uint64_t TimeValue(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// The source's creation, last-access and last-write times, zero when they
// cannot be read.
void ReadSourceTimes(const CString& strPath, uint64_t times[3]) {
  times[0] = times[1] = times[2] = 0;
  HANDLE hFile = ::CreateFile(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return;
  FILETIME ftCreate, ftAccess, ftWrite;
  if (::GetFileTime(hFile, &ftCreate, &ftAccess, &ftWrite)) {
    times[0] = TimeValue(ftCreate);
    times[1] = TimeValue(ftAccess);
    times[2] = TimeValue(ftWrite);
  }
  ::CloseHandle(hFile);
}

bool IsAllZero(const BYTE* p, DWORD n) { return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0); }

// What was written for the current file, for removal when a later step fails.
struct Written {
  std::vector<CString> files;
  CString strMadeFolder;  // the target folder when this file's split made it

  void RemoveAll() {
    for (const CString& strPath : files) ::DeleteFile(strPath);
    files.clear();
    // Only an emptied folder goes; one that holds anything else stays.
    if (!strMadeFolder.IsEmpty()) ::RemoveDirectory(strMadeFolder);
  }
};

}  // namespace

struct CDivideFile::Job {
  const DivideRequest* pRequest = NULL;
  CRunContext* pContext = NULL;
  int nCount = 0;
  ULONGLONG nPieceSize = 0;
  CString strLabel;
  int nKind = divide::kRestoreProgram;
  const BYTE* pImage = NULL;
  DWORD nImageSize = 0;
  CPiecePipeline pipeline{kBlockSize, kBlocksAhead};
  Written written;
  CString strFailure;  // the message of a failure inside the pieces' loop
};

CDivideFile::CDivideFile() {}

CDivideFile::~CDivideFile() {
  CloseSource();
  EndProgress();
}

CString CDivideFile::GetPieceExt(int nIndex, int nCount) { return divide::PieceExt(nIndex, nCount).c_str(); }

ULONGLONG CDivideFile::PieceSizeOf(const DivideOptions& options, CString* pstrLabel) {
  pstrLabel->Empty();
  if (options.nSizeMode == 1) {
    const int nType = options.nFormatType;
    if (nType < 1 || nType > static_cast<int>(sizeof kPresets / sizeof kPresets[0])) return 0;
    *pstrLabel = kPresets[nType - 1].pszLabel;
    return kPresets[nType - 1].nSize;
  }
  const int nOwnSize = options.nOwnSize;
  ULONGLONG nUnit = 1048576;
  const char* pszFormat = "%d MB";
  if (options.nOwnUnit == 1) {
    nUnit = 1;
    pszFormat = "%d Byte";
  } else if (options.nOwnUnit == 2) {
    nUnit = 1024;
    pszFormat = "%d KB";
  }
  pstrLabel->Format(pszFormat, nOwnSize);
  // The piece size is a 32-bit value; an edited INI file may hold anything.
  if (nOwnSize <= 0 || static_cast<ULONGLONG>(nOwnSize) * nUnit > 0xFFFFFFFFull) return 0;
  return static_cast<ULONGLONG>(nOwnSize) * nUnit;
}

void CDivideFile::UpdatePieceCrc16(const void* pData, size_t nLength) {
  m_nPieceCrc = crc16::UpdateFolded(crc::detail::kCrc16Rows, kCrc16Keys, m_nPieceCrc, pData, nLength);
}

DWORD CDivideFile::ReadBlock(void* pBuffer, DWORD nLength) {
  DWORD nRead = 0;
  try {
    nRead = m_pSource->Read(pBuffer, nLength);
  } catch (CFileException* e) {
    e->Delete();
    m_bReadFailed = TRUE;
    return 0;
  }
  // The whole file's value takes each piece's value when the piece is done
  // (CombineCrc16), so every byte is hashed once.
  UpdatePieceCrc16(pBuffer, nRead);
  const ULONGLONG nRemaining = m_nRemaining.load();
  if (m_nSize != 0 && nRemaining != 0) m_nRemaining.store(nRemaining > nRead ? nRemaining - nRead : 0);
  return nRead;
}

void CDivideFile::CloseSource() {
  if (!m_pSource) return;
  m_pSource->Abort();
  delete m_pSource;
  m_pSource = NULL;
}

void CDivideFile::EndProgress() {
  CloseJobProgress(m_pProgress);
}

int CDivideFile::Divide(const DivideRequest& request, CRunContext& context) {
  Job job;
  job.pRequest = &request;
  job.pContext = &context;
  job.nCount = request.sources.GetCount();
  MakeCrc16Table();
  job.nKind = request.options.nRecType == divide::kRestoreBatch ? divide::kRestoreBatch : divide::kRestoreProgram;

  if (job.nKind == divide::kRestoreProgram) {
    const HINSTANCE hModule = AfxGetResourceHandle();
    const HRSRC hInfo = ::FindResource(hModule, MAKEINTRESOURCE(divide::kJoinResourceId), divide::kJoinResourceType);
    if (!hInfo) {
      Tell(kNoResource);
      return 0;
    }
    const HGLOBAL hData = ::LoadResource(hModule, hInfo);
    job.pImage = hData ? static_cast<const BYTE*>(::LockResource(hData)) : NULL;
    job.nImageSize = ::SizeofResource(hModule, hInfo);
    if (!job.pImage || job.nImageSize == 0) {
      Tell(kResourceNotLoaded);
      return 0;
    }
  }

  // A piece size of 0 would divide by zero; only an edited INI file gives one.
  job.nPieceSize = PieceSizeOf(request.options, &job.strLabel);
  if (job.nPieceSize == 0) {
    Tell(IDS_SPLIT_BAD_PIECE_SIZE);
    return 0;
  }

  for (int i = 0; i < job.nCount; ++i)
    if (DivideOne(job, request.sources.names[i], i) == kEndJob) break;
  return 0;
}

CDivideFile::Outcome CDivideFile::DivideOne(Job& job, const CString& strName, int nIndex) {
  const DivideRequest& request = *job.pRequest;
  const CString strSourcePath = request.sources.strFolder + strName;

  m_pSource = new CFile;
  if (!m_pSource->Open(strSourcePath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
    CloseSource();
    Tell(IDS_SPLIT_CANNOT_OPEN);
    return kNextFile;
  }
  m_bReadFailed = FALSE;
  ULONGLONG nSize = 0;
  try {
    nSize = m_pSource->GetLength();
  } catch (CFileException* e) {
    e->Delete();
    CloseSource();
    Tell(IDS_SPLIT_CANNOT_OPEN);
    return kNextFile;
  }
  m_nSize = static_cast<LONGLONG>(nSize);
  m_nRemaining.store(nSize);

  const CString strPieceBase = job.nCount == 1 ? request.strOutputName : RemoveExtension(strName);
  // The join program refuses a base that would put the joined file elsewhere.
  if (!divide::IsPlainFileName(Bytes(strPieceBase))) {
    CloseSource();
    Tell(IDS_SPLIT_BAD_PIECE_BASE);
    return kNextFile;
  }
  const CString strRestoreName =
      divide::RestoreFileName(Bytes(strPieceBase), Bytes(GetExtension(strName)), job.nKind).c_str();

  // The trailer holds the count in 32 bits.
  const ULONGLONG nPieces = nSize / job.nPieceSize + (nSize % job.nPieceSize ? 1 : 0);
  if (nPieces > static_cast<ULONGLONG>(INT_MAX)) {
    CloseSource();
    Tell(IDS_SPLIT_TOO_MANY_PIECES);
    return kNextFile;
  }
  const int nPieceCount = static_cast<int>(nPieces);

  CString strFolder = request.strOutputFolder;
  if (request.options.bAutoFolder) strFolder += strPieceBase + "\\";

  // Every name is checked before anything is written: nothing is replaced.
  for (int j = -1; j < nPieceCount; ++j) {
    const CString strOut = j < 0 ? strRestoreName : strPieceBase + GetPieceExt(j, nPieceCount);
    if (IsFolder(strFolder + strOut)) {
      CloseSource();
      Tell(IDS_SPLIT_FOLDER_CLASH);
      return kNextFile;
    }
    if (IsFile(strFolder + strOut)) {
      CloseSource();
      CString strText;
      strText.Format(IDS_SPLIT_FILE_CLASH, static_cast<LPCTSTR>(strOut), static_cast<LPCTSTR>(strOut));
      Tell(strText);
      return kNextFile;
    }
  }

  // The batch text is made and checked before anything is written, so a name that
  // cannot stand in a batch file leaves nothing behind.
  std::string strBatch;
  if (job.nKind == divide::kRestoreBatch) {
    std::vector<std::string> pieceNames;
    for (int j = 0; j < nPieceCount; ++j) pieceNames.push_back(Bytes(strPieceBase + GetPieceExt(j, nPieceCount)));
    std::string strText;
    if (!divide::BuildBatchText(Bytes(strName), pieceNames, kBatchTitle, kBatchJoining, &strText) ||
        !bfwin::Utf8ToCp932(strText, &strBatch)) {
      CloseSource();
      Tell(IDS_SPLIT_BATCH_NAMES);
      return kNextFile;
    }
  }

  job.written = Written();
  const BOOL bFolderExisted = IsFolder(strFolder);
  if (!CreateFolderPath(strFolder)) {
    CloseSource();
    Tell(IDS_SPLIT_FOLDER_FAILED);
    return kNextFile;
  }
  if (!bFolderExisted) job.written.strMadeFolder = strFolder;

  // The join program's copy must be runnable where it is written.
  const CString strRestorePath = strFolder + strRestoreName;
  const DWORD nAccess = job.nKind == divide::kRestoreProgram ? GENERIC_WRITE | GENERIC_EXECUTE : GENERIC_WRITE;
  HANDLE hRestore =
      ::CreateFile(strRestorePath, nAccess, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hRestore == INVALID_HANDLE_VALUE) {
    CloseSource();
    job.written.RemoveAll();
    Tell(job.nKind == divide::kRestoreProgram ? IDS_SPLIT_RESTORE_FAILED : IDS_SPLIT_BATCH_FAILED);
    return kNextFile;
  }
  job.written.files.push_back(strRestorePath);
  CFile restore(hRestore);

  // Any failure below removes what was written for this file.
  auto fail = [&](const char* pszText) {
    EndProgress();
    CloseSource();
    restore.Abort();
    job.written.RemoveAll();
    if (pszText) Tell(pszText);
  };

  if (job.nKind == divide::kRestoreProgram) {
    try {
      restore.Write(job.pImage, job.nImageSize);
    } catch (CFileException* e) {
      e->Delete();
      fail(UiText(IDS_SPLIT_JOIN_RESOURCE_WRITE_FAILED));
      return kNextFile;
    }
  }
  try {
    if (job.nKind == divide::kRestoreProgram) {
      const std::string strHead = divide::TrailerHead(nPieceCount, nSize, TrailerName(strName), TrailerName(strPieceBase));
      restore.Write(strHead.data(), static_cast<UINT>(strHead.size()));
    }
  } catch (CFileException* e) {
    e->Delete();
    fail(UiText(IDS_SPLIT_WRITE_FAILED));
    return kNextFile;
  }

  m_nWholeCrc = crc::kCrc16Start;
  if (nSize != 0) {
    CString strCaption;
    strCaption.Format(IDS_SPLIT_PROGRESS_CAPTION, nIndex + 1, job.nCount, static_cast<LPCTSTR>(strName));
    m_pProgress = OpenJobProgress(*job.pContext, &m_nRemaining, nSize, strPieceBase, 0, nPieceCount, strCaption,
                                  kProgressDivide);
  }

  job.strFailure.Empty();
  if (!DividePieces(job, nPieceCount, strPieceBase, strFolder, restore)) {
    // A stop from the progress window ends the job quietly; a failure skips the file.
    const BOOL bStopped = job.strFailure.IsEmpty();
    fail(bStopped ? NULL : static_cast<LPCTSTR>(job.strFailure));
    return bStopped ? kEndJob : kNextFile;
  }

  try {
    if (job.nKind == divide::kRestoreProgram) {
      const std::string strCrc = divide::Crc16Bytes(m_nWholeCrc);
      restore.Write(strCrc.data(), static_cast<UINT>(strCrc.size()));
    } else {
      restore.Write(strBatch.data(), static_cast<UINT>(strBatch.size()));
    }
    CloseSource();
    if (job.nKind == divide::kRestoreProgram) {
      uint64_t times[3];
      ReadSourceTimes(strSourcePath, times);
      const std::string strTimes = divide::TimesBytes(times);
      restore.Write(strTimes.data(), static_cast<UINT>(strTimes.size()));
    }
    restore.Close();
  } catch (CFileException* e) {
    e->Delete();
    fail(UiText(IDS_SPLIT_WRITE_FAILED));
    return kNextFile;
  }
  EndProgress();
  return kNextFile;
}

// Writes the pieces and, for the join program, their CRCs. FALSE when it did not
// get through: job.strFailure holds the message, or nothing after a stop from the
// progress window.
//
// The source is read and hashed on a thread of its own while this one writes the
// blocks before, so that reading, hashing and writing overlap instead of taking
// turns; the reader runs at most a few blocks ahead. It records each piece's CRC
// before it hands over the piece's last block.
BOOL CDivideFile::DividePieces(Job& job, int nPieceCount, const CString& strPieceBase, const CString& strFolder,
                              CFile& restore) {
  if (nPieceCount == 0) return TRUE;
  const ULONGLONG nSize = static_cast<ULONGLONG>(m_nSize);
  auto pieceLength = [&](int j) {
    return std::min<ULONGLONG>(job.nPieceSize, nSize - static_cast<ULONGLONG>(j) * job.nPieceSize);
  };
  std::vector<uint16_t> pieceCrcs(static_cast<size_t>(nPieceCount));

  int nReadPiece = 0;
  ULONGLONG nReadLeft = pieceLength(0);
  m_nPieceCrc = crc::kCrc16Start;
  auto produce = [&](unsigned char* p, size_t nCapacity, size_t* pnFilled, bool* pbLast) {
    const DWORD nRead = ReadBlock(p, static_cast<DWORD>(std::min<ULONGLONG>(nReadLeft, nCapacity)));
    // The source ended early (it shrank) or could not be read.
    if (nRead == 0) return false;
    *pnFilled = nRead;
    nReadLeft -= nRead;
    if (nReadLeft == 0) {
      pieceCrcs[static_cast<size_t>(nReadPiece)] = m_nPieceCrc;
      m_nPieceCrc = crc::kCrc16Start;
      if (++nReadPiece == nPieceCount)
        *pbLast = true;
      else
        nReadLeft = pieceLength(nReadPiece);
    }
    return true;
  };

  int nPiece = 0;
  ULONGLONG nLeft = 0;
  ULONGLONG nHole = 0;  // zero bytes not yet written: left as a hole of a sparse piece
  auto consume = [&](const unsigned char* p, size_t n) {
    try {
      if (!m_pPiece) {
        const CString strPieceName = strPieceBase + GetPieceExt(nPiece, nPieceCount);
        if (m_pProgress) m_pProgress->SetFileText(strPieceName, nPiece + 1, job.strLabel);
        const CString strPiecePath = strFolder + strPieceName;
        m_pPiece = new CFile;
        if (!m_pPiece->Open(strPiecePath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
          job.strFailure = UiText(IDS_SPLIT_PIECE_FAILED);
          return false;
        }
        job.written.files.push_back(strPiecePath);
        nLeft = pieceLength(nPiece);
        nHole = 0;
      }
      const DWORD nBlock = static_cast<DWORD>(n);
      if (IsAllZero(p, nBlock)) {
        nHole += nBlock;
      } else {
        if (nHole) m_pPiece->Seek(static_cast<LONGLONG>(nHole), CFile::current);
        nHole = 0;
        m_pPiece->Write(p, nBlock);
      }
      nLeft -= nBlock;
      if (nLeft == 0) {
        if (nHole) m_pPiece->SetLength(m_pPiece->GetPosition() + nHole);
        m_pPiece->Close();
        delete m_pPiece;
        m_pPiece = NULL;
        const uint16_t nPieceCrc = pieceCrcs[static_cast<size_t>(nPiece)];
        m_nWholeCrc = crc::CombineCrc16(m_nWholeCrc, nPieceCrc, pieceLength(nPiece));
        if (job.nKind == divide::kRestoreProgram) {
          const std::string strCrc = divide::Crc16Bytes(nPieceCrc);
          restore.Write(strCrc.data(), static_cast<UINT>(strCrc.size()));
        }
        ++nPiece;
      }
    } catch (CFileException* e) {
      e->Delete();
      job.strFailure = UiText(IDS_SPLIT_WRITE_FAILED);
      return false;
    }
    return !job.pContext->IsStopRequested();
  };

  // A second thread only pays where there is a second processor and more than one block.
  const bool bOnWorker = CWorkerPool::DefaultThreads() > 1 && nSize > kBlockSize;
  const CPiecePipeline::Result result = job.pipeline.Run(bOnWorker, produce, consume);
  if (m_pPiece) {
    m_pPiece->Abort();
    delete m_pPiece;
    m_pPiece = NULL;
  }
  if (result == CPiecePipeline::kDamaged) job.strFailure = UiText(IDS_SPLIT_READ_FAILED);
  return result == CPiecePipeline::kDone;
}
