#include "ExtractRun.h"

#include "ArchiveLister.h"

#include <afxwin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "Files.h"
#include "JobProgress.h"
#include "PasswordDlg.h"
#include "PathNames.h"
#include "UiText.h"
#include "resource.h"
#include "win/controlchars.h"

// Links are never made: a symbolic link could lead later entries out of the
// destination, and a hard link is made only as a copy of a file this run wrote.
const UINT kLogLinkNotMade = IDS_READER_LOG_LINK_NOT_MADE;

namespace {

// Selected-entry runs write the CRC line in full-width katakana.
const UINT kCrcLineSelected = IDS_READER_LOG_CRC_FULL_WIDTH;

const short kOpenIntoFolder = 2;

// The readers' password prompt and messages; a password is asked at most three times.
const UINT kPasswordPrompt = IDS_ZIP_PASSWORD_PROMPT;
const UINT kWrongPassword = IDS_GCA_WRONG_PASSWORD;
const UINT kGivingUp = IDS_ZIP_WRONG_PASSWORD;
const int kPasswordTries = 3;
// Under the archive's name, the entry's stands in from the arrow.
const char kEntryIndent[] = "    ";

}  // namespace

namespace {

const uint64_t kErased = 1;

inline uint64_t RotateLeft(uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

// SipHash-2-4: a keyed hash whose collisions cannot be found without the key.
uint64_t SipHash(const uint64_t key[2], const unsigned char* p, size_t n) {
  uint64_t v0 = key[0] ^ 0x736f6d6570736575ull, v1 = key[1] ^ 0x646f72616e646f6dull;
  uint64_t v2 = key[0] ^ 0x6c7967656e657261ull, v3 = key[1] ^ 0x7465646279746573ull;
  auto round = [&] {
    v0 += v1, v1 = RotateLeft(v1, 13), v1 ^= v0, v0 = RotateLeft(v0, 32);
    v2 += v3, v3 = RotateLeft(v3, 16), v3 ^= v2;
    v0 += v3, v3 = RotateLeft(v3, 21), v3 ^= v0;
    v2 += v1, v1 = RotateLeft(v1, 17), v1 ^= v2, v2 = RotateLeft(v2, 32);
  };
  auto take = [&](uint64_t m) {
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  };
  const size_t nWhole = n & ~size_t(7);
  for (size_t i = 0; i < nWhole; i += 8) {
    uint64_t m = 0;
    for (int j = 7; j >= 0; --j) m = (m << 8) | p[i + j];
    take(m);
  }
  uint64_t last = static_cast<uint64_t>(n) << 56;
  for (size_t j = 0; j < (n & 7); ++j) last |= static_cast<uint64_t>(p[nWhole + j]) << (8 * j);
  take(last);
  v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) round();
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

CWrittenNames::CWrittenNames() {
  std::random_device device;
  for (uint64_t& k : m_key) k = (static_cast<uint64_t>(device()) << 32) ^ device();
}

uint64_t CWrittenNames::HashOf(const std::string& name) const {
  const uint64_t nHash = SipHash(m_key, reinterpret_cast<const unsigned char*>(name.data()), name.size());
  return nHash > kErased ? nHash : nHash + 2;
}

void CWrittenNames::Set(const std::string& name, const std::string& place) {
  if ((m_nUsed + 1) * 4 > m_slots.size() * 3) Grow();
  const uint64_t nHash = HashOf(name);
  const size_t nSlot = SlotOf(nHash);
  if (nSlot == kNoSlot) return;  // unreachable while the table grows; a link to it is refused aloud
  if (m_slots[nSlot] == 0) ++m_nUsed;
  m_slots[nSlot] = nHash;
  if (place != name)
    m_places[nHash] = place;
  else if (!m_places.empty())
    m_places.erase(nHash);
}

void CWrittenNames::Erase(const std::string& name) {
  const uint64_t nHash = HashOf(name);
  const size_t nSlot = SlotOf(nHash);
  if (nSlot == kNoSlot || m_slots[nSlot] == 0) return;
  m_slots[nSlot] = kErased;
  m_places.erase(nHash);
}

bool CWrittenNames::Find(const std::string& name, std::string* pPlace) const {
  const uint64_t nHash = HashOf(name);
  const size_t nSlot = SlotOf(nHash);
  if (nSlot == kNoSlot || m_slots[nSlot] == 0) return false;
  const auto place = m_places.find(nHash);
  *pPlace = place == m_places.end() ? name : place->second;
  return true;
}

void CWrittenNames::Clear() {
  m_slots = std::vector<uint64_t>();
  m_nUsed = 0;
  std::unordered_map<uint64_t, std::string>().swap(m_places);
}

size_t CWrittenNames::SlotOf(uint64_t nHash) const {
  const size_t nMask = m_slots.size() - 1;
  // However the table is kept, the search ends within its size.
  for (size_t i = nHash & nMask, nLeft = m_slots.size(); nLeft > 0; i = (i + 1) & nMask, --nLeft) {
    if (m_slots[i] == 0 || m_slots[i] == nHash) return i;
  }
  return kNoSlot;
}

void CWrittenNames::Grow() {
  std::vector<uint64_t> old;
  old.swap(m_slots);
  size_t nLive = 0;
  for (const uint64_t slot : old) nLive += slot > kErased;
  size_t nSize = 16;
  while (nSize < (nLive + 1) * 2) nSize *= 2;  // at most half full after
  m_slots.assign(nSize, 0);
  m_nUsed = nLive;
  for (const uint64_t slot : old)
    if (slot > kErased) m_slots[SlotOf(slot)] = slot;
}

CExtractRun::CExtractRun(const ReaderFormat& format) : m_format(format) {}

CExtractRun::~CExtractRun() {}

// ---------------------------------------------------------------------------
// What a format may leave to the run.

CExtractRun::Admission CExtractRun::AdmitEntry(const CString&) { return kAdmit; }

CExtractRun::Admission CExtractRun::RefuseLink(const CString& strTarget) {
  const BOOL bUnsafe =
      !IsSafeEntryPath(strTarget) || PathCrossesLink(m_strOutputFolder, m_strBase + EntryPathOnDisk(strTarget));
  AppendErrorLog((bUnsafe ? UiText(kLogUnsafePath) : UiText(kLogLinkNotMade)) + m_entry.strName + "\r\n");
  return kPassOver;
}

BOOL CExtractRun::AdmitData(const CString&) { return TRUE; }

void CExtractRun::EntryWritten(const CString&) {}

void CExtractRun::WalkEnded(BOOL) {}

CString CExtractRun::TargetOf(const CString& strName, BOOL bFlat) {
  return bFlat ? GetFileName(strName) : WithoutDotSlash(strName);
}

CString CExtractRun::FolderNameOf(const CString& strArchiveName) {
  return FolderNameFromArchive(Options(), strArchiveName);
}

void CExtractRun::CloseArchive() { m_input.Close(); }

EntryQuestion CExtractRun::AskExisting(const CString& strFolder, CString& strName, CString& strPath, BOOL bSelected) {
  return AskSameNameInside(m_strOutputFolder, strFolder, strName, strPath, m_pOverwriteAll, m_pSkipAll,
                           bSelected ? NULL : m_pCancelAll, m_pProgress);
}

BOOL CExtractRun::IsArchiveOpen() { return m_input.IsOpen(); }

std::unique_ptr<CExtractRun::KeptEntry> CExtractRun::KeepEntry() { return nullptr; }

void CExtractRun::RestoreEntry(const KeptEntry*) {}

BOOL CExtractRun::ChooseSelectedFolders(short nOpenMode, const CString* pEntryNames, int nEntryCount, BOOL bFlat,
                                      const CString& strFolderName, const CString& strWorkFolder) {
  const PrescanResult prescan =
      PrescanSelectedEntries(Options(), pEntryNames, nEntryCount, bFlat, m_format.lpszSeparators);
  return ChooseSelectedDestination(*m_pRequest, nOpenMode, prescan, strFolderName, strWorkFolder, m_strOutputFolder,
                                 m_strBase, m_strResultFolder);
}

// ---------------------------------------------------------------------------
// The runs.

void CExtractRun::BeginRun(const ExtractRequest& request, CRunContext& context, const CString& strArchiveName,
                           BOOL bSelectedRun) {
  m_pRequest = &request;
  m_pContext = &context;
  m_bSelectedRun = bSelectedRun;
  m_strArchiveName = strArchiveName;
  m_nEntriesMade = m_nFilesMade = 0;
  m_bLinksAhead = TRUE;
  // The answers "for all" hold over the archives of a whole-archive command and the
  // entries of a selected-entry run into the output folder; a run that opens what it
  // wrote asks each time, and only a whole-archive run is cancelled for all.
  const BOOL bShared = !bSelectedRun || request.nOpenMode == kOpenIntoFolder;
  m_pOverwriteAll = bShared ? &context.OverwriteAll : NULL;
  m_pSkipAll = bShared ? &context.SkipAll : NULL;
  m_pCancelAll = bSelectedRun ? NULL : &context.CancelAll;
}

void CExtractRun::UseRequest(const ExtractRequest& request, CRunContext& context) {
  m_pRequest = &request;
  m_pContext = &context;
}

CredentialCache& CExtractRun::Credentials() {
  CredentialCache* pCache = m_pRequest ? m_pRequest->passwords.pCache : NULL;
  return pCache ? *pCache : m_ownCredentials;
}

BOOL CExtractRun::GivePassword(CString& strCache, LPCTSTR lpszArchive, CString& strPassword, LPCTSTR lpszEntry) {
  if (!strCache.IsEmpty()) {
    strPassword = strCache;
    return TRUE;
  }
  if (m_bPasswordRefused) return FALSE;
  CProgressHold hold(m_pProgress);
  CPasswordDlg* pDlg = new CPasswordDlg(NULL);
  // The entry goes on a line of its own below the archive it lies in.
  pDlg->m_strPrompt = UiText(kPasswordPrompt) + GetFileName(lpszArchive);
  if (lpszEntry && *lpszEntry) pDlg->m_strPrompt += CString("\r\n") + kEntryIndent + lpszEntry;
  const INT_PTR nAnswer = pDlg->DoModal();
  const CString strGiven = pDlg->m_strPassword;
  delete pDlg;
  m_bPasswordAsked = TRUE;
  if (nAnswer != IDOK) {
    m_bPasswordRefused = TRUE;
    return FALSE;
  }
  if (m_pProgress) m_pProgress->BringToFront();
  strCache = strGiven;
  strPassword = strGiven;
  return TRUE;
}

BOOL CExtractRun::MayTryAgain(CString& strCache, int& nWrong) {
  const BOOL bAsked = m_bPasswordAsked;
  m_bPasswordAsked = FALSE;
  strCache = "";
  if (!bAsked) return TRUE;
  CProgressHold hold(m_pProgress);
  if (++nWrong >= kPasswordTries) {
    AfxMessageBox(UiText(kGivingUp), MB_OK);
    return FALSE;
  }
  TellWrongBeforeAskingAgain(UiText(kWrongPassword));
  return TRUE;
}

void CExtractRun::AppendErrorLog(const CString& strText) {
  if (m_pHeld)
    m_pHeld->push_back(strText);
  else if (m_pContext)
    m_pContext->log.Add(strText);
}

BOOL CExtractRun::OpenWithLimit(const CString& strPath, ULONGLONG nLimit, LPCTSTR lpszLimitMessage) {
  if (!m_input.Open(strPath)) {
    AfxMessageBox(UiText(kReaderOpenFailed), MB_OK);
    return FALSE;
  }
  if (m_input.GetLength() >= nLimit) {
    AfxMessageBox(lpszLimitMessage, MB_OK);
    m_input.Close();
    return FALSE;
  }
  return TRUE;
}

void CExtractRun::AddToPrescan(CPrescanWalk& walk) {
  const CString strName = TargetOf(m_entry.strName, FALSE);
  if (m_entry.bListed && !strName.IsEmpty()) walk.AddEntry(strName, strName.FindOneOf(m_format.lpszSeparators));
}

BOOL CExtractRun::MayStartEarly(const CPrescanWalk& start) {
  if (!Options().bAutoFolder || !start.CouldBeOneItem(Options())) return TRUE;
  const PrescanResult guess = start.Finish(Options());
  if (!guess.bSingleTopFolder) return FALSE;
  // Folders the run makes hold nothing else, so moving them changes nothing of what
  // was there before: the same-name questions were those the other place asks.
  const CString& strOut = m_pRequest->strOutputFolder;
  const CString strName = FolderNameOf(m_strArchiveName);
  // Without a name of its own there is no folder to move into: the whole pre-scan decides.
  if (!IsPlainFileName(strName)) return FALSE;
  return ::GetFileAttributes(strOut + guess.strTopFolder) == INVALID_FILE_ATTRIBUTES &&
         (strName == guess.strTopFolder || ::GetFileAttributes(strOut + strName) == INVALID_FILE_ATTRIBUTES);
}

BOOL CExtractRun::IsBelow(const CString& strEntry, const CString& strFolder) const {
  const int nLength = strFolder.GetLength();
  return strEntry.GetLength() > nLength && strEntry.Left(nLength) == strFolder &&
         strchr(m_format.lpszSeparators, strEntry[nLength]) != NULL;
}

BOOL CExtractRun::MoveIntoAutoFolder(const CString& strFolderName, const CString& strTop) {
  const CString strWritten = m_strOutputFolder + strTop;
  const CString strAuto = m_strOutputFolder + strFolderName;
  m_strBase = strAuto + "\\";
  m_strResultFolder = m_strBase;
  m_folders.Clear();
  if (::GetFileAttributes(strWritten) == INVALID_FILE_ATTRIBUTES) return TRUE;
  CString strFrom = strWritten;
  if (strFolderName == strTop) {
    // The automatic folder takes the top folder's own name: that one moves aside first.
    for (int n = 1; strFrom == strWritten; ++n) {
      CString strAside;
      strAside.Format("%s.%d", (LPCTSTR)strWritten, n);
      if (::MoveFile(strWritten, strAside)) strFrom = strAside;
      else if (n == 100) return FALSE;
    }
  }
  return ::CreateDirectory(strAuto, NULL) && ::MoveFile(strFrom, m_strBase + strTop);
}

ULONGLONG CExtractRun::SumSelectedSizes(const CString* pEntryNames, int nEntryCount) {
  ULONGLONG nSum = 0;
  int i = 0;
  while (i < nEntryCount && NextEntry()) {
    if (m_entry.strName == pEntryNames[i]) {
      nSum += m_entry.nCounted;
      ++i;
    }
    SkipData(FALSE);
  }
  RestartWalk();
  return nSum;
}

BOOL CExtractRun::TakeFolder(const CString& strSource, const CString& strTarget) {
  const CString strPath = m_strBase + EntryPathOnDisk(strTarget);
  if (strTarget.IsEmpty() || !IsSafeEntryPath(strTarget) || !FitsSystemLimits(strPath + "\\") ||
      m_folders.Prepare(m_strOutputFolder, strPath) != CCheckedFolders::kReady || !::MoveFileEx(strSource, strPath, 0))
    return FALSE;
  m_folders.Adopt(strPath + "\\");
  return TRUE;
}

void CExtractRun::SetFolderTimes() {
  m_folderTimes.ForEach([this](const char* pRecord) {
    const ULONGLONG nTime = std::strtoull(std::string(pRecord, 16).c_str(), NULL, 16);
    FILETIME ftTime;
    ftTime.dwLowDateTime = static_cast<DWORD>(nTime);
    ftTime.dwHighDateTime = static_cast<DWORD>(nTime >> 32);
    SetFolderTime(m_strBase + (pRecord + 16), ftTime);
    return true;
  });
  m_folderTimes.Clear();
}

void CExtractRun::ForgetMadeFolders() {
  // A run that made something removes no folder at its end, so it need not keep
  // them; one whose files may yet be taken back (a failing outside program) does.
  if (!m_format.bTakesFiles) m_folders.ForgetMade();
}

void CExtractRun::SetFolderTime(const CString& strPath, const FILETIME& ftTime) {
  // A folder the run made holds no link of anyone's; others are looked at level by level.
  if (!m_folders.IsKnownMade(strPath) && PathCrossesLink(m_strOutputFolder, strPath)) return;
  HANDLE hFolder = ::CreateFile(strPath, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (hFolder == INVALID_HANDLE_VALUE) return;  // a time not set loses nothing the folder holds
  ::SetFileTime(hFolder, &ftTime, NULL, &ftTime);
  ::CloseHandle(hFolder);
}

// ---------------------------------------------------------------------------
// Entries that wait for the destination.

BOOL CExtractRun::StageEntry(int nNumber) {
  StagedEntry staged;
  staged.nNumber = nNumber;
  staged.entry = m_entry;
  staged.pKept = KeepEntry();
  BOOL bGoesOn = TRUE;
  if (m_entry.nKind != ReaderEntry::kFile) {
    SkipData(TRUE);
  } else if ((staged.strFile = NewStagedFile()).IsEmpty() || !m_output.OpenNew(staged.strFile)) {
    // Where no staging file can be made, the entry's own file cannot be either.
    staged.strFile = "";
    staged.nResult = kDataWriteFailed;
    SkipData(TRUE);
  } else {
    const CString strName = GetFileName(TargetOf(m_entry.strName, FALSE));
    m_fileText.Show(m_pProgress, strName, nNumber, m_entry.strLevel);
    m_pHeld = &staged.held;
    staged.nResult = ReadData(strName);
    m_pHeld = NULL;
    const BOOL bWhole = staged.nResult == kDataWritten || staged.nResult == kDataCheckFailed;
    if (!bWhole) {
      m_output.Discard();
    } else if (!m_output.Close(m_entry.bHasTime ? &m_entry.ftTime : NULL)) {
      staged.nResult = kDataWriteFailed;
    }
    if (staged.nResult != kDataWritten && staged.nResult != kDataCheckFailed) staged.strFile = "";
    bGoesOn = staged.nResult != kDataStopped;
  }
  m_staged.push_back(std::move(staged));
  return bGoesOn;
}

CString CExtractRun::NewStagedFile() {
  // A folder the run makes new, beside where the entries go, so that they get there
  // by a rename; the files in it are named by number, never by the archive.
  for (int n = 1; m_strStaging.IsEmpty() && n <= 100; ++n) {
    CString strFolder;
    strFolder.Format("%s.bf_staging_%lu_%d", (LPCTSTR)m_strOutputFolder,
                     static_cast<unsigned long>(::GetCurrentProcessId()), n);
    if (::CreateDirectory(strFolder, NULL)) m_strStaging = strFolder + "\\";
  }
  if (m_strStaging.IsEmpty()) return "";
  CString strFile;
  strFile.Format("%s%d", (LPCTSTR)m_strStaging, ++m_nStagedFiles);
  return strFile;
}

BOOL CExtractRun::PlaceStaged(const PrescanResult& whole, const CString& strFolderName) {
  // The walk's own entry waits while the staged ones are written.
  const ReaderEntry live = m_entry;
  const std::unique_ptr<KeptEntry> pLive = KeepEntry();
  BOOL bGoesOn = ChooseDestination(m_strOutputFolder, Options().bAutoFolder, whole, strFolderName, m_strBase,
                                   m_strResultFolder);
  if (!bGoesOn) AppendErrorLog(UiText(kLogUnsafePath) + m_strArchiveName + "\r\n");
  for (size_t i = 0; bGoesOn && i < m_staged.size(); ++i) {
    StagedEntry& staged = m_staged[i];
    m_entry = staged.entry;
    RestoreEntry(staged.pKept.get());
    m_pPlacing = &staged;
    if (ExtractEntry(staged.nNumber, TargetOf(m_entry.strName, FALSE), TRUE, FALSE) == kRunEnds) {
      m_strResultFolder = "";
      bGoesOn = FALSE;
    }
    m_pPlacing = NULL;
  }
  DropStaged();
  m_entry = live;
  RestoreEntry(pLive.get());
  return bGoesOn;
}

void CExtractRun::DropStaged() {
  for (const StagedEntry& staged : m_staged)
    if (!staged.strFile.IsEmpty()) ::DeleteFile(staged.strFile);  // not taken: skipped or refused
  m_staged.clear();
  if (!m_strStaging.IsEmpty()) ::RemoveDirectory(m_strStaging.Left(m_strStaging.GetLength() - 1));
  m_strStaging = "";
}

CExtractRun::DataResult CExtractRun::ReadOrTake(const CString& strName) {
  if (!m_pPlacing) return ReadData(strName);
  StagedEntry& staged = *m_pPlacing;
  const DataResult result = staged.nResult;
  const BOOL bWhole = result == kDataWritten || result == kDataCheckFailed;
  // Damaged data never takes the place of a file that stood there (WriteEntry says so).
  const BOOL bKept = result == kDataCheckFailed && m_output.Replaces();
  const BOOL bTaken = bWhole && !bKept && m_output.TakeFile(staged.strFile, FALSE);
  // A name already taken is asked about, and the entry placed again.
  if (bWhole && !bTaken && m_output.NameTaken()) return kDataWriteFailed;
  for (const CString& strLine : staged.held) AppendErrorLog(strLine);
  if (!bWhole || bKept) return result;
  if (bTaken) staged.strFile = "";
  return bTaken ? result : kDataWriteFailed;
}

void CExtractRun::PassOver(BOOL bCountDown) {
  // A staged entry's data was passed over when it was staged.
  if (!m_pPlacing) SkipData(bCountDown);
}

void CExtractRun::EndRun() {
  DropStaged();
  m_folderTimes.Clear();
  // A run that made nothing (a cancelled password, an archive that fails at its first
  // entry), or was stopped before it wrote a file, leaves no empty folders of its own
  // behind (the automatic folder among them); what was there before stays.
  if (m_nEntriesMade == 0 || (m_nFilesMade == 0 && IsStopped())) m_folders.RemoveEmptyMade();
  m_folders.ForgetMade();
  m_written.Clear();
  m_folders.Clear();
  EndReaderProgress(m_pProgress);
  m_output.Discard();
  CloseArchive();
}

void CExtractRun::ExtractAll(const ExtractRequest& request, CRunContext& context) {
  const int nCount = request.sources.GetCount();
  const int nIndex = request.sources.nIndex;
  if (nIndex < 0 || nIndex >= nCount) return;
  const CString strArchiveName = request.sources.names[nIndex];
  BeginRun(request, context, strArchiveName, FALSE);
  const BOOL bAutoFolder = request.options.bAutoFolder;
  const CString strFolderName = FolderNameOf(strArchiveName);
  if (!OpenArchive(ArchivePathOf(request, strArchiveName))) return;
  const PrescanResult prescan = Prescan();
  if (prescan.bRefused || !IsArchiveOpen()) {
    EndRun();
    return;
  }
  m_strOutputFolder = request.strOutputFolder;
  // A start that leaves the automatic folder open settles the destination later.
  if (!prescan.bDeferred && !ChooseDestination(m_strOutputFolder, bAutoFolder, prescan, strFolderName, m_strBase,
                                               m_strResultFolder)) {
    AppendErrorLog(UiText(kLogUnsafePath) + strArchiveName + "\r\n");
    EndRun();
    return;
  }
  // Entries found as the walk goes have no total before its end: the index alone.
  const int nShownCount = prescan.bPartial ? CJobProgress::kCountUnknown : prescan.nEntries;
  m_pProgress =
      StartReaderProgress(context, &m_nRemaining, m_nTotal, "", nShownCount,
                          ExtractAllCaption(UiText(m_format.nAllCaption), nIndex, nCount, strArchiveName, m_format.bDecodes),
                          m_format.bDecodes);

  m_bWholeWalk = TRUE;
  BOOL bEnded = FALSE;
  // A pre-scan of the archive's start alone is finished by this walk: the count
  // grows as entries come, and a guessed top folder moves into the automatic folder
  // before the first entry beside it is written. Where no guess holds, the entries
  // wait in the staging folder until the first that decides, or the archive's end,
  // and the archive is decoded once all the same.
  CPrescanWalk seen;
  const BOOL bGuessed = prescan.bPartial && !prescan.bDeferred && bAutoFolder && prescan.bOneItem;
  BOOL bDeferring = prescan.bPartial && prescan.bDeferred;
  BOOL bMoved = FALSE;
  for (int n = 1; !bEnded && NextEntry();) {
    if (prescan.bPartial) {
      AddToPrescan(seen);
      if (bGuessed && !bMoved && !seen.CouldBeOneItem(request.options)) {
        bMoved = TRUE;
        if (!MoveIntoAutoFolder(strFolderName, prescan.strTopFolder)) {
          AfxMessageBox(UiText(kReaderFolderFailed), MB_OK);
          m_strResultFolder = "";
          bEnded = TRUE;
          break;
        }
      }
    }
    if (bDeferring && seen.CouldBeOneItem(request.options)) {
      if (!StageEntry(n)) {
        m_strResultFolder = "";
        bEnded = TRUE;
      }
      if (m_entry.bListed) ++n;
      continue;
    }
    if (bDeferring) {
      bDeferring = FALSE;
      if (!PlaceStaged(seen.Finish(request.options), strFolderName)) {
        bEnded = TRUE;
        break;
      }
    }
    if (ExtractEntry(n, TargetOf(m_entry.strName, FALSE), TRUE, FALSE) == kRunEnds) {
      m_strResultFolder = "";
      bEnded = TRUE;
    }
    if (m_entry.bListed) ++n;
  }
  if (!bEnded && bDeferring && !PlaceStaged(seen.Finish(request.options), strFolderName)) bEnded = TRUE;
  m_bWholeWalk = FALSE;
  if (!bEnded && prescan.bPartial) {
    CString strBase;
    ChooseDestination(m_strOutputFolder, bAutoFolder, seen.Finish(request.options), strFolderName,
                      strBase, m_strResultFolder);
  }
  if (!bEnded) WalkEnded(TRUE);
  SetFolderTimes();
  EndRun();
}

int CExtractRun::ExtractSelected(const ExtractRequest& request, CRunContext& context) {
  const CString* pEntryNames = request.sources.names.GetData();
  const int nEntryCount = request.sources.GetCount();
  const CString strArchiveName = request.strArchivePath;
  const short nOpenMode = request.nOpenMode;
  BeginRun(request, context, strArchiveName, TRUE);
  m_pSelected = pEntryNames;
  m_nSelected = nEntryCount;
  const CString strWorkFolder = request.strWorkFolder;
  if (!PrepareWorkFolder(nOpenMode, strWorkFolder)) {
    m_strResultFolder = "";
    return 0;
  }
  const BOOL bFlat =
      nOpenMode == kOpenIntoFolder && request.options.bDropFolders && !m_format.bKeepsFolders;
  const CString strFolderName = FolderNameOf(strArchiveName);
  if (!OpenArchive(ArchivePathOf(request, strArchiveName))) return 0;
  m_nTotal = SumSelectedSizes(pEntryNames, nEntryCount);
  if (!IsArchiveOpen()) {
    EndRun();
    return 0;
  }
  const CString strCaption =
      ExtractSelectedCaption(nOpenMode, UiText(m_format.nSelectedCaption), UiText(m_format.nOpenCaption),
                             m_format.bNumbersSelectedRun ? "(1/1) " + strArchiveName : strArchiveName,
                             m_format.bDecodes);
  const CString strFirst = nEntryCount > 0 ? TargetOf(pEntryNames[0], TRUE) : CString();
  if (!ChooseSelectedFolders(nOpenMode, pEntryNames, nEntryCount, bFlat, strFolderName, strWorkFolder)) {
    AppendErrorLog(UiText(kLogUnsafePath) + strArchiveName + "\r\n");
    EndRun();
    return 0;
  }
  m_pProgress =
      StartReaderProgress(context, &m_nRemaining, m_nTotal, strFirst, nEntryCount, strCaption, m_format.bDecodes);

  // Only what was written is opened afterwards.
  CStringArray written;
  BOOL bEnded = FALSE;
  int i = 0;
  while (!bEnded && (i < nEntryCount || m_format.bSelectedFoldersWhole) && NextEntry()) {
    const BOOL bSelected = m_entry.bListed && i < nEntryCount && m_entry.strName == pEntryNames[i];
    const BOOL bInside = !bSelected && m_format.bSelectedFoldersWhole && m_entry.bListed && i > 0 &&
                         IsBelow(m_entry.strName, pEntryNames[i - 1]);
    if (!bSelected && !bInside) {
      SkipData(FALSE);
      continue;
    }
    const CString strTarget = TargetOf(m_entry.strName, bFlat);
    const EntryEnd end = ExtractEntry(bSelected ? i + 1 : i, strTarget, nOpenMode == kOpenIntoFolder, TRUE);
    if (bSelected) ++i;
    if (end == kRunEnds) {
      m_strResultFolder = "";
      bEnded = TRUE;
    } else if (bSelected && end == kEntryDone &&
               (!m_format.bOpensFilesAlone || m_entry.nKind == ReaderEntry::kFile ||
                m_entry.nKind == ReaderEntry::kHardLink)) {
      written.Add(strTarget);
    }
  }
  if (!bEnded && i < nEntryCount) WalkEnded(FALSE);
  // A selected entry the walk never met is gone from the archive (it changed since it
  // was listed, or its walk broke off): it was not written either.
  if (!bEnded && !context.IsStopRequested()) LogSelectedNotMet(context.log, pEntryNames + i, nEntryCount - i);
  SetFolderTimes();
  EndRun();
  m_pSelected = NULL;
  m_nSelected = 0;
  if (bEnded || context.IsStopRequested()) return 0;
  OpenWrittenEntries(request, nOpenMode, m_strResultFolder, strWorkFolder, written);
  return 0;
}

void CExtractRun::WalkListed(const std::function<void()>& list) {
  while (NextEntry()) {
    if (m_entry.bListed) list();
    SkipData(FALSE);
    if (m_pLister && m_input.IsOpen()) m_pLister->Step(m_input.Tell(), m_input.GetLength());
  }
  CloseArchive();
}

BOOL CExtractRun::StartListing(CArchiveLister& lister, const std::function<BOOL(LPCTSTR)>& listArchive,
                               LPCTSTR lpszFailed) {
  if (!lister.IsReady()) return FALSE;
  lister.Begin();
  m_pLister = &lister;
  const BOOL bListed = listArchive(lister.ArchivePath());
  m_pLister = NULL;
  if (!bListed && lpszFailed) AfxMessageBox(lpszFailed, MB_OK);
  return bListed;
}

// ---------------------------------------------------------------------------
// One entry.

CExtractRun::EntryEnd CExtractRun::ExtractEntry(int nNumber, const CString& strTarget, BOOL bAsk, BOOL bSelected) {
  switch (AdmitEntry(strTarget)) {
    case kAdmit:
      break;
    case kPassOver:
      PassOver(TRUE);
      return kEntrySkipped;
    case kNothingToWrite:
      PassOver(TRUE);
      return kEntryDone;
  }
  if (bfwin::HasControlCharacter(static_cast<LPCTSTR>(strTarget))) {
    AppendErrorLog(UiText(kLogControlName) + ControlsEscaped(m_entry.strName) + "\r\n");
    PassOver(TRUE);
    return kEntrySkipped;
  }
  CString strPath = m_strBase + EntryPathOnDisk(strTarget);
  // A folder entry is a folder even when its name does not end in a separator.
  if (m_entry.nKind == ReaderEntry::kFolder && strPath.Right(1) != "\\") strPath += "\\";
  if (!FitsSystemLimits(strPath)) {
    AppendErrorLog(UiText(kLogNameTooLong) + m_entry.strName + "\r\n");
    PassOver(TRUE);
    return kEntrySkipped;
  }
  const CCheckedFolders::Result folders = !strTarget.IsEmpty() && !IsSafeEntryPath(strTarget)
                                              ? CCheckedFolders::kCrossesLink
                                              : m_folders.Prepare(m_strOutputFolder, strPath);
  if (folders == CCheckedFolders::kCrossesLink) {
    ++m_nUnsafe;
    AppendErrorLog(UiText(kLogUnsafePath) + m_entry.strName + "\r\n");
    PassOver(TRUE);
    return kEntrySkipped;
  }
  if (folders == CCheckedFolders::kFolderFailed) {
    AfxMessageBox(UiText(kReaderFolderFailed), MB_OK);
    return kRunEnds;
  }
  CString strFolder, strName;
  if (SplitPath(strPath, strFolder, strName, 1) != 0 || strName.IsEmpty()) {
    // The folders made stay known until a file is written: a run stopped before that
    // takes them away again.
    if (m_entry.nKind == ReaderEntry::kFolder && !strTarget.IsEmpty()) ++m_nEntriesMade;
    if (m_entry.nKind == ReaderEntry::kFolder && m_entry.bHasTime && !strTarget.IsEmpty()) {
      char szTime[17];
      std::snprintf(szTime, sizeof szTime, "%08lX%08lX", static_cast<unsigned long>(m_entry.ftTime.dwHighDateTime),
                    static_cast<unsigned long>(m_entry.ftTime.dwLowDateTime));
      m_folderTimes.Add(szTime + std::string(strPath.Mid(m_strBase.GetLength())));
    }
    PassOver(TRUE);
    return kEntryDone;
  }
  if (!AdmitData(strName)) {
    PassOver(TRUE);
    return kEntrySkipped;
  }
  m_fileText.Show(m_pProgress, strName, nNumber, m_entry.strLevel);
  EntryEnd end = kEntryDone;
  if (m_entry.nKind == ReaderEntry::kHardLink) {
    if (bAsk && !AskAbout(strFolder, strName, strPath, bSelected, end)) return end;
    end = CopyLinkTarget(strName, strPath);
  } else {
    end = WriteEntry(strFolder, strName, strPath, bSelected, bAsk);
  }
  NoteWritten(strPath, end == kEntryDone);
  if (end == kEntryDone) {
    EntryWritten(strPath);
    ++m_nEntriesMade;
    ++m_nFilesMade;
    ForgetMadeFolders();
  }
  return end;
}

void CExtractRun::NoteWritten(const CString& strPath, BOOL bWritten) {
  // Only formats whose entries name one another need it; a table of every name
  // would cost a ZIP of a million entries some 100 MB.
  if (!m_format.bLinksToEntries || !m_bLinksAhead) return;
  const std::string strKey(EntryPathOnDisk(WithoutDotSlash(m_entry.strName)));
  if (!bWritten || strPath.Left(m_strBase.GetLength()) != m_strBase) {
    m_written.Erase(strKey);
    return;
  }
  m_written.Set(strKey, static_cast<LPCTSTR>(strPath.Mid(m_strBase.GetLength())));
}

BOOL CExtractRun::AskAbout(const CString& strFolder, CString& strName, CString& strPath, BOOL bSelected,
                           EntryEnd& end) {
  end = kEntrySkipped;
  switch (AskExisting(strFolder, strName, strPath, bSelected)) {
    case kEntryWrite:
      return TRUE;
    case kEntryUnsafe:
      ++m_nUnsafe;
      AppendErrorLog(UiText(kLogUnsafePath) + m_entry.strName + "\r\n");
      PassOver(TRUE);
      return FALSE;
    case kEntrySkip:
      AppendErrorLog(UiText(kLogSameNameSkipped) + m_entry.strName + "\r\n");
      PassOver(TRUE);
      return FALSE;
    case kEntryCancel:
      AppendErrorLog(UiText(kLogSameNameCancelled) + m_entry.strName + "\r\n");
      end = kRunEnds;
      return FALSE;
  }
  return FALSE;
}

CExtractRun::EntryEnd CExtractRun::WriteEntry(const CString& strFolder, CString& strName, CString& strPath,
                                              BOOL bSelected, BOOL bAsk) {
  // The file is made, or a file made elsewhere moved in, only where nothing has its
  // name; the same-name question comes where something has, and then replaces it.
  const BOOL bTakes = m_pPlacing || m_format.bTakesFiles;
  BOOL bReplace = !bAsk;
  DataResult result = kDataWritten;
  for (;;) {
    BOOL bReady = TRUE;
    if (bTakes)
      m_output.OpenForTake(strPath, bReplace);
    else
      bReady = bReplace ? m_output.Open(strPath, m_format.bReplacesReadOnly) : m_output.OpenNew(strPath);
    if (bReady) result = ReadOrTake(strName);
    if (!bReplace && m_output.NameTaken()) {
      EntryEnd end;
      if (!AskAbout(strFolder, strName, strPath, bSelected, end)) return end;
      bReplace = TRUE;
      continue;
    }
    if (bReady) break;
    AppendErrorLog(UiText(kLogWriteFailed) + (m_format.bLogStoredNames ? m_entry.strName : strName) + "\r\n");
    PassOver(TRUE);
    return kEntrySkipped;
  }
  const CString strLogged = m_format.bLogStoredNames ? m_entry.strName : strName;
  // A file that stood at the name stays where the new one came out damaged: the
  // answer to replace it was given for the archive's file, not for a broken one.
  if (result == kDataCheckFailed && m_output.Replaces()) {
    m_output.Discard();
    AppendErrorLog((bSelected ? UiText(kCrcLineSelected) : UiText(kLogCrcError)) + strLogged + "\r\n");
    return kEntrySkipped;
  }
  if ((result == kDataWritten || result == kDataCheckFailed) &&
      !m_output.Close(m_entry.bHasTime ? &m_entry.ftTime : NULL))
    result = kDataWriteFailed;
  switch (result) {
    case kDataWritten:
      return kEntryDone;
    case kDataCheckFailed:
      AppendErrorLog((bSelected ? UiText(kCrcLineSelected) : UiText(kLogCrcError)) + strLogged + "\r\n");
      return kEntryDone;
    case kDataDamaged:
      m_output.Discard();
      AppendErrorLog(UiText(kLogDamaged) + strLogged + "\r\n");
      return kEntrySkipped;
    case kDataDropped:
      m_output.Discard();
      return kEntrySkipped;
    case kDataWriteFailed:
      m_output.Discard();
      AppendErrorLog(UiText(kLogWriteFailed) + strLogged + "\r\n");
      AfxMessageBox(UiText(kReaderWriteFailed), MB_OK);
      return kRunEnds;
    case kDataStopped:
      break;
  }
  m_output.Discard();
  return kRunEnds;
}

CExtractRun::EntryEnd CExtractRun::CopyLinkTarget(const CString& strName, const CString& strPath) {
  // A hard link names a file stored earlier in the archive: the copy that this run
  // wrote of it, when there is one, stands in for the link. One that was refused,
  // left out of a selected-entry run or damaged leaves the link unmade.
  const CString strLink = WithoutDotSlash(m_entry.strLink);
  std::string strPlace;
  const CString strTarget =
      m_written.Find(std::string(EntryPathOnDisk(strLink)), &strPlace) ? m_strBase + strPlace.c_str() : CString();
  const DWORD nAttributes = strTarget.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(strTarget);
  EntryEnd end = kEntryDone;
  if (!IsSafeEntryPath(strLink) || nAttributes == INVALID_FILE_ATTRIBUTES ||
      (nAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      PathCrossesLink(m_strOutputFolder, strTarget) || strTarget == strPath) {
    AppendErrorLog(UiText(kLogLinkNotMade) + m_entry.strName + "\r\n");
    end = kEntrySkipped;
  } else if (!PlaceCopy(strTarget, strPath, TRUE, FALSE)) {
    const DWORD nError = ::GetLastError();
    AppendErrorLog(UiText(kLogWriteFailed) + strName + "\r\n");
    end = kEntrySkipped;
    // A full disk ends the run as a file that could not be written does: every copy
    // after it would fail the same way, and an archive of many copies of one large
    // file would log each for minutes.
    if (nError == ERROR_DISK_FULL || nError == ERROR_HANDLE_DISK_FULL) {
      AfxMessageBox(UiText(kReaderWriteFailed), MB_OK);
      end = kRunEnds;
    }
  }
  // What the format keeps of the link (a size, a target) is passed over either way.
  PassOver(TRUE);
  return end;
}
