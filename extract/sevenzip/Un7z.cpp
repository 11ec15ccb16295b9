#include "Un7z.h"

#include <afxwin.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "../ArchiveLister.h"
#include "ExternalArchiver.h"
#include "Files.h"
#include "PathNames.h"
#include "win/controlchars.h"
#include "win/paths.h"
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kListFailed = IDS_7Z_LIST_FAILED;
// The readers' line for what no password opened.
const UINT kLogPasswordCancelled = IDS_ZIP_LOG_PASSWORD_CANCELLED;

// No progress window: the program reads the archive alone. The log names the entry as
// listed; a chosen folder takes what lies in it, as the program extracts it; each file
// is moved in from the work folder, none written.
const ReaderFormat kFormat = {0, 0, 0, "\\", TRUE, FALSE, TRUE, FALSE, FALSE, TRUE, TRUE};

const short kOpenIntoFolder = 2;

// An entry whose name the system cannot write.
const UINT kLogBadName = IDS_READER_LOG_BAD_NAME;

// The program's own form of an entry name: '/' between levels.
CString ProgramEntryName(const CString& strEntry) {
  CString str = strEntry;
  str.Replace('\\', '/');
  return str;
}

// Whether the program reads the name as a pattern that could take other entries along.
BOOL IsPattern(const CString& strName) { return strName.FindOneOf("*?") >= 0; }

CString WithoutBackslash(const CString& strFolder) {
  return strFolder.Right(1) == "\\" ? strFolder.Left(strFolder.GetLength() - 1) : strFolder;
}

// Looked for byte by byte, the quick way over a long listing: no byte of a character
// of more than one (in UTF-8 or CP932) is a line break's.
BOOL HasLineBreak(const CString& strName) {
  const std::string_view name(static_cast<LPCTSTR>(strName), strName.GetLength());
  return name.find_first_of("\r\n") != std::string_view::npos;
}

std::string StdString(const CString& str) { return std::string(static_cast<LPCTSTR>(str), str.GetLength()); }

// The folder of the archive's top level that an entry's name (without a leading "./")
// lies in or names; "" for a file of the top level.
CString TopFolderName(const CString& strTarget, BOOL bFolder) {
  const int nSeparator = strTarget.Find('\\');
  return nSeparator >= 0 ? strTarget.Left(nSeparator) : bFolder ? strTarget : CString();
}

// What the program's line names a listed entry by; a folder's ends with its separator.
std::string KeyOf(const SevenZipListing::Entry& entry) {
  const CString strProgram = ProgramEntryName(entry.strName) + (entry.bFolder ? "/" : "");
  return std::string(static_cast<LPCTSTR>(strProgram), strProgram.GetLength());
}

// The program prints a time in its local time with the offset its zone has now,
// whatever the time's own date (as Windows does): taking that offset off again gives
// the stored time exactly, where the offset of the date would be an hour off across
// a change of summer time.
FILETIME ProgramTimeToFileTime(const FILETIME& ftLocal) {
  FILETIME ftNow, ftLocalNow;
  ::GetSystemTimeAsFileTime(&ftNow);
  if (!::FileTimeToLocalFileTime(&ftNow, &ftLocalNow)) return ftLocal;
  const auto value = [](const FILETIME& ft) { return static_cast<LONGLONG>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime; };
  const ULONGLONG nTime = static_cast<ULONGLONG>(value(ftLocal) - (value(ftLocalNow) - value(ftNow)));
  FILETIME ftTime;
  ftTime.dwLowDateTime = static_cast<DWORD>(nTime);
  ftTime.dwHighDateTime = static_cast<DWORD>(nTime >> 32);
  return ftTime;
}

}  // namespace

// The program names each entry on a line of its own ("- name") as it begins it, after
// it has closed the one before: an entry whose line another follows is finished.
struct CUn7z::ProgramRun {
  std::mutex lock;
  std::condition_variable changed;
  std::unordered_map<std::string, size_t> lineOf;  // the number of an entry's line
  size_t nLines = 0;
  BOOL bEnded = FALSE;
  int nExit = -1;
  std::string strPartial;  // the reading thread's unfinished line
  bool bFollowing = true;
  std::thread thread;

  void Seen(const char* p, size_t n) {
    std::lock_guard<std::mutex> hold(lock);
    if (!bFollowing) return;
    strPartial.append(p, n);
    size_t nStart = 0;
    for (size_t nEnd; (nEnd = strPartial.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1) {
      size_t nLength = nEnd - nStart;
      if (nLength > 0 && strPartial[nStart + nLength - 1] == '\r') --nLength;
      if (nLength > 2 && strPartial.compare(nStart, 2, "- ") == 0) lineOf[strPartial.substr(nStart + 2, nLength - 2)] = nLines++;
    }
    strPartial.erase(0, nStart);
    changed.notify_all();
  }

  // Once the walk waits for the program's end alone, the lines are of no more use.
  void StopFollowing() {
    std::lock_guard<std::mutex> hold(lock);
    bFollowing = false;
    lineOf = std::unordered_map<std::string, size_t>();
    strPartial = std::string();
  }
};

// The removals wait on the disk (where the file system discards the blocks freed):
// on a thread of their own, while the program still extracts, they cost the run
// nothing, where after the program's end they would add to it.
struct CUn7z::FolderRemoval {
  // Each folder (its Windows path) after the walk's step that empties it, the steps
  // in order and the deepest folders of a step first.
  std::vector<std::pair<size_t, std::string>> plan;
  size_t nFreed = 0;   // the plan's folders the walk has emptied
  size_t nQueued = 0;  // those handed to the thread
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::string> queue;
  bool bClosed = false;
  std::thread thread;

  // What was handed over goes before the removal ends.
  ~FolderRemoval() {
    {
      std::lock_guard<std::mutex> hold(lock);
      bClosed = true;
    }
    changed.notify_one();
    if (thread.joinable()) thread.join();
  }

  void Remove() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      changed.wait(hold, [this] { return bClosed || !queue.empty(); });
      if (queue.empty()) return;
      const std::string strFolder = std::move(queue.front());
      queue.pop_front();
      hold.unlock();
      // A folder still holding something stays, for the work folder's own removal.
      ::RemoveDirectory(strFolder.c_str());
      hold.lock();
    }
  }
};

CUn7z::CUn7z() : CExtractRun(kFormat) {}

CUn7z::~CUn7z() { EndRun(); }

void CUn7z::ListArguments(LPCTSTR lpszArchive, CStringArray& args) {
  args.RemoveAll();
  args.Add("l");
  // The technical form tells links and encrypted entries apart.
  args.Add("-slt");
  // Names come as UTF-8 whatever the locale the program finds.
  args.Add("-sccUTF-8");
  // Nothing after "--" is a switch, whatever its first character.
  args.Add("--");
  args.Add(CExternalArchiver::PathArgument(lpszArchive));
}

BOOL CUn7z::ExtractArguments(LPCTSTR lpszArchive, LPCTSTR lpszBase, BOOL bOverwrite, const CString* pEntryNames,
                             int nEntryCount, CStringArray& args, const CStringArray* pExcluded) {
  args.RemoveAll();
  args.Add("x");
  args.Add("-bd");
  args.Add("-sccUTF-8");
  // Nobody can answer the program's questions: the work folder's copies are
  // replaced, and elsewhere a file of the same name is kept and the new one renamed.
  args.Add(bOverwrite ? "-aoa" : "-aou");
  args.Add("-o" + CExternalArchiver::PathArgument(WithoutBackslash(lpszBase)));
  if (pExcluded && pExcluded->GetSize() > 0) {
    // Each name stands for itself, whatever '*' or '?' it holds.
    args.Add("-spd");
    for (int i = 0; i < pExcluded->GetSize(); ++i) args.Add("-x!" + ProgramEntryName(pExcluded->GetAt(i)));
  }
  args.Add("--");
  args.Add(CExternalArchiver::PathArgument(lpszArchive));
  BOOL bAllPassed = TRUE;
  for (int i = 0; i < nEntryCount; ++i) {
    if (IsPattern(pEntryNames[i])) {
      bAllPassed = FALSE;
      continue;
    }
    args.Add(ProgramEntryName(pEntryNames[i]));
  }
  return bAllPassed;
}

CString CUn7z::ShownArchiveName(LPCTSTR lpszPath) const {
  return m_strArchiveName.IsEmpty() ? CString(lpszPath) : m_strArchiveName;
}

int CUn7z::RunProgram(const CStringArray& args, const CString* pPassword, CString& strOutput) {
  // Without a password the program's question meets the end of its input and it gives up.
  return pPassword ? CExternalArchiver::RunForOutput(m_strProgram, args, NULL, *pPassword, strOutput)
                   : CExternalArchiver::RunForOutput(m_strProgram, args, NULL, strOutput);
}

BOOL CUn7z::ListArchive(const CString& str7zProgram, CErrorLog& log, LPCTSTR lpszPath, SevenZipListing& listing) {
  m_strProgram = CExternalArchiver::FindProgram(str7zProgram, CExternalArchiver::k7z);
  if (!CExternalArchiver::CheckProgram(m_strProgram)) return FALSE;
  CStringArray args;
  ListArguments(lpszPath, args);
  m_bHeadersLocked = FALSE;
  m_bPasswordRefused = FALSE;
  CString& strCache = Credentials().str7zPassword;
  CString strPassword = strCache;
  BOOL bGiven = !strPassword.IsEmpty();
  int nWrong = 0;
  m_bPasswordAsked = FALSE;
  for (;;) {
    CString strOutput;
    const int nExit = RunProgram(args, bGiven ? &strPassword : NULL, strOutput);
    if (nExit < 0) return CExternalArchiver::JudgeExit(nExit, log, lpszPath);
    listing = SevenZipListing::Parse(strOutput);
    if (listing.bValid || !listing.bPasswordAsked) break;
    // The headers are encrypted: the program reads no name without the password.
    m_bHeadersLocked = TRUE;
    const BOOL bMayAsk = !bGiven || MayTryAgain(strCache, nWrong);
    bGiven = bMayAsk && GivePassword(strCache, ShownArchiveName(lpszPath), strPassword);
    if (!bGiven) {
      log.Add(UiText(kLogPasswordCancelled) + ShownArchiveName(lpszPath) + "\r\n");
      return FALSE;
    }
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// The run's hooks.

BOOL CUn7z::OpenArchive(const CString& strPath) {
  m_strArchivePath = strPath;
  m_listing = SevenZipListing();
  if (!ListArchive(m_pRequest->str7zProgram, m_pContext->log, strPath, m_listing)) return FALSE;
  // An archive the program says it cannot read is still handed to it, which says why.
  if (!m_listing.bValid && !m_listing.bNotArchive) {
    AfxMessageBox(UiText(kListFailed), MB_OK);
    return FALSE;
  }
  // A selected-entry run walks the chosen names in their order, each chosen folder
  // followed by what lies in it.
  m_walk.clear();
  m_links.clear();
  m_repeated.clear();
  m_bMayFollow = TRUE;
  for (const SevenZipListing::Entry& entry : m_listing.entries) {
    if (entry.bLink) m_links.insert(std::string(static_cast<LPCTSTR>(entry.strName), entry.strName.GetLength()));
    // A name the program prints over more than one line cannot be followed.
    if (HasLineBreak(entry.strName)) m_bMayFollow = FALSE;
  }
  const int nListed = static_cast<int>(m_listing.entries.size());
  if (!m_bSelectedRun) {
    for (int k = 0; k < nListed; ++k) m_walk.push_back({k, CString()});
  }
  for (int i = 0; i < m_nSelected; ++i) {
    const CString& strSelected = m_pSelected[i];
    int nFound = -1;
    for (int k = 0; k < nListed && nFound < 0; ++k)
      if (m_listing.entries[k].strName == strSelected) nFound = k;
    m_walk.push_back({nFound, strSelected});
    if (nFound < 0 || !m_listing.entries[nFound].bFolder || IsPattern(strSelected)) continue;
    for (int k = 0; k < nListed; ++k) {
      const CString& strName = m_listing.entries[k].strName;
      BOOL bSelectedToo = FALSE;
      for (int j = 0; j < m_nSelected && !bSelectedToo; ++j) bSelectedToo = m_pSelected[j] == strName;
      if (!bSelectedToo && strName.Left(strSelected.GetLength() + 1) == strSelected + "\\") m_walk.push_back({k, CString()});
    }
  }
  m_nNext = 0;
  m_bRestarted = FALSE;
  m_nProgram = kNotRun;
  m_wholeFolders.clear();
  m_pWhole = NULL;
  m_movedWhileRunning.clear();
  m_nTaken = 0;
  m_nUnsafeBefore = m_nUnsafe;
  m_bWithoutPassword = FALSE;
  m_bOpen = TRUE;
  return TRUE;
}

BOOL CUn7z::IsArchiveOpen() { return m_bOpen; }

BOOL CUn7z::RestartWalk() {
  m_nNext = 0;
  m_bRestarted = TRUE;
  return m_bOpen;
}

PrescanResult CUn7z::Prescan() {
  m_nTotal = 0;
  CPrescanWalk walk;
  for (const SevenZipListing::Entry& entry : m_listing.entries) {
    const CString strName = entry.bFolder ? entry.strName + "\\" : entry.strName;
    walk.AddEntry(strName, strName.Find('\\'));
  }
  return walk.Finish(Options());
}

BOOL CUn7z::ChooseSelectedFolders(short nOpenMode, const CString* pEntryNames, int nEntryCount, BOOL,
                                const CString& strFolderName, const CString& strWorkFolder) {
  const BOOL bFlat = nOpenMode == kOpenIntoFolder && Options().bDropFolders;
  return CExtractRun::ChooseSelectedFolders(nOpenMode, pEntryNames, nEntryCount, bFlat, strFolderName, strWorkFolder);
}

BOOL CUn7z::NextEntry() {
  if (!m_bOpen || m_nNext >= m_walk.size()) {
    // An archive without entries is still the program's to judge.
    if (m_bOpen && m_walk.empty() && (m_bWholeWalk || m_bRestarted) && m_nProgram == kNotRun) ExtractIntoWorkFolder();
    FinishProgram();
    // Every file is moved out: the work folder's folders go while the run sets the
    // times of its own.
    if (m_nProgram == kExtracted) FreeEmptiedFolders(kWholeWalk);
    return FALSE;
  }
  if ((m_bWholeWalk || m_bRestarted) && m_nProgram == kNotRun) ExtractIntoWorkFolder();
  // The steps before this one are done: what they emptied goes.
  FreeEmptiedFolders(m_nNext);
  const WalkItem& item = m_walk[m_nNext++];
  m_entry = ReaderEntry();
  m_pWhole = NULL;
  if (item.nListed < 0) {
    m_entry.strName = item.strSelected;
    return TRUE;
  }
  m_pWhole = WholeFolderOf(item.nListed);
  if (m_pWhole && m_pWhole->nState == WholeFolder::kWaiting) PlaceWholeFolder(*m_pWhole);
  const SevenZipListing::Entry& listed = m_listing.entries[item.nListed];
  m_entry.strName = listed.strName;
  m_entry.nKind = listed.bLink ? ReaderEntry::kLink : listed.bFolder ? ReaderEntry::kFolder : ReaderEntry::kFile;
  // A folder is made once the program has made it and gone on, so that the walk finds
  // what the program found there. It gets its stored time once the run has put its
  // files in: the work folder's copy has lost it by then, to the files moved out of it
  // after the program set it. A file keeps its own time as it moves.
  if (listed.bFolder && m_nProgram == kRunning && !WaitUntilFinished(item.nListed)) FinishProgram();
  // One moved in whole keeps the time the program gave it: nothing left it since.
  if (listed.bFolder && listed.bHasTime && !IsPlacedWhole()) {
    m_entry.bHasTime = TRUE;
    m_entry.ftTime = ProgramTimeToFileTime(listed.ftLocal);
  }
  return TRUE;
}

CUn7z::Refusal CUn7z::RefusalOf(int nListed) const {
  const SevenZipListing::Entry& listed = m_listing.entries[nListed];
  if (listed.bLink) return kRefusedLink;
  // An entry below a link entry could only be written through it.
  if (!m_links.empty()) {
    const std::string name(static_cast<LPCTSTR>(listed.strName), listed.strName.GetLength());
    for (size_t nLevel = name.find('\\'); nLevel != std::string::npos; nLevel = name.find('\\', nLevel + 1))
      if (m_links.count(name.substr(0, nLevel))) return kRefusedBelowLink;
  }
  if (!IsSafeEntryPath(listed.strName)) return kRefusedUnsafe;
  // A name holding a character no Windows name may hold, as the program's stand-in
  // (U+F000 + the character): the program writes the stand-in itself, where this
  // system's form of the name is the character.
  const std::string name(static_cast<LPCTSTR>(listed.strName), listed.strName.GetLength());
  if (bfwin::WinNameToPosix(name) != name) return kRefusedName;
  if (listed.bEncrypted && m_bWithoutPassword) return kRefusedLocked;
  return kNotRefused;
}

CExtractRun::Admission CUn7z::AdmitEntry(const CString&) {
  const WalkItem& item = m_walk[m_nNext - 1];
  if (m_bSelectedRun && !item.strSelected.IsEmpty() && IsPattern(item.strSelected)) {
    AppendErrorLog(UiText(kLogUnsafePath) + item.strSelected + "\r\n");
    return kPassOver;
  }
  if (item.nListed < 0) {
    // The archive changed since it was listed: the chosen name is gone from it.
    LogSelectedNotMet(m_pContext->log, &item.strSelected, 1);
    return kPassOver;
  }
  // The program's failure was told.
  if (m_nProgram != kExtracted && m_nProgram != kRunning) return kPassOver;
  // Each entry of a folder moved in whole passed this look as the move was planned.
  if (IsPlacedWhole()) {
    ++m_nTaken;
    return kAdmit;
  }
  switch (RefusalOf(item.nListed)) {
    case kRefusedLink:
      AppendErrorLog(UiText(kLogLinkNotMade) + m_entry.strName + "\r\n");
      return kPassOver;
    case kRefusedBelowLink:
      ++m_nUnsafe;
      AppendErrorLog(UiText(kLogUnsafePath) + m_entry.strName + "\r\n");
      return kPassOver;
    case kRefusedLocked:
      // Like every entry not written, it makes the run a failure: no result folder is opened.
      m_strResultFolder = "";
      AppendErrorLog(UiText(kLogPasswordCancelled) + m_entry.strName + "\r\n");
      return kPassOver;
    case kRefusedName:
      AppendErrorLog(UiText(kLogBadName) + m_entry.strName + "\r\n");
      return kPassOver;
    case kRefusedUnsafe:  // the run's path check logs it
    case kNotRefused:
      break;
  }
  ++m_nTaken;
  return kAdmit;
}

CExtractRun::DataResult CUn7z::ReadData(const CString&) {
  if (IsStopped()) return kDataStopped;
  if (m_strWork.IsEmpty()) return kDataDamaged;
  if (IsPlacedWhole()) {
    m_output.TakePlaced();
    return kDataWritten;
  }
  // Where the program failed, nothing of it is written.
  if (m_nProgram == kRunning && !WaitUntilFinished(m_walk[m_nNext - 1].nListed) && !FinishProgram())
    return kDataDropped;
  const CString strFrom = m_strWork + EntryPathOnDisk(WithoutDotSlash(m_entry.strName));
  const DWORD nAttributes = ::GetFileAttributes(strFrom);
  if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    AppendErrorLog(UiText(kLogLinkNotMade) + m_entry.strName + "\r\n");
    return kDataDropped;
  }
  // What the program did not extract as a file is no whole entry.
  if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) return kDataDamaged;
  const BOOL bRunning = m_nProgram == kRunning;
  if (m_output.TakeFile(strFrom, m_bOtherVolume)) {
    if (bRunning) m_movedWhileRunning.push_back(m_output.GetPath());
    return kDataWritten;
  }
  // The same-name question waits for the program's end: a failed program asks nothing,
  // and a file it replaced could not be taken back.
  if (bRunning && m_output.NameTaken() && !FinishProgram()) {
    m_output.Discard();
    return kDataDropped;
  }
  return kDataWriteFailed;
}

BOOL CUn7z::WaitUntilFinished(int nListed) {
  const std::string key = KeyOf(m_listing.entries[nListed]);
  const BOOL bFollowed = m_bMayFollow && !m_repeated.count(key);
  ProgramRun& run = *m_pRun;
  std::unique_lock<std::mutex> hold(run.lock);
  run.changed.wait(hold, [&] {
    if (run.bEnded) return true;
    const auto it = bFollowed ? run.lineOf.find(key) : run.lineOf.end();
    return it != run.lineOf.end() && it->second + 1 < run.nLines;
  });
  return !run.bEnded;
}

BOOL CUn7z::FinishProgram() {
  if (m_nProgram != kRunning) return m_nProgram == kExtracted;
  m_pRun->thread.join();
  const int nExit = m_pRun->nExit;
  m_pRun.reset();
  CExternalArchiver::BringMainWindowToFront();
  if (!CExternalArchiver::JudgeExit(nExit, m_pContext->log, m_strArchiveName)) {
    m_strResultFolder = "";
    m_nProgram = kFailed;
    for (const CString& strFile : m_movedWhileRunning) ::DeleteFile(strFile);
    m_movedWhileRunning.clear();
    RemoveMadeFolders();
    return FALSE;
  }
  m_movedWhileRunning.clear();
  m_nProgram = kExtracted;
  return TRUE;
}

void CUn7z::CloseArchive() {
  FinishProgram();
  if (m_bOpen && m_nTaken > 0 && m_nUnsafe - m_nUnsafeBefore == m_nTaken) m_strResultFolder = "";
  m_bOpen = FALSE;
  m_walk.clear();
  RemoveWorkFolder();
}

// ---------------------------------------------------------------------------
// The program's run.

BOOL CUn7z::MakeWorkFolder() {
  // A folder only this user may enter, on the destination's volume so that a move is
  // a rename; where none can be made there, the private temporary folder.
  std::string strPosix;
  m_bOtherVolume = FALSE;
  if (bfwin::WinToPosix(WithoutBackslash(m_strOutputFolder), &strPosix)) strPosix = bfwin::PrivateTempFolder(strPosix);
  else strPosix.clear();
  if (strPosix.empty()) {
    char szTemp[MAX_PATH];
    if (::GetTempPath(MAX_PATH, szTemp) == 0) return FALSE;
    m_strWorkParent = WithoutBackslash(szTemp);
    m_bOtherVolume = TRUE;
  } else {
    m_strWorkParent = bfwin::PosixToWin(strPosix).c_str();
  }
  for (int n = 0; n < 100; ++n) {
    CString strWork;
    strWork.Format("%s\\7z-%lu-%lu-%d", (LPCTSTR)m_strWorkParent, ::GetCurrentProcessId(), ::GetTickCount(), n);
    if (::CreateDirectory(strWork, NULL)) {
      m_strWork = strWork + "\\";
      return TRUE;
    }
  }
  return FALSE;
}

void CUn7z::RemoveWorkFolder() {
  FreeEmptiedFolders(kWholeWalk);
  m_pRemoval.reset();
  // What is left, by its POSIX path: a name the program wrote that holds a private-use
  // character this layer reads as a reserved one (U+F05C reads as a backslash) has no
  // Windows name that reaches it.
  std::string strPosix;
  std::error_code error;
  const BOOL bLeft = !m_strWork.IsEmpty() && !::RemoveDirectory(WithoutBackslash(m_strWork));
  if (bLeft && bfwin::WinToPosix(WithoutBackslash(m_strWork), &strPosix))
    std::filesystem::remove_all(strPosix, error);
  else if (bLeft)
    DeleteFolderTree(m_strWork);
  // Other runs' folders keep it.
  if (!m_strWorkParent.IsEmpty() && !m_bOtherVolume) ::RemoveDirectory(m_strWorkParent);
  m_strWork = m_strWorkParent = "";
}

void CUn7z::PlanEmptiedFolders(const WholeFolder* pOnly) {
  if (!pOnly) m_pRemoval.reset(new FolderRemoval);
  // A folder is removed by its path, which a link of the archive's could lead
  // elsewhere: where the archive holds one, the whole walk below does the work.
  if (m_strWork.IsEmpty() || !m_links.empty() || !m_pRemoval) return;
  // The folders the listing names, which the moves empty: no look into them and no
  // look at each, where a walk of the work folder would open, read and look at every
  // one. A whole-archive run walks the listing in its order, as the program extracts
  // it: a folder is empty once the walk has passed its last entry. A selected-entry
  // run's are emptied only by its end.
  const std::string strWork(static_cast<LPCTSTR>(m_strWork), m_strWork.GetLength());
  std::unordered_map<std::string, size_t> lastStep;
  std::vector<std::string> folders;  // in the order first met
  const auto pass = [&](const std::string& name, size_t nStep) {
    const auto placed = lastStep.emplace(name, nStep);
    if (placed.second) folders.push_back(name);
    else placed.first->second = nStep;
  };
  const std::vector<SevenZipListing::Entry>& entries = m_listing.entries;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (WholeFolderOf(static_cast<int>(k)) != pOnly) continue;
    const CString strName = WithoutDotSlash(entries[k].strName);
    if (strName.IsEmpty() || !IsSafeEntryPath(strName)) continue;
    const size_t nStep = m_bSelectedRun ? kWholeWalk : k;
    const std::string name(static_cast<LPCTSTR>(strName), strName.GetLength());
    for (size_t nLevel = name.find('\\'); nLevel != std::string::npos; nLevel = name.find('\\', nLevel + 1))
      pass(name.substr(0, nLevel), nStep);
    if (entries[k].bFolder) pass(name, nStep);
  }
  FolderRemoval* pRemoval = m_pRemoval.get();
  std::vector<std::pair<size_t, std::string>>& plan = pRemoval->plan;
  plan.reserve(plan.size() + folders.size());
  for (const std::string& name : folders)
    plan.emplace_back(lastStep[name], strWork + std::string(EntryPathOnDisk(CString(name.c_str()))));
  // A folder's last step is never before those of the folders in it. A folder that
  // did not come whole is planned as the walk comes to it, when none of its steps
  // has passed.
  std::stable_sort(plan.begin() + pRemoval->nFreed, plan.end(), [](const auto& a, const auto& b) {
    const auto depth = [](const std::string& s) { return std::count(s.begin(), s.end(), '\\'); };
    return a.first != b.first ? a.first < b.first : depth(a.second) > depth(b.second);
  });
}

void CUn7z::FreeEmptiedFolders(size_t nStep) {
  FolderRemoval* pRemoval = m_pRemoval.get();
  if (!pRemoval) return;
  const std::vector<std::pair<size_t, std::string>>& plan = pRemoval->plan;
  while (pRemoval->nFreed < plan.size() && (nStep == kWholeWalk || plan[pRemoval->nFreed].first < nStep))
    ++pRemoval->nFreed;
  // The thread is woken for some folders at a time: a wake for each would cost the
  // program the processor as often.
  const size_t kBatch = 64;
  const size_t nFrom = pRemoval->nQueued;
  if (pRemoval->nFreed == nFrom || (nStep != kWholeWalk && pRemoval->nFreed - nFrom < kBatch)) return;
  pRemoval->nQueued = pRemoval->nFreed;
  {
    std::lock_guard<std::mutex> hold(pRemoval->lock);
    for (size_t i = nFrom; i < pRemoval->nFreed; ++i) pRemoval->queue.push_back(plan[i].second);
  }
  pRemoval->changed.notify_one();
  if (!pRemoval->thread.joinable()) pRemoval->thread = std::thread([pRemoval] { pRemoval->Remove(); });
}

CUn7z::WholeFolder* CUn7z::WholeFolderOf(int nListed) {
  if (m_wholeFolders.empty() || nListed < 0) return NULL;
  const SevenZipListing::Entry& entry = m_listing.entries[nListed];
  const auto it = m_wholeFolders.find(StdString(TopFolderName(WithoutDotSlash(entry.strName), entry.bFolder)));
  return it == m_wholeFolders.end() ? NULL : &it->second;
}

void CUn7z::PlanTheWalk() {
  // A name that two entries share cannot be followed: which of them a line means is
  // not told.
  std::unordered_set<std::string> seen;
  for (const SevenZipListing::Entry& entry : m_listing.entries) {
    std::string key = KeyOf(entry);
    if (!seen.insert(key).second) m_repeated.insert(std::move(key));
  }
  PlanWholeFolders();
  PlanEmptiedFolders();
  // A first step into a folder that may come whole waits for the program's end, and
  // no step waits after that.
  if (m_pRun && m_nNext < m_walk.size() && WholeFolderOf(m_walk[m_nNext].nListed)) m_pRun->StopFollowing();
}

void CUn7z::PlanWholeFolders() {
  m_wholeFolders.clear();
  m_pWhole = NULL;
  // A selected-entry run takes part of a folder; from another volume each file is
  // copied anyway.
  std::string strWorkPosix;
  if (m_bSelectedRun || m_bOtherVolume || m_strWork.IsEmpty() ||
      !bfwin::WinToPosix(WithoutBackslash(m_strWork), &strWorkPosix))
    return;
  strWorkPosix += '/';
  std::unordered_set<std::string> refused;  // top folders the walk cannot take as they stand
  const auto refuse = [&](const std::string& top) {
    refused.insert(top);
    m_wholeFolders.erase(top);
  };
  for (size_t k = 0; k < m_listing.entries.size(); ++k) {
    const SevenZipListing::Entry& entry = m_listing.entries[k];
    const CString strTarget = WithoutDotSlash(entry.strName);
    const CString strTop = TopFolderName(strTarget, entry.bFolder);
    // A file of the top level would stand where a folder of its name goes.
    const std::string top = StdString(strTop.IsEmpty() ? strTarget : strTop);
    if (strTop.IsEmpty() || refused.count(top)) {
      refuse(top);
      continue;
    }
    // Every entry must be one the walk takes as it stands, each file where the
    // program put it, under a name the destination can hold.
    const CString strOnDisk = EntryPathOnDisk(strTarget);
    std::string strPosix;
    if (RefusalOf(static_cast<int>(k)) != kNotRefused || (!m_repeated.empty() && m_repeated.count(KeyOf(entry))) ||
        bfwin::HasControlCharacter(static_cast<LPCTSTR>(strTarget)) ||
        !FitsSystemLimits(m_strBase + strOnDisk + (entry.bFolder ? "\\" : "")) ||
        !bfwin::WinToPosix(m_strWork + strOnDisk, &strPosix) || strPosix.compare(0, strWorkPosix.size(), strWorkPosix) != 0) {
      refuse(top);
      continue;
    }
    const auto made = m_wholeFolders.try_emplace(top);
    WholeFolder& folder = made.first->second;
    if (made.second) {
      folder.strName = strTop;
      folder.expected.try_emplace(std::string(), true);
    }
    // The entry and the folders it lies in, which the program makes, listed or not,
    // by their paths below the top folder; a name that is a file's and a folder's
    // both cannot be told apart. A folder met before came with those around it.
    const size_t nBelow = strPosix.find('/', strWorkPosix.size());
    const std::string path = nBelow == std::string::npos ? std::string() : strPosix.substr(nBelow + 1);
    BOOL bAgrees = folder.expected.try_emplace(path, entry.bFolder != FALSE).first->second == (entry.bFolder != FALSE);
    for (size_t nLevel = path.rfind('/'); bAgrees && nLevel != std::string::npos;
         nLevel = nLevel > 0 ? path.rfind('/', nLevel - 1) : std::string::npos) {
      const auto level = folder.expected.try_emplace(path.substr(0, nLevel), true);
      bAgrees = level.first->second;
      if (!level.second) break;
    }
    if (!bAgrees) refuse(top);
  }
}

void CUn7z::PlaceWholeFolder(WholeFolder& folder) {
  folder.nState = WholeFolder::kByFile;
  // What the program finished alone is looked at; where it failed, nothing is moved in.
  const CString strFrom = m_strWork + EntryPathOnDisk(folder.strName);
  if (FinishProgram() && !IsStopped() && HoldsListedAlone(folder) && TakeFolder(strFrom, folder.strName))
    folder.nState = WholeFolder::kPlaced;
  else
    PlanEmptiedFolders(&folder);
  folder.expected = std::unordered_map<std::string, bool>();
}

BOOL CUn7z::HoldsListedAlone(const WholeFolder& folder) const {
  std::string strTopPosix;
  if (!bfwin::WinToPosix(m_strWork + EntryPathOnDisk(folder.strName), &strTopPosix)) return FALSE;
  // Each folder the listing puts there is read alone: an item it holds that is no
  // listed one, a folder among them, fails the look. The readings wait on the file
  // system, and 7zz has left both processors free: half of them go on a thread.
  std::vector<const std::string*> folders;
  for (const auto& item : folder.expected)
    if (item.second) folders.push_back(&item.first);
  const auto readHalf = [&](size_t nFirst, size_t& nFound) {
    std::string path;
    for (size_t i = nFirst; i < folders.size(); i += 2) {
      const std::string& below = *folders[i];
      const BOOL bListed = bfwin::ListFolder(below.empty() ? strTopPosix : strTopPosix + '/' + below,
                                             [&](const char* pszName, bool bFolder) {
                                               path.assign(below).append(below.empty() ? "" : "/").append(pszName);
                                               const auto found = folder.expected.find(path);
                                               ++nFound;
                                               return found != folder.expected.end() && found->second == bFolder;
                                             });
      if (!bListed) return FALSE;
    }
    return TRUE;
  };
  size_t nFoundThere = 0, nFoundHere = 0;
  BOOL bThere = FALSE;
  std::thread other([&] { bThere = readHalf(1, nFoundThere); });
  const BOOL bHere = readHalf(0, nFoundHere);
  other.join();
  // The folder itself is not among what they hold.
  return bHere && bThere && nFoundHere + nFoundThere + 1 == folder.expected.size();
}

BOOL CUn7z::ExtractIntoWorkFolder() {
  m_nProgram = kFailed;
  BOOL bLocked = m_bHeadersLocked;
  for (const WalkItem& item : m_walk)
    if (item.nListed >= 0 && m_listing.entries[item.nListed].bEncrypted && RefusalOf(item.nListed) == kNotRefused)
      bLocked = TRUE;
  CString& strCache = Credentials().str7zPassword;
  CString strPassword;
  int nWrong = 0;
  m_bPasswordAsked = FALSE;
  if (bLocked && !GivePassword(strCache, m_strArchiveName, strPassword)) m_bWithoutPassword = TRUE;
  for (;;) {
    if (m_bHeadersLocked && m_bWithoutPassword) {
      AppendErrorLog(UiText(kLogPasswordCancelled) + m_strArchiveName + "\r\n");
      m_strResultFolder = "";
      return FALSE;
    }
    // The program is given the names the listing holds that the walk does not refuse
    // and that it reads as names; the walk logs the others.
    CStringArray chosen, excluded;
    BOOL bAnyTaken = FALSE;
    for (const WalkItem& item : m_walk) {
      if (item.nListed < 0) continue;
      if (RefusalOf(item.nListed) != kNotRefused) {
        excluded.Add(m_listing.entries[item.nListed].strName);
        continue;
      }
      bAnyTaken = TRUE;
      if (!item.strSelected.IsEmpty() && !IsPattern(item.strSelected)) chosen.Add(item.strSelected);
    }
    // An archive the program could not list is still its to judge.
    if (!m_listing.entries.empty() && (m_bSelectedRun ? chosen.GetSize() == 0 : !bAnyTaken)) {
      m_nProgram = kExtracted;
      return TRUE;
    }
    if (!MakeWorkFolder()) {
      AfxMessageBox(UiText(kReaderFolderFailed), MB_OK);
      m_strResultFolder = "";
      return FALSE;
    }
    CStringArray args;
    ExtractArguments(m_strArchivePath, m_strWork, TRUE, m_bSelectedRun ? chosen.GetData() : NULL,
                     m_bSelectedRun ? static_cast<int>(chosen.GetSize()) : 0, args, &excluded);
    if (!bLocked && m_bMayFollow) {
      // Without a password to try, the walk moves in each file the program has finished
      // while it goes on with the next.
      StartProgram(args);
      PlanTheWalk();
      return TRUE;
    }
    CString strOutput;
    const int nExit = RunProgram(args, bLocked && !m_bWithoutPassword ? &strPassword : NULL, strOutput);
    // The stop ended the program: what it extracted goes with the work folder.
    if (IsStopped()) {
      m_strResultFolder = "";
      return FALSE;
    }
    if (nExit > 0 && bLocked && !m_bWithoutPassword && SevenZipListing::SaysWrongPassword(strOutput)) {
      // What the wrong password gave is thrown away with its folder.
      RemoveWorkFolder();
      if (!MayTryAgain(strCache, nWrong) || !GivePassword(strCache, m_strArchiveName, strPassword))
        m_bWithoutPassword = TRUE;
      continue;
    }
    CExternalArchiver::BringMainWindowToFront();
    if (!CExternalArchiver::JudgeExit(nExit, m_pContext->log, m_strArchiveName)) {
      m_strResultFolder = "";
      return FALSE;
    }
    PlanTheWalk();
    m_nProgram = kExtracted;
    return TRUE;
  }
}

void CUn7z::StartProgram(const CStringArray& args) {
  // The program names each file as it begins it.
  std::vector<std::string> argv;
  for (int i = 0; i < args.GetSize(); ++i) {
    if (args[i] == "--") argv.push_back("-bb1");
    argv.emplace_back(static_cast<LPCTSTR>(args[i]), args[i].GetLength());
  }
  const std::string strProgram(static_cast<LPCTSTR>(m_strProgram), m_strProgram.GetLength());
  m_pRun.reset(new ProgramRun);
  ProgramRun* pRun = m_pRun.get();
  // The thread makes strings of its own: none is shared with the walk's.
  pRun->thread = std::thread([pRun, strProgram, argv]() {
    CStringArray programArgs;
    for (const std::string& strArg : argv) programArgs.Add(CString(strArg.c_str()));
    CString strOutput;
    const int nExit = CExternalArchiver::RunForOutput(CString(strProgram.c_str()), programArgs, NULL, strOutput,
                                                      [pRun](const char* p, size_t n) { pRun->Seen(p, n); });
    std::lock_guard<std::mutex> hold(pRun->lock);
    pRun->nExit = nExit;
    pRun->bEnded = TRUE;
    pRun->changed.notify_all();
  });
  m_nProgram = kRunning;
}

// ---------------------------------------------------------------------------
// Listing.

void CUn7z::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  if (!lister.IsReady()) return;
  lister.Begin();
  SevenZipListing listing;
  if (!ListArchive(m_pRequest->str7zProgram, m_pContext->log, lister.ArchivePath(), listing)) return;  // the program's failure was told
  if (!listing.bValid) {
    AfxMessageBox(UiText(kListFailed), MB_OK);
    return;
  }
  for (const SevenZipListing::Entry& entry : listing.entries)
    lister.AddDated((entry.bFolder ? "d" : "f") + entry.strName, entry.nSize, entry.nPackedSize, entry.strDate);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.Listed();
}
