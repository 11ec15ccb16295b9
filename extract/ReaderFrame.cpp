#include "ReaderFrame.h"

#include <afxwin.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Files.h"
#include "JobProgress.h"
#include "OverwriteQuestion.h"
#include "PathNames.h"
#include "RenameDlg.h"
#include "win/file.h"
#include "win/paths.h"
#include "win/controlchars.h"
#include "win/text.h"
#include "UiText.h"
#include "resource.h"

const UINT kReaderOpenFailed = IDS_READER_OPEN_FAILED;
const UINT kReaderFolderFailed = IDS_READER_FOLDER_FAILED;
const UINT kReaderFolderInTheWay = IDS_READER_FOLDER_IN_THE_WAY;
const UINT kReaderWriteFailed = IDS_READER_WRITE_FAILED;
const UINT kLogCrcError = IDS_READER_LOG_CRC;
const UINT kLogUnsafePath = IDS_READER_LOG_UNSAFE_PATH;
const UINT kLogDamaged = IDS_READER_LOG_DAMAGED;
const UINT kLogWriteFailed = IDS_READER_LOG_WRITE_FAILED;
const UINT kLogNameTooLong = IDS_READER_LOG_NAME_TOO_LONG;
const UINT kLogNulName = IDS_ZIP_LOG_NUL_NAME;
const UINT kLogControlName = IDS_READER_LOG_BAD_NAME;
const UINT kLogSameNameSkipped = IDS_READER_LOG_SAME_NAME_SKIPPED;
const UINT kLogSameNameCancelled = IDS_READER_LOG_SAME_NAME_CANCELLED;

namespace {

const int kThreadControlTries = 10000;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// ---------------------------------------------------------------------------

CEntryOutput::CEntryOutput() : m_hFile(INVALID_HANDLE_VALUE) {}

CEntryOutput::~CEntryOutput() { Discard(); }

namespace {

BOOL IsNameTakenError(DWORD nError) { return nError == ERROR_FILE_EXISTS || nError == ERROR_ALREADY_EXISTS; }

}  // namespace

BOOL CEntryOutput::Open(LPCTSTR lpszPath, BOOL bOverReadOnly) {
  Discard();
  m_strPath = lpszPath;
  m_bOverReadOnly = bOverReadOnly;
  const DWORD nAttributes = ::GetFileAttributes(lpszPath);
  m_bReplaces = nAttributes != INVALID_FILE_ATTRIBUTES;
  const DWORD nRefused = FILE_ATTRIBUTE_DIRECTORY | (bOverReadOnly ? 0 : FILE_ATTRIBUTE_READONLY);
  if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & nRefused)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  m_hFile = CreateFileBeside(m_strPath, GENERIC_WRITE, m_strTemp);
  return m_hFile != INVALID_HANDLE_VALUE;
}

BOOL CEntryOutput::OpenNew(LPCTSTR lpszPath) {
  Discard();
  m_strPath = lpszPath;
  m_hFile = ::CreateFile(lpszPath, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (m_hFile != INVALID_HANDLE_VALUE) return TRUE;
  const DWORD nError = ::GetLastError();
  m_bNameTaken = IsNameTakenError(nError);
  ::SetLastError(nError);
  return FALSE;
}

void CEntryOutput::OpenForTake(LPCTSTR lpszPath, BOOL bReplace) {
  Discard();
  m_strPath = lpszPath;
  m_bTaking = TRUE;
  m_bReplace = bReplace;
  m_bReplaces = bReplace && ::GetFileAttributes(lpszPath) != INVALID_FILE_ATTRIBUTES;
}

BOOL CEntryOutput::Write(const void* pData, size_t nBytes) {
  const char* p = static_cast<const char*>(pData);
  while (nBytes > 0) {
    const DWORD nAsk = static_cast<DWORD>(std::min<size_t>(nBytes, 0x40000000));
    DWORD nWritten = 0;
    if (!::WriteFile(m_hFile, p, nAsk, &nWritten, NULL) || nWritten == 0) return FALSE;
    p += nWritten;
    nBytes -= nWritten;
  }
  return TRUE;
}

BOOL CEntryOutput::WriteHole(ULONGLONG nBytes) {
  LARGE_INTEGER by;
  by.QuadPart = static_cast<LONGLONG>(nBytes);
  // The end is set at once, so a hole at the end of the entry is part of the file too.
  return nBytes <= static_cast<ULONGLONG>(LLONG_MAX) && ::SetFilePointerEx(m_hFile, by, NULL, FILE_CURRENT) &&
         ::SetEndOfFile(m_hFile);
}

BOOL CEntryOutput::Rewind() {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  return m_hFile != INVALID_HANDLE_VALUE && ::SetFilePointerEx(m_hFile, start, NULL, FILE_BEGIN) &&
         ::SetEndOfFile(m_hFile);
}

BOOL CEntryOutput::Close(const FILETIME* pTime) {
  if (m_bTaking) {
    const BOOL bTaken = m_bTaken;
    m_bTaking = m_bTaken = FALSE;
    return bTaken;
  }
  if (m_hFile == INVALID_HANDLE_VALUE) return FALSE;
  if (pTime) ::SetFileTime(m_hFile, pTime, NULL, pTime);
  BOOL bDone = ::CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  if (bDone && !m_strTemp.IsEmpty()) {
    // Only now does the file that stood at the name go.
    if (m_bOverReadOnly) ::SetFileAttributes(m_strPath, FILE_ATTRIBUTE_NORMAL);
    bDone = ::MoveFileEx(m_strTemp, m_strPath, MOVEFILE_REPLACE_EXISTING);
  }
  if (!bDone) {
    // A file that cannot be closed may not hold what was written.
    const DWORD nError = ::GetLastError();
    ::DeleteFile(m_strTemp.IsEmpty() ? m_strPath : m_strTemp);
    ::SetLastError(nError);
  }
  m_strTemp = "";
  return bDone;
}

BOOL CEntryOutput::TakeFile(LPCTSTR lpszSource, BOOL bOtherVolume) {
  if (m_bTaking) {
    // A rename replaces a link of the name itself, never what it points to; a copy
    // from another volume comes in whole or not at all.
    m_bTaken = bOtherVolume ? PlaceCopy(lpszSource, m_strPath, m_bReplace, TRUE)
                            : ::MoveFileEx(lpszSource, m_strPath, m_bReplace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!m_bTaken) {
      const DWORD nError = ::GetLastError();
      m_bNameTaken = !m_bReplace && IsNameTakenError(nError);
      ::SetLastError(nError);
    }
    return m_bTaken;
  }
  if (m_hFile == INVALID_HANDLE_VALUE) return FALSE;
  // From another volume the bytes go through the open file, never into a file opened
  // again by its name (see PlaceCopy).
  if (bOtherVolume) {
    if (!Rewind() || !bfwin::CopyFileToHandle(lpszSource, m_hFile)) return FALSE;
    ::DeleteFile(lpszSource);
    return TRUE;
  }
  // The file takes the place of the one being written, which Close then puts at the name.
  const CString strWritten = m_strTemp.IsEmpty() ? m_strPath : m_strTemp;
  return ::MoveFileEx(lpszSource, strWritten, MOVEFILE_REPLACE_EXISTING);
}

void CEntryOutput::Discard() {
  m_bNameTaken = m_bReplaces = FALSE;
  // A file not taken was never ours; one taken is written.
  m_bTaking = m_bTaken = FALSE;
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  ::CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  // What stood at the name, if anything, stays as it was.
  ::DeleteFile(m_strTemp.IsEmpty() ? m_strPath : m_strTemp);
  m_strTemp = "";
}

// ---------------------------------------------------------------------------

void CPrescanWalk::AddEntry(const CString& strName, int nSeparator) {
  ++m_nEntries;
  if (nSeparator < 0) {
    ++m_nTopFiles;
  } else if (!m_bFolderFound) {
    m_bFolderFound = TRUE;
    m_strTop = strName.Left(nSeparator + 1);
  } else if (strName.Left(m_strTop.GetLength()) != m_strTop) {
    m_bMismatch = TRUE;
  }
}

void CPrescanWalk::AddFlatEntry(BOOL bFolder) {
  m_bFlat = TRUE;
  ++m_nEntries;
  if (!bFolder) ++m_nTopFiles;
}

PrescanResult CPrescanWalk::Finish(const ExtractOptions& options) const {
  PrescanResult result;
  result.nEntries = m_nEntries;
  result.bSingleTopFolder = m_bFolderFound && !m_bMismatch && m_nTopFiles == 0;
  if (m_bFolderFound) result.strTopFolder = m_strTop.Left(m_strTop.GetLength() - 1);
  if (m_bFlat && m_nTopFiles == 0) {
    result.bOneItem = TRUE;
    return result;
  }
  if (!options.bOneFolderCheck) return result;
  const BOOL bOneFile = !m_bFolderFound && m_nTopFiles == 1;
  if (options.bOneFile && options.bOneFolder)
    result.bOneItem = m_bFolderFound ? result.bSingleTopFolder : bOneFile;
  else if (options.bOneFolder)
    result.bOneItem = result.bSingleTopFolder;
  else if (options.bOneFile)
    result.bOneItem = bOneFile;
  return result;
}

BOOL CPrescanWalk::CouldBeOneItem(const ExtractOptions& options) const {
  // Entries only ever add top files, a top folder and names beside it.
  if (m_bFlat) return m_nTopFiles == 0;
  if (!options.bOneFolderCheck) return FALSE;
  const BOOL bFolderStill = !m_bMismatch && m_nTopFiles == 0;
  const BOOL bFileStill = !m_bFolderFound && m_nTopFiles <= 1;
  return (options.bOneFolder && bFolderStill) || (options.bOneFile && bFileStill);
}

CString ArchivePathOf(const ExtractRequest& request, const CString& strArchiveName) {
  const BOOL bWhole = (strArchiveName.GetLength() >= 2 && strArchiveName[1] == ':') ||
                      (!strArchiveName.IsEmpty() && strArchiveName[0] == '\\');
  return bWhole ? strArchiveName : request.sources.strFolder + strArchiveName;
}

CString FolderNameFromArchive(const ExtractOptions& options, const CString& strArchiveName) {
  const CString strWhole = RemoveExtension(GetFileName(strArchiveName));
  CString strName = strWhole;
  BOOL bRemoved = TRUE;
  while (bRemoved && !strName.IsEmpty()) {
    bRemoved = FALSE;
    if (options.bTailDigit && StripTrailingDigit(strName)) bRemoved = TRUE;
    if (options.bTailChar &&
        StripTrailingChar(strName, options.strDeleteChar, options.strDeleteChar.GetLength()))
      bRemoved = TRUE;
  }
  // Stripping that leaves no name of its own ("..1" gives "..") gives way to the
  // unstripped name, as stripping to nothing does.
  if (!IsPlainFileName(strName)) strName = strWhole;
  return IsPlainFileName(strName) ? strName : CString();
}

BOOL ChooseDestination(const CString& strOutputFolder, BOOL bAutoFolder, const PrescanResult& prescan,
                       const CString& strFolderName, CString& strBase, CString& strResult) {
  strBase = strOutputFolder;
  if (bAutoFolder && !prescan.bOneItem) {
    // The automatic folder is a level below the output folder like any entry's.
    if (!IsPlainFileName(strFolderName)) {
      strBase = strResult = "";
      return FALSE;
    }
    strBase += strFolderName + "\\";
    strResult = strBase;
  } else {
    strResult = prescan.bSingleTopFolder ? strOutputFolder + prescan.strTopFolder + "\\" : strOutputFolder;
  }
  return TRUE;
}

PrescanResult PrescanSelectedEntries(const ExtractOptions& options, const CString* pEntryNames, int nEntryCount,
                                   BOOL bFlat, LPCTSTR lpszSeparators) {
  CPrescanWalk walk;
  for (int i = 0; i < nEntryCount; ++i) {
    const CString strName = WithoutDotSlash(pEntryNames[i]);
    if (bFlat)
      walk.AddFlatEntry(!strName.IsEmpty() && (strName.Right(1) == "/" || strName.Right(1) == "\\"));
    else
      walk.AddEntry(strName, strName.FindOneOf(lpszSeparators));
  }
  return walk.Finish(options);
}

BOOL ChooseSelectedDestination(const ExtractRequest& request, short nOpenMode, const PrescanResult& prescan,
                             const CString& strFolderName, const CString& strWorkFolder, CString& strOutputFolder,
                             CString& strBase, CString& strResult) {
  if (nOpenMode == 2) {
    strOutputFolder = request.strOutputFolder;
    return ChooseDestination(strOutputFolder, request.options.bAutoFolder, prescan, strFolderName, strBase,
                             strResult);
  }
  strOutputFolder = strBase = strResult = strWorkFolder;
  return TRUE;
}

BOOL PrepareWorkFolder(short nOpenMode, const CString& strWorkFolder) {
  if (nOpenMode == 2 || CreateFolderPath(strWorkFolder)) return TRUE;
  AfxMessageBox(UiText(kReaderFolderFailed), MB_OK);
  return FALSE;
}

CString ExtractAllCaption(LPCTSTR lpszHead, int nIndex, int nCount, const CString& strArchiveName,
                          BOOL bDecodes) {
  CString strCaption;
  strCaption.Format("%s(%d/%d) %s %s", lpszHead, nIndex + 1, nCount, (LPCTSTR)strArchiveName,
                    (LPCTSTR)UiText(bDecodes ? IDS_READER_DECODING : IDS_READER_EXTRACTING));
  return strCaption;
}

CString ExtractSelectedCaption(short nOpenMode, LPCTSTR lpszIntoFolder, LPCTSTR lpszOpen,
                               const CString& strArchiveName, BOOL bDecodes) {
  CString strCaption = nOpenMode == 2 ? lpszIntoFolder : lpszOpen;
  strCaption += strArchiveName + UiText(bDecodes ? IDS_READER_DECODING_ALONE : IDS_READER_EXTRACTING_ALONE);
  return strCaption;
}

CString WithoutDotSlash(const CString& strEntry) {
  // Every entry's name comes here, twice a run: one without the lead is taken whole.
  const int nLength = strEntry.GetLength();
  int nSkip = 0;
  while (nSkip + 1 < nLength && strEntry[nSkip] == '.' && IsSeparator(strEntry[nSkip + 1])) nSkip += 2;
  return nSkip > 0 ? strEntry.Mid(nSkip) : strEntry;
}

CString ControlsEscaped(const CString& strName) {
  return bfwin::EscapeControls(static_cast<LPCTSTR>(strName), false).c_str();
}

CString Backslashed(const CString& strEntry) {
  CString s = strEntry;
  s.Replace('/', '\\');
  return s;
}

CString EntryPathOnDisk(const CString& strEntry) {
  // Neither mapping makes or takes a '/' (a stand-in never stands for one, and a
  // separator never ends inside one), so the levels are mapped in one piece and
  // parted again after: a reader maps one name per entry.
  std::string strPath = bfwin::StandInsAsBytes(static_cast<LPCTSTR>(strEntry));
  std::replace(strPath.begin(), strPath.end(), '\\', '/');
  strPath = bfwin::PosixNameToWin(std::move(strPath));
  std::replace(strPath.begin(), strPath.end(), '/', '\\');
  return strPath.c_str();
}

BOOL IsSafeEntryPath(const CString& strEntryPath) {
  const int nLength = strEntryPath.GetLength();
  const LPCTSTR lpsz = strEntryPath;  // every entry's path: read in place
  if (nLength == 0) return FALSE;
  if (IsSeparator(lpsz[0])) return FALSE;
  // A drive's root ("C:\", "C:/", "C:"); elsewhere a ':' is a character of the
  // name, which the file is written under as it stands ("a:b.txt").
  if (nLength >= 2 && lpsz[1] == ':' && (nLength == 2 || IsSeparator(lpsz[2]))) return FALSE;
  int nStart = 0;
  for (int i = 0; i <= nLength; ++i) {
    if (i < nLength && !IsSeparator(lpsz[i])) continue;
    if (i - nStart == 2 && lpsz[nStart] == '.' && lpsz[nStart + 1] == '.') return FALSE;
    nStart = i + 1;
  }
  return TRUE;
}

BOOL IsPlainFileName(const CString& strName) {
  return IsSafeEntryPath(strName) && strName != "." && strName.FindOneOf("\\/:") < 0;
}

BOOL PathCrossesLink(const CString& strFolder, const CString& strPath) {
  for (int i = strFolder.GetLength(); i <= strPath.GetLength(); ++i) {
    if (i < strPath.GetLength() && strPath[i] != '\\') continue;
    const DWORD nAttributes = ::GetFileAttributes(strPath.Left(i));
    if (nAttributes == INVALID_FILE_ATTRIBUTES) return FALSE;  // nothing beyond a missing level exists yet
    if (nAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return TRUE;
  }
  return FALSE;
}

namespace {

// How many folders each generation of CCheckedFolders remembers: far more than the
// folders an archive's entries go to in turn, few enough to cost little memory.
const size_t kRememberedFolders = 4096;

}  // namespace

CCheckedFolders::Result CCheckedFolders::Prepare(const CString& strOutputFolder, const CString& strPath) {
  // Each entry of a run comes here: one whose folder is known costs no copy of it.
  const std::string key(static_cast<LPCTSTR>(strPath), strPath.ReverseFind('\\') + 1);
  bool bKnownMade = false;
  const bool bKnown = Recall(key, bKnownMade);
  if (bKnown && bKnownMade) return kReady;
  const CString strFolder = key.c_str();
  if (bKnown) return PathCrossesLink(strFolder, strPath) ? kCrossesLink : kReady;
  if (IsAdopted(key)) {
    Remember(key, true);
    return kReady;
  }
  // Where each level of the folder ends, from the output folder's own end inwards.
  std::vector<int> ends;
  const int nOutput = strOutputFolder.GetLength();
  if (nOutput > 0 && strFolder.GetLength() > nOutput && strFolder.Left(nOutput) == strOutputFolder) {
    for (LPCTSTR p = static_cast<LPCTSTR>(strFolder) + nOutput - 1; *p; p = CharNextA(p))
      if (*p == '\\') ends.push_back(static_cast<int>(p - static_cast<LPCTSTR>(strFolder)));
  }
  // Below a folder the run made stands only what it made, and it makes no links: the
  // levels under the innermost such folder it remembers are made without a look at
  // each, which costs a new folder one call where the look costs a dozen.
  for (size_t i = ends.size() - (ends.empty() ? 0 : 1); i-- > 0;) {
    bool bMadeAbove = false;
    if (!Recall(key.substr(0, ends[i] + 1), bMadeAbove)) continue;
    if (!bMadeAbove) break;
    std::vector<CString> below;  // outermost first
    for (size_t j = i + 1; j < ends.size(); ++j) below.push_back(strFolder.Left(ends[j]));
    return FitsSystemLimits(strPath) && MakeLevels(strOutputFolder, below) ? kReady : kFolderFailed;
  }
  if (PathCrossesLink(strOutputFolder, strPath)) return kCrossesLink;
  if (!FitsSystemLimits(strPath)) return kFolderFailed;
  const DWORD nAttributes = ::GetFileAttributes(strFolder);
  if (nAttributes != INVALID_FILE_ATTRIBUTES) {
    if (!(nAttributes & FILE_ATTRIBUTE_DIRECTORY)) return kFolderFailed;
    Remember(key, false);
    return kReady;
  }
  std::vector<CString> levels;  // innermost first
  for (CString strLevel = strFolder.Left(strFolder.GetLength() - 1);
       !strLevel.IsEmpty() && ::GetFileAttributes(strLevel) == INVALID_FILE_ATTRIBUTES;
       strLevel = strLevel.Left(std::max(strLevel.ReverseFind('\\'), 0)))
    levels.push_back(strLevel);
  std::reverse(levels.begin(), levels.end());
  // A name that stands but is no folder to the look above is left to the long way,
  // which refuses it.
  if (levels.empty() ? !CreateFolderPath(strPath) : !MakeLevels(strOutputFolder, levels)) return kFolderFailed;
  return kReady;
}

bool CCheckedFolders::MakeLevels(const CString& strOutputFolder, const std::vector<CString>& levels) {
  for (const CString& strLevel : levels) {
    if (::CreateDirectory(strLevel, NULL)) {
      NoteMadeLevel(strOutputFolder, strLevel);
    } else if (::GetLastError() != ERROR_ALREADY_EXISTS || !IsFolder(strLevel)) {
      return false;
    }
    // Made now, or standing below a folder the run made (which only the run fills):
    // the run's either way.
    Remember(std::string(strLevel) + "\\", true);
  }
  return true;
}

bool CCheckedFolders::IsKnownMade(const CString& strFolder) const {
  const std::string key(strFolder);
  if (IsAdopted(key)) return true;
  const auto recent = m_recent.find(key);
  if (recent != m_recent.end()) return recent->second;
  const auto older = m_older.find(key);
  return older != m_older.end() && older->second;
}

void CCheckedFolders::Adopt(const CString& strFolder) { m_adopted.insert(std::string(strFolder)); }

bool CCheckedFolders::IsAdopted(const std::string& key) const {
  if (m_adopted.empty()) return false;
  for (size_t nLevel = key.find('\\'); nLevel != std::string::npos; nLevel = key.find('\\', nLevel + 1))
    if (m_adopted.count(key.substr(0, nLevel + 1))) return true;
  return false;
}

bool CCheckedFolders::Recall(const std::string& key, bool& bMade) {
  const auto recent = m_recent.find(key);
  if (recent != m_recent.end()) {
    bMade = recent->second;
    return true;
  }
  const auto older = m_older.find(key);
  if (older == m_older.end()) return false;
  bMade = older->second;
  Remember(key, bMade);
  return true;
}

void CCheckedFolders::Remember(const std::string& key, bool bMade) {
  if (m_recent.size() >= kRememberedFolders) {
    m_older = std::move(m_recent);
    m_recent.clear();
  }
  m_recent[key] = bMade;
}

void CCheckedFolders::NoteMadeLevel(const CString& strOutputFolder, const CString& strLevel) {
  if (m_strMadeRoot.empty()) m_strMadeRoot = static_cast<LPCTSTR>(strOutputFolder);
  const std::string level(strLevel);
  if (level.size() > m_strMadeRoot.size() && level.compare(0, m_strMadeRoot.size(), m_strMadeRoot) == 0)
    m_madeLevels.Add('\1' + level.substr(m_strMadeRoot.size()));
  else
    m_madeLevels.Add('\2' + level);
}

void CCheckedFolders::Clear() {
  m_recent.clear();
  m_older.clear();
  m_adopted.clear();
}

void CCheckedFolders::RemoveMadeFolders() {
  RemoveEmptyMade();
  Clear();
}

void CCheckedFolders::RemoveEmptyMade() {
  // A folder that holds anything is not removed, nor then the folders around it.
  m_madeLevels.ForEachBackward([this](const char* pRecord) {
    ::RemoveDirectory(CString((*pRecord == '\1' ? m_strMadeRoot + (pRecord + 1) : std::string(pRecord + 1)).c_str()));
    return true;
  });
  ForgetMade();
}

void CCheckedFolders::ForgetMade() {
  if (m_strMadeRoot.empty()) return;
  m_madeLevels.Clear();
  m_strMadeRoot.clear();
}

namespace {

// The size of a block of CPackedRecords: large enough that a block holds thousands
// of records, small enough that a half-filled last block costs nothing.
const size_t kRecordBlock = 64 * 1024;
const size_t kFirstRecordBlock = 256;

}  // namespace

void CPackedRecords::Add(const std::string& record) {
  if (m_blocks.empty() || m_blocks.back().size() + record.size() + 1 > m_blocks.back().capacity()) {
    // The first block starts small: most runs keep a few records, or forget them soon.
    const size_t nBlock = m_blocks.empty() ? kFirstRecordBlock : kRecordBlock;
    m_blocks.emplace_back();
    m_blocks.back().reserve(std::max(nBlock, record.size() + 1));
  }
  m_blocks.back().append(record).append(1, '\0');
}

namespace {

void SetFlag(JobFlag* pFlag) {
  if (pFlag) *pFlag = 1;
}

// The same-name questions for one entry. On kSameNameWrite, strName and strPath
// may have been changed by a rename.
enum SameNameAction { kSameNameWrite, kSameNameSkip, kSameNameCancel };
SameNameAction AskSameName(const CString& strFolder, CString& strName, CString& strPath, JobFlag* pOverwriteAll,
                           JobFlag* pSkipAll, JobFlag* pCancelAll, CJobProgress* pProgress) {
  for (;;) {
    const short bOverwriteAll = pOverwriteAll ? pOverwriteAll->load() : 0;
    const short bSkipAll = pSkipAll ? pSkipAll->load() : 0;
    switch (ConfirmOverwrite(strFolder, strName, bOverwriteAll, bSkipAll, pProgress)) {
      case 1:
        return kSameNameWrite;
      case 2:
        SetFlag(pOverwriteAll);
        return kSameNameWrite;
      case 3: {
        CRenameDlg dlg(NULL);
        dlg.m_strCurrentName = strName;
        dlg.m_strNewName = strName;
        if (dlg.DoModal() == IDOK && IsPlainFileName(dlg.m_strNewName)) {
          strName = dlg.m_strNewName;
          strPath = strFolder + strName;
        }
        break;
      }
      case 5:
        SetFlag(pSkipAll);
        return kSameNameSkip;
      case 7:
        AfxMessageBox(UiText(kReaderFolderInTheWay), MB_OK);
        SetFlag(pCancelAll);
        return kSameNameCancel;
      case 6:
        SetFlag(pCancelAll);
        return kSameNameCancel;
      default:
        return kSameNameSkip;
    }
  }
}

}  // namespace

EntryQuestion AskSameNameInside(const CString& strOutputFolder, const CString& strFolder, CString& strName,
                                CString& strPath, JobFlag* pOverwriteAll, JobFlag* pSkipAll, JobFlag* pCancelAll,
                                CJobProgress* pProgress) {
  const CString strAsked = strPath;
  switch (AskSameName(strFolder, strName, strPath, pOverwriteAll, pSkipAll, pCancelAll, pProgress)) {
    case kSameNameWrite:
      break;
    case kSameNameSkip:
      return kEntrySkip;
    case kSameNameCancel:
      return kEntryCancel;
  }
  // The path asked about was checked before the question.
  if (strPath != strAsked && PathCrossesLink(strOutputFolder, strPath)) return kEntryUnsafe;
  return kEntryWrite;
}

CJobProgress* StartReaderProgress(CRunContext& context, std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal,
                                  const CString& strFileText, int nCount, const CString& strCaption,
                                  BOOL bDecodes) {
  if (nTotal == 0) return NULL;
  *pRemaining = nTotal;
  return OpenJobProgress(context, pRemaining, nTotal, strFileText, 1, nCount, strCaption,
                         bDecodes ? kProgressDecode : kProgressExtract);
}

void EndReaderProgress(CJobProgress*& pProgress) { CloseJobProgress(pProgress); }

void CountDown(std::atomic<ULONGLONG>& remaining, ULONGLONG nBytes) {
  const ULONGLONG nNow = remaining.load();
  if (nNow == 0) return;
  remaining = nNow > nBytes ? nNow - nBytes : 1;
}

void CFileTextPacer::Show(CJobProgress* pProgress, const CString& strText, int nIndex, LPCTSTR lpszLevel) {
  if (!pProgress) return;
  const DWORD nNow = ::GetTickCount();
  if (m_bShown && nNow - m_nLast < kInterval) return;
  m_bShown = TRUE;
  m_nLast = nNow;
  pProgress->SetFileText(strText, nIndex, lpszLevel);
}

void LogSelectedNotMet(CErrorLog& log, const CString* pEntryNames, int nEntryCount) {
  for (int i = 0; i < nEntryCount; ++i) log.Add(UiText(kLogDamaged) + pEntryNames[i] + "\r\n");
}

void OpenWrittenEntries(const ExtractRequest& request, short nOpenMode, const CString& strResultFolder,
                        const CString& strWorkFolder, const CStringArray& written) {
  HWND hMain = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : NULL;
  if (nOpenMode == 2) {
    if (request.options.bOpenResultFolder && !strResultFolder.IsEmpty())
      ::ShellExecute(hMain, "open", "EXPLORER.EXE", strResultFolder, NULL, SW_SHOW);
    return;
  }
  for (int k = 0; k < written.GetSize(); ++k) {
    CString strFile = strWorkFolder + written[k];
    strFile.Replace('/', '\\');
    const CString strQuoted = "\"" + strFile + "\"";
    INT_PTR nResult = 0;
    switch (nOpenMode) {
      case 1:
        nResult = reinterpret_cast<INT_PTR>(::ShellExecute(hMain, "open", strFile, NULL, NULL, SW_SHOW));
        break;
      case 3:
        nResult = reinterpret_cast<INT_PTR>(::ShellExecute(hMain, NULL, "notepad", strQuoted, NULL, SW_SHOW));
        break;
      case 4:
      case 5:
      case 6:
        nResult = reinterpret_cast<INT_PTR>(
            ::ShellExecute(hMain, "open", request.strOpenWith[nOpenMode - 4], strQuoted, NULL, SW_SHOW));
        break;
      default:
        break;
    }
    if (nResult <= 32)
      ::ShellExecute(hMain, NULL, "rundll32.exe", "shell32.dll,OpenAs_RunDLL " + strFile, NULL, SW_SHOWNORMAL);
  }
}

CProgressHold::CProgressHold(CJobProgress* pProgress) : m_pProgress(pProgress), m_bHeld(FALSE) {
  if (!m_pProgress) return;
  for (int i = 0; i < kThreadControlTries && !m_bHeld; ++i) {
    m_bHeld = m_pProgress->Suspend() != -1;
    if (!m_bHeld) Sleep(1);
  }
}

CProgressHold::~CProgressHold() {
  if (!m_pProgress || !m_bHeld) return;
  for (int i = 0; i < kThreadControlTries && m_pProgress->Resume() != 0; ++i) Sleep(1);
}
