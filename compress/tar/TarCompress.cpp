// The TAR family's three runs over the names a compress command chose.
//
// A source is opened, and its length taken, before its header is written, so no
// header promises data that is not there. An archive that cannot be finished
// whole (a source that cannot be opened or read to the length in its header, a
// failed write, the size limit, a stop) is removed.
#include "TarCompress.h"

#include <afxwin.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <set>
#include <vector>

#include "AppSettings.h"
#include "FileUtil.h"

using namespace writer;

namespace {

const char kTextCreateFailed[] = "TAR書庫作成に失敗しました。";
const char kTextCannotCreate[] = "TAR書庫を作成できません。";
const char kTextCouldNotCreate[] = "TAR書庫を作成できませんでした。";
const char kLongLinkName[] = "././@LongLink";
const char kPaxHeaderName[] = "././@PaxHeader";

// The name field holds this many bytes and a NUL; longer names go into a
// long-name record.
const size_t kNameField = 99;
const DWORD kReadSize = 1048576;
const DWORD kEndBlocks = 2;

enum RunKind { kRunAll, kRunEachFile, kRunEachFolder };

// An octal number right-aligned in nWidth characters with leading blanks.
void PutOctal(BYTE* p, size_t nWidth, ULONGLONG nValue) {
  for (size_t i = nWidth; i-- > 0;) {
    p[i] = nValue || i == nWidth - 1 ? static_cast<BYTE>('0' + (nValue & 7)) : ' ';
    nValue >>= 3;
  }
}

void PutText(BYTE* p, const char* lpszText) { memcpy(p, lpszText, strlen(lpszText)); }

bool IsAscii(const CString& str) {
  for (int i = 0; i < str.GetLength(); ++i)
    if (static_cast<unsigned char>(str[i]) >= 0x80) return false;
  return true;
}

}  // namespace

// The state of one archive being written by a run.
struct CTarCompress::Run {
  Run(CAppSettings* pRunSettings, const CString* pRunNames, int nCount, CFileUtil& util, CRunProgress& progress)
      : pSettings(pRunSettings), pNames(pRunNames), nNameCount(nCount), pUtil(&util), pProgress(&progress) {}

  CAppSettings* pSettings;
  const CString* pNames;
  int nNameCount;
  CFileUtil* pUtil;
  CRunProgress* pProgress;
  CString strPrefix;            // "base/" when the entries lie in a folder named after the archive
  CString strOnlyUnder;         // a per-folder run's folder + '/': only its names are taken
  ULONGLONG nPrefixFolderTime = 0;  // a per-file run gives the prefix folder its file's time
  int nIndexBase = 0;           // the progress window counts from here
  std::set<CString> folders;    // the folder headers written
  int nEntries = 0;
  std::vector<BYTE> buffer;
  CString strFailure;  // the message of the failure that ended the names
};

CTarCompress::CTarCompress() : CTarCompress(kTar) {}

CTarCompress::CTarCompress(Kind kind) : m_nKind(kind) {
  m_strExtension = kind == kTgz ? ".tar.gz" : kind == kTbz ? ".tar.bz2" : ".tar";
}

CTarCompress::~CTarCompress() {}

CTgzCompress::CTgzCompress() : CTarCompress(kTgz) {}

CTbzCompress::CTbzCompress() : CTarCompress(kTbz) {}

// ---------------------------------------------------------------------------
// Streams

BOOL CTarCompress::OpenStream(LPCTSTR lpszPath, CStreamOutput::Kind kind, int nLevel) {
  m_strArchivePath = lpszPath;
  return m_output.Create(lpszPath, kind, nLevel);
}

BOOL CTarCompress::Open(LPCTSTR lpszPath) { return OpenStream(lpszPath, CStreamOutput::kPlain, 0); }

BOOL CTgzCompress::Open(LPCTSTR lpszPath) { return OpenStream(lpszPath, CStreamOutput::kGzip, m_nGZipLevel); }

BOOL CTbzCompress::Open(LPCTSTR lpszPath) { return OpenStream(lpszPath, CStreamOutput::kBzip2, m_nBZip2Block); }

BOOL CTarCompress::Write(const void* pData, DWORD nLength) { return m_output.Write(pData, nLength); }

// ---------------------------------------------------------------------------
// Headers

// "<length> <key>=<value>\n", the length counting its own digits.
std::string CTarCompress::PaxRecord(const char* lpszKey, const std::string& strValue) {
  const size_t nBody = 1 + strlen(lpszKey) + 1 + strValue.size() + 1;
  size_t nLength = nBody + 1;
  while (std::to_string(nLength).size() + nBody != nLength) ++nLength;
  return std::to_string(nLength) + " " + lpszKey + "=" + strValue + "\n";
}

std::string CTarCompress::ArchiveName(const CString& strName) {
  const std::string strUtf8(static_cast<LPCTSTR>(strName), strName.GetLength());
  std::string strCp932;
  return bfwin::Utf8ToCp932(strUtf8, &strCp932) ? strCp932 : strUtf8;
}

DWORD CTarCompress::HeaderChecksum(const BYTE* pBlock) {
  DWORD nSum = 8 * ' ';
  for (int i = 0; i < 148; ++i) nSum += pBlock[i];
  for (int i = 156; i < kBlockSize; ++i) nSum += pBlock[i];
  return nSum;
}

void CTarCompress::BuildHeader(BYTE* pBlock, const std::string& strName, EntryType type, ULONGLONG nSize,
                               ULONGLONG nTime, BOOL bExecutable) {
  memset(pBlock, 0, kBlockSize);
  memcpy(pBlock, strName.data(), std::min(strName.size(), kNameField));
  PutText(pBlock + 100, type == kFolder ? " 40777 " : bExecutable ? "100777 " : "100666 ");
  PutText(pBlock + 108, "000000 ");
  PutText(pBlock + 116, "000000 ");
  PutOctal(pBlock + 124, 11, type == kFolder ? 0 : nSize);
  pBlock[135] = ' ';
  PutOctal(pBlock + 136, 11, nTime);
  pBlock[147] = ' ';
  pBlock[156] = static_cast<BYTE>(type);
  PutText(pBlock + 257, "ustar");
  PutText(pBlock + 263, "00");
  PutText(pBlock + 265, "Administrator");
  // A blank, the sum, a blank and a NUL. Only a header of unusual bytes sums to
  // six octal digits; those take the field without the blanks.
  const unsigned nSum = static_cast<unsigned>(HeaderChecksum(pBlock));
  char szSum[16];
  snprintf(szSum, sizeof szSum, nSum <= 077777 ? " %o " : "%06o", nSum);
  memcpy(pBlock + 148, szSum, strlen(szSum) + 1);
}

CTarCompress::Outcome CTarCompress::CheckWritten(BOOL bWritten) const {
  if (!bWritten) return kWriteFailed;
  // The program's own readers take no archive of 1 GB or more.
  return m_output.OutputSize() > kLimit1GB ? kTooLarge : kWritten;
}

CTarCompress::Outcome CTarCompress::WriteHeader(Run& run, const CString& strEntryName, EntryType type,
                                                ULONGLONG nSize, ULONGLONG nTime, BOOL bExecutable) {
  const std::string strName = ArchiveName(strEntryName);
  BYTE block[kBlockSize];
  // Tools that do not read code page 932 take a name that is not plain ASCII from
  // a pax record in UTF-8. It comes before the long-name record: bsdtar applies
  // the records from the header outwards, so the first one wins.
  if (!IsAscii(strEntryName)) {
    const Outcome outcome = WriteRecord(kPaxHeaderName, kPaxHeader,
                                        PaxRecord("path", std::string(strEntryName, strEntryName.GetLength())), nTime,
                                        bExecutable);
    if (outcome != kWritten) return outcome;
  }
  // The record holds the whole name and its NUL, in as many blocks as it takes.
  if (strName.size() > kNameField) {
    const Outcome outcome =
        WriteRecord(kLongLinkName, kLongName, std::string(strName.c_str(), strName.size() + 1), nTime, bExecutable);
    if (outcome != kWritten) return outcome;
  }
  BuildHeader(block, strName, type, nSize, nTime, bExecutable);
  const Outcome outcome = CheckWritten(Write(block, kBlockSize));
  if (outcome == kWritten) ++run.nEntries;
  return outcome;
}

CTarCompress::Outcome CTarCompress::WriteRecord(const char* lpszHeaderName, EntryType type,
                                                const std::string& strData, ULONGLONG nTime, BOOL bExecutable) {
  BYTE block[kBlockSize];
  BuildHeader(block, lpszHeaderName, type, strData.size(), nTime, bExecutable);
  const DWORD nLength = static_cast<DWORD>(strData.size());
  return CheckWritten(Write(block, kBlockSize) && Write(strData.data(), nLength) &&
                      m_output.WriteZeros((kBlockSize - nLength % kBlockSize) % kBlockSize));
}

CTarCompress::Outcome CTarCompress::WriteFolderHeaders(Run& run, const CString& strEntryName) {
  // Each folder level the name lies in gets its header once, before the name.
  for (int nSlash = strEntryName.Find('/'); nSlash >= 0; nSlash = strEntryName.Find('/', nSlash + 1)) {
    const CString strLevel = strEntryName.Left(nSlash + 1);
    if (run.folders.count(strLevel)) continue;
    ULONGLONG nTime;
    if (!run.strPrefix.IsEmpty() && strLevel == run.strPrefix && run.nPrefixFolderTime) {
      nTime = run.nPrefixFolderTime;
    } else {
      // The folder on disk: the level without the archive's own folder.
      const CString strOnDisk = run.strPrefix.IsEmpty() ? strLevel : strLevel.Mid(run.strPrefix.GetLength());
      nTime = UnixTimeOf(SourcePath(run.pSettings, strOnDisk));
    }
    const Outcome outcome = WriteHeader(run, strLevel, kFolder, 0, nTime, FALSE);
    if (outcome != kWritten) return outcome;
    run.folders.insert(strLevel);
  }
  return kWritten;
}

CTarCompress::Outcome CTarCompress::WriteFile(Run& run, const CString& strEntryName, const CString& strSourcePath,
                                              int nIndex) {
  run.pProgress->SetFileText(run.pUtil->GetFileName(strEntryName), nIndex - run.nIndexBase + 1, "");
  HANDLE hSource = OpenSource(strSourcePath);
  if (hSource == INVALID_HANDLE_VALUE) return kSourceUnopened;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(hSource, &size)) {
    ::CloseHandle(hSource);
    return kSourceUnopened;
  }
  // The header holds the length the file has now; a file that grows while it
  // is read gives that much of it.
  const ULONGLONG nSize = static_cast<ULONGLONG>(size.QuadPart);
  if (nSize > kLimit1GB) {
    ::CloseHandle(hSource);
    return kTooLarge;
  }
  const BOOL bExecutable = !run.pUtil->GetExeType(strSourcePath).IsEmpty();
  Outcome outcome = WriteHeader(run, strEntryName, kFile, nSize, UnixTimeOf(strSourcePath), bExecutable);
  if (run.buffer.empty()) run.buffer.resize(kReadSize);
  for (ULONGLONG nLeft = nSize; outcome == kWritten && nLeft;) {
    if (CProgressDlg::IsStopRequested()) {
      outcome = kStopped;
      break;
    }
    DWORD nRead = 0;
    if (!::ReadFile(hSource, run.buffer.data(), static_cast<DWORD>(std::min<ULONGLONG>(nLeft, kReadSize)), &nRead,
                    NULL) ||
        nRead == 0) {
      outcome = kSourceUnread;
      break;
    }
    nLeft -= nRead;
    outcome = CheckWritten(Write(run.buffer.data(), nRead));
    run.pProgress->Consume(nRead);
  }
  ::CloseHandle(hSource);
  if (outcome == kWritten && nSize % kBlockSize)
    outcome = CheckWritten(m_output.WriteZeros(static_cast<DWORD>(kBlockSize - nSize % kBlockSize)));
  return outcome;
}

CTarCompress::Outcome CTarCompress::WriteName(Run& run, int nIndex) {
  const CString& strName = run.pNames[nIndex];
  const CString strEntryName = run.strPrefix + strName;
  if (strEntryName.Find('/') >= 0) {
    const Outcome outcome = WriteFolderHeaders(run, strEntryName.Left(strEntryName.ReverseFind('/') + 1));
    if (outcome != kWritten) return outcome;
  }
  // A name ending with '/' is an empty folder: its headers are all it gives.
  if (strName.IsEmpty() || IsFolderName(strName)) return kWritten;
  return WriteFile(run, strEntryName, SourcePath(run.pSettings, strName), nIndex);
}

CString CTarCompress::TooLargeText() const {
  CString strText;
  strText.Format("現バージョンでは1GB以上の%s書庫作成をサポートしていません。",
                 m_nKind == kTgz ? "TGZ" : m_nKind == kTbz ? "TBZ" : "TAR");
  return strText;
}

CString CTarCompress::Caption(int nRun) const {
  static const char* const kCaptions[3][3] = {
      {"[TAR書庫 格納] ", "[TAR書庫 ﾌｧｲﾙ単位格納]", "[TAR書庫 ﾌｫﾙﾀﾞ単位圧縮] "},
      {"[TBZ書庫 圧縮] ", "[TBZ書庫 ﾌｧｲﾙ単位圧縮] ", "[TBZ書庫 ﾌｫﾙﾀﾞ単位圧縮] "},
      {"[TGZ書庫 圧縮] ", "[TGZ書庫 ﾌｧｲﾙ単位圧縮] ", "[TGZ書庫 ﾌｫﾙﾀﾞ単位圧縮] "},
  };
  return kCaptions[m_nKind == kTgz ? 2 : m_nKind == kTbz ? 1 : 0][nRun];
}

// Writes the names of the run; the result is the outcome that ended it, whose
// message the run keeps for the end of its archive.
int CTarCompress::WriteNames(Run& run, int nFirst, int nCount, BOOL bPerItem) {
  Outcome outcome = kWritten;
  int nTaken = 0;
  for (int i = nFirst; i < run.nNameCount && nTaken < nCount && outcome == kWritten; ++i) {
    if (!IsTaken(run.pNames[i], run.strOnlyUnder)) continue;
    ++nTaken;
    outcome = CProgressDlg::IsStopRequested() ? kStopped : WriteName(run, i);
  }
  const CString strEnding = bPerItem ? kSkipsItem : kEndsRun;
  switch (outcome) {
    case kSourceUnopened: run.strFailure = kTextCannotOpen + strEnding; break;
    case kSourceUnread: run.strFailure = kTextCannotRead + strEnding; break;
    case kWriteFailed: run.strFailure = kTextWriteFailed + strEnding; break;
    case kTooLarge: run.strFailure = TooLargeText() + strEnding; break;
    default: break;
  }
  return outcome;
}

// Ends the archive with its two zero blocks and gives it its name, or removes
// it and says so: after a failure or a stop nothing of it is kept.
void CTarCompress::FinishArchive(Run& run, int nOutcome, BOOL bPerItem) {
  CString strFailure = run.strFailure;
  if (nOutcome == kWritten) {
    const Outcome ended = CheckWritten(m_output.WriteZeros(kEndBlocks * kBlockSize));
    // A gzip header carries the time the archive was finished.
    if (ended == kWritten && m_output.Finish(static_cast<DWORD>(UnixNow()))) return;
    strFailure = (ended == kTooLarge ? TooLargeText() : CString(kTextWriteFailed)) + (bPerItem ? kSkipsItem : kEndsRun);
  }
  TellDiscarded(strFailure, m_output.Discard());
}

// ---------------------------------------------------------------------------
// Runs

void CTarCompress::TakeLevels(const CAppSettings* pSettings) {
  m_nGZipLevel = pSettings->m_nGZipLevel;
  m_nBZip2Block = pSettings->m_nBZip2Block;
}

int CTarCompress::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource) {
  if (!pSettings || nCount < 0 || (nCount > 0 && !pNames)) return -1;
  BOOL bNonCompress = FALSE, bPrefix = FALSE;
  if (!RunOptionsOf(pSettings, nSource, &bNonCompress, &bPrefix)) return -1;
  TakeLevels(pSettings);
  CFileUtil util;
  const ULONGLONG nTotal = util.GetTotalSize(pSettings, pNames, nCount);
  if (nTotal > kLimit1GB) {
    Tell(TooLargeText());
    return -1;
  }
  CString strBase = util.RemoveExtension(pSettings->m_strOutputName);
  if (ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, m_strExtension, NULL, NULL, NULL) != kOutputGo)
    return -1;
  if (!Open(pSettings->m_strOutputFolder + strBase + m_strExtension)) {
    Tell(kTextCreateFailed, FALSE);
    return -1;
  }
  CRunProgress progress;
  progress.Start(nTotal, nCount ? util.GetFileName(pNames[0]) : CString(), nCount,
                 Caption(kRunAll) + strBase + m_strExtension + kTextCreating);
  Run run(pSettings, pNames, nCount, util, progress);
  if (bPrefix) run.strPrefix = strBase + "/";
  const int nOutcome = WriteNames(run, 0, nCount, FALSE);
  FinishArchive(run, nOutcome, FALSE);
  progress.End();
  return nOutcome == kWritten ? 0 : -1;
}

int CTarCompress::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  TakeLevels(pSettings);
  CFileUtil util;
  const CString strCaption = Caption(kRunEachFile);
  CRunProgress progress;
  progress.Start(util.GetTotalSize(pSettings, pNames, nCount), util.GetFileName(pNames[0]), nCount, strCaption);

  for (int i = 0; i < nCount && !CProgressDlg::IsStopRequested(); ++i) {
    const CString strPath = SourcePath(pSettings, pNames[i]);
    CString strBase;
    const OutputDecision decision =
        PrepareEachFile(util, pSettings, strPath, util.GetFileName(pNames[i]), nCount, kLimit1GB,
                        TooLargeText() + kSkipsItem, m_strExtension, m_pOverwriteAll, m_pSkipAll, strBase);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    if (!Open(pSettings->m_strOutputFolder + strBase + m_strExtension)) {
      Tell(kTextCannotCreate, TRUE);
      continue;
    }
    progress.SetCaption(strCaption + strBase + m_strExtension + kTextCreating);

    Run run(pSettings, pNames, nCount, util, progress);
    if (pSettings->m_bCompressAutoFolder) {
      run.strPrefix = strBase + "/";
      run.nPrefixFolderTime = UnixTimeOf(strPath);
    }
    const int nOutcome = WriteNames(run, i, 1, TRUE);
    FinishArchive(run, nOutcome, TRUE);
    if (nOutcome == kStopped) break;
  }
  progress.End();
  return 0;
}

int CTarCompress::CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  TakeLevels(pSettings);
  // The folders below the current one are the first levels of the names: the
  // folder walk gives every file below them and every empty folder.
  CStringArray folders;
  ListSubfolders(pNames, nCount, folders);
  CFileUtil util;
  const int nFolders = static_cast<int>(folders.GetSize());
  for (int k = 0; k < nFolders && !CProgressDlg::IsStopRequested(); ++k) {
    const CString strFolder = folders[k];
    int nFirst = 0, nEntryCount = 0;
    const ULONGLONG nSize =
        util.GetFolderEntriesSize(pSettings, pNames, nCount, strFolder + "/", nFirst, nEntryCount);
    if (nSize > kLimit1GB) {
      Tell(TooLargeText(), TRUE);
      continue;
    }
    CString strBase = strFolder;
    const OutputDecision decision =
        ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, m_strExtension, m_pOverwriteAll, m_pSkipAll, NULL);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    if (!Open(pSettings->m_strOutputFolder + strBase + m_strExtension)) {
      Tell(kTextCouldNotCreate, TRUE);
      continue;
    }
    const CString strCaption = EachFolderCaption(Caption(kRunEachFolder), k, nFolders, strBase, m_strExtension);
    CRunProgress progress;
    progress.Start(nSize, util.GetFileName(pNames[nFirst]), nEntryCount, strCaption);

    Run run(pSettings, pNames, nCount, util, progress);
    run.strOnlyUnder = strFolder + "/";
    run.nIndexBase = nFirst;
    const int nOutcome = WriteNames(run, nFirst, nEntryCount, TRUE);
    FinishArchive(run, nOutcome, TRUE);
    progress.End();
    if (nOutcome == kStopped) break;
  }
  return 0;
}
