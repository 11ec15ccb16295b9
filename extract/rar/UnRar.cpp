#include "UnRar.h"

#include <afxwin.h>

#include "../ArchiveLister.h"
#include "BrineFarrowApp.h"
#include "FileTimes.h"
#include "UiText.h"
#include "resource.h"
#include "win/permissions.h"
#include "win/text.h"

namespace {

// The log names the stored entry; a selected-entry run opens the files it wrote.
const ReaderFormat kFormat = {IDS_RAR_CAPTION_ALL, IDS_RAR_CAPTION_SELECTED, IDS_RAR_CAPTION_OPEN, "\\", TRUE, TRUE,
                              FALSE, FALSE, FALSE, FALSE, FALSE, TRUE};
const UINT kRarOpenFailed = IDS_RAR_OPEN_FAILED;
const UINT kHeaderBroken = IDS_RAR_HEADER_BROKEN;
const char kVolumePrompt[] = "Insert disk with %s and press Retry, or Cancel to stop.";
// A link entry is never made as a link; the log names it.
const UINT kLogLinkSkipped = IDS_RAR_LOG_LINK_SKIPPED;
// The readers' lines, the same for RAR as for ZIP.
const UINT kLogPasswordCancelled = IDS_ZIP_LOG_PASSWORD_CANCELLED;
const UINT kLogUnsupported = IDS_ZIP_LOG_UNSUPPORTED;
const UINT kLogForeignCipher = IDS_ZIP_LOG_FOREIGN_CIPHER;

// The Windows attributes a written file keeps; on Linux the read-only one tells.
const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

const UINT kMethodTexts[] = {IDS_RAR_METHOD_STORE, IDS_RAR_METHOD_FASTEST, IDS_RAR_METHOD_FAST, IDS_RAR_METHOD_NORMAL, IDS_RAR_METHOD_GOOD, IDS_RAR_METHOD_BEST};

CString MethodText(UINT nMethod) {
  return nMethod >= 0x30 && nMethod <= 0x35 ? UiText(kMethodTexts[nMethod - 0x30]) : CString();
}

// The messages of the RAR library's results, as the reader has always shown them.
CString OpenErrorText(rar::Error nError, const CString& strPath) {
  CString str;
  switch (nError) {
    case rar::Error::kDamagedHeader: str.Format("%s: archive header broken", static_cast<LPCTSTR>(strPath)); break;
    case rar::Error::kNotRar: str.Format("%s is not RAR archive", static_cast<LPCTSTR>(strPath)); break;
    case rar::Error::kReadError: str.Format("Cannot open %s", static_cast<LPCTSTR>(strPath)); break;
    case rar::Error::kMissingVolume: str = "Volume open error"; break;
    default: break;
  }
  return str;
}

CString ProcessErrorText(rar::Error nError) {
  switch (nError) {
    case rar::Error::kDamagedData: return "CRC error";
    case rar::Error::kDamagedHeader: return UiText(kHeaderBroken);
    case rar::Error::kMissingVolume: return "Volume open error";
    case rar::Error::kReadError: return "Read error";
    case rar::Error::kUnsupportedMethod:
    case rar::Error::kUnsupportedEncryption:
    case rar::Error::kUnknownFilter:
    case rar::Error::kDictionaryTooLarge: return "Unknown archive format";
    default: return CString();
  }
}

// A name stored in the bytes of the system that made it is read as the program
// reads archive names; the levels are parted by '\\', with no separator at the end.
CString StoredName(const std::string& strStored, bool bUtf8) {
  std::string name = bUtf8 ? strStored : bfwin::NameFromArchive(strStored, false);
  for (char& c : name)
    if (c == '/') c = '\\';
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name.c_str();
}

CString EntryName(const rar::Entry& entry) { return StoredName(entry.strName, entry.bNameUtf8); }

// A hard link and a file copy name a file stored before them; the other links are
// never made.
ReaderEntry::Kind KindOf(const rar::Entry& entry) {
  switch (entry.nRedirection) {
    case rar::Redirection::kNone: return entry.bDirectory ? ReaderEntry::kFolder : ReaderEntry::kFile;
    case rar::Redirection::kHardLink:
    case rar::Redirection::kFileCopy: return ReaderEntry::kHardLink;
    default: return ReaderEntry::kLink;
  }
}

// Where the file's own attributes are kept: Unix permissions from a RAR made on
// Unix, the Windows ones from the others.
bool HasUnixMode(const rar::Entry& entry) {
  return entry.nHostOs == rar::HostOs::kUnix || entry.nHostOs == rar::HostOs::kBeOs;
}
bool HasWindowsAttributes(const rar::Entry& entry) {
  return entry.nHostOs == rar::HostOs::kMsDos || entry.nHostOs == rar::HostOs::kOs2 ||
         entry.nHostOs == rar::HostOs::kWindows;
}

BOOL FileTimeOf(const rar::Entry& entry, int nFormat, FILETIME& ft) {
  // RAR 1.5-4.x headers keep the local DOS time; RAR 5 keeps UTC.
  if (nFormat != 5) {
    FILETIME local;
    return DosDateTimeToFileTime(HIWORD(entry.nDosTime), LOWORD(entry.nDosTime), &local) &&
           LocalFileTimeToFileTime(&local, &ft);
  }
  if (!entry.mtime.bPresent) return FALSE;
  ft.dwLowDateTime = static_cast<DWORD>(entry.mtime.nValue);
  ft.dwHighDateTime = static_cast<DWORD>(entry.mtime.nValue >> 32);
  return TRUE;
}

DWORD DosTimeOf(const rar::Entry& entry, int nFormat) {
  if (nFormat != 5) return entry.nDosTime;
  FILETIME ft, local;
  WORD wDate = 0, wTime = 0;
  if (!FileTimeOf(entry, nFormat, ft) || !FileTimeToLocalFileTime(&ft, &local) ||
      !FileTimeToDosDateTime(&local, &wDate, &wTime))
    return 0;
  return (static_cast<DWORD>(wDate) << 16) | wTime;
}

// One volume of the archive, read where the walker asks.
class CFileVolume : public rar::CVolume {
public:
  BOOL Open(LPCTSTR lpszPath) { return m_input.Open(lpszPath); }
  size_t ReadAt(uint64_t nOffset, void* pData, size_t nBytes) override {
    return m_input.Seek(nOffset) ? m_input.Read(pData, nBytes) : 0;
  }
  uint64_t Size() const override { return m_input.GetLength(); }

private:
  CArchiveInput m_input;
};

std::unique_ptr<rar::CVolume> OpenFileVolume(LPCTSTR lpszPath) {
  std::unique_ptr<CFileVolume> pVolume(new CFileVolume);
  if (!pVolume->Open(lpszPath)) return nullptr;
  return pVolume;
}

}  // namespace

// The entry's bytes into the file being written, counted down on the progress.
class CUnRar::CEntrySink : public CByteSink {
public:
  explicit CEntrySink(CUnRar& reader) : m_reader(reader) {}
  size_t Write(const void* pData, size_t nBytes) override {
    if (m_reader.IsStopped()) {
      m_bStopped = TRUE;
      return 0;
    }
    if (!m_reader.m_output.Write(pData, nBytes)) {
      m_bWriteFailed = TRUE;
      return 0;
    }
    CountDown(m_reader.m_nRemaining, nBytes);
    return nBytes;
  }
  BOOL m_bStopped = FALSE;
  BOOL m_bWriteFailed = FALSE;

private:
  CUnRar& m_reader;
};

CUnRar::CUnRar() : CExtractRun(kFormat) {}

CUnRar::~CUnRar() { EndRun(); }

// ---------------------------------------------------------------------------
// Messages.

void CUnRar::ShowError(const CString& strText) {
  if (!strText.IsEmpty()) {
    CProgressHold hold(m_pProgress);
    AfxMessageBox(strText, MB_OK);
  }
  // A remembered password is given until a message of this reader forgets it.
  Credentials().strRarPassword = "";
}

void CUnRar::EndWalk(rar::Error nError, BOOL bTold) {
  m_nWalkEnd = nError;
  m_bWalkTold = bTold;
}

// ---------------------------------------------------------------------------
// The walker's questions.

bool CUnRar::GetPassword(const rar::PasswordRequest& request, std::string& strPassword) {
  CString strGiven;
  // The headers' password is the whole archive's; an entry's is its own, and entries
  // of one archive may have different ones.
  const CString strEntry = request.bForHeaders ? CString() : m_entry.strName;
  if (!GivePassword(Credentials().strRarPassword, m_strArchiveName.IsEmpty() ? m_strPath : m_strArchiveName,
                    strGiven, strEntry))
    return false;
  strPassword = static_cast<LPCTSTR>(strGiven);
  return true;
}

std::unique_ptr<rar::CVolume> CUnRar::OpenVolume(const std::string& strName, unsigned) {
  return OpenFileVolume(strName.c_str());
}

// A window program has no console to wait on: the question is a message box,
// and Cancel gives up, so a volume that never comes does not bring it back.
bool CUnRar::AskForVolume(const std::string& strName, unsigned) {
  if (m_bListing) return false;
  CString strText;
  strText.Format(kVolumePrompt, strName.c_str());
  CProgressHold hold(m_pProgress);
  return AfxMessageBox(strText, MB_RETRYCANCEL) == IDRETRY;
}

rar::Error CUnRar::WithPasswords(const std::function<rar::Error()>& step) {
  int nWrong = 0;
  for (;;) {
    m_bPasswordAsked = FALSE;
    const rar::Error nError = step();
    if (nError != rar::Error::kWrongPassword || !MayTryAgain(Credentials().strRarPassword, nWrong)) return nError;
  }
}

// ---------------------------------------------------------------------------
// The format's steps.

BOOL CUnRar::Open(const CString& strPath, rar::CArchive::Mode nMode) {
  CloseArchive();
  m_strPath = strPath;
  m_nWalkEnd = rar::Error::kOk;
  m_bWalkTold = FALSE;
  m_bEndMissing = m_bEndRequired = FALSE;
  m_entry = ReaderEntry();
  const rar::Error nError = WithPasswords([&] {
    std::unique_ptr<rar::CVolume> pVolume = OpenFileVolume(strPath);
    if (!pVolume) return rar::Error::kReadError;
    m_pArchive.reset(new rar::CArchive(*this));
    const rar::Error nOpened = m_pArchive->Open(std::move(pVolume), std::string(strPath), nMode);
    if (nOpened != rar::Error::kOk) m_pArchive.reset();
    return nOpened;
  });
  if (nError == rar::Error::kOk) {
    m_info = m_pArchive->Info();
    return TRUE;
  }
  if (nError == rar::Error::kNoPassword || nError == rar::Error::kWrongPassword) {
    AppendErrorLog(UiText(kLogPasswordCancelled) + m_strArchiveName + "\r\n");
    Credentials().strRarPassword = "";
  } else {
    ShowError(OpenErrorText(nError, strPath));
  }
  return FALSE;
}

BOOL CUnRar::OpenArchive(const CString& strPath) {
  m_bPasswordRefused = FALSE;
  if (Open(strPath, rar::CArchive::Mode::kList)) return TRUE;
  AfxMessageBox(UiText(kRarOpenFailed), MB_OK);
  return FALSE;
}

BOOL CUnRar::RestartWalk() { return Open(m_strPath, rar::CArchive::Mode::kExtract); }

BOOL CUnRar::NextEntry() {
  if (!m_pArchive || m_nWalkEnd != rar::Error::kOk) return FALSE;
  const rar::Error nError = WithPasswords([&] { return m_pArchive->ReadHeader(m_rarEntry); });
  if (nError == rar::Error::kWrongPassword) {
    AppendErrorLog(UiText(kLogPasswordCancelled) + m_strArchiveName + "\r\n");
    EndWalk(nError, TRUE);
    return FALSE;
  }
  m_info = m_pArchive->Info();
  const rar::ArchiveInfo& info = m_info;
  if (nError == rar::Error::kEndOfArchive)
    m_bEndMissing = info.bCutShort || (!info.bEndBlock && (m_bEndRequired || info.nFormat == 5));
  if (nError != rar::Error::kOk) {
    EndWalk(nError, FALSE);
    return FALSE;
  }
  const int nFormat = info.nFormat;
  if (m_rarEntry.nUnpVer >= 29) m_bEndRequired = TRUE;
  m_entry = ReaderEntry();
  m_entry.strName = EntryName(m_rarEntry);
  m_entry.nKind = KindOf(m_rarEntry);
  // Written under the part before its NUL, the entry would be another file than
  // the one it names: it is neither listed nor written, and the run says so.
  m_entry.bListed = !m_rarEntry.bNameHasNul;
  // A copy's target is an entry name; one that holds a NUL names none.
  if (m_entry.nKind == ReaderEntry::kHardLink && m_rarEntry.strTarget.find('\0') == std::string::npos)
    m_entry.strLink = StoredName(m_rarEntry.strTarget, true);
  // A link's data is its target, never written: the listing and the progress count none.
  m_entry.nCounted = m_entry.nKind == ReaderEntry::kLink ? 0 : m_rarEntry.nUnpSize;
  m_entry.strLevel = MethodText(m_rarEntry.nMethod);
  m_entry.bHasTime = FileTimeOf(m_rarEntry, nFormat, m_entry.ftTime);
  return TRUE;
}

void CUnRar::SkipData(BOOL bCountDown) {
  if (bCountDown) CountDown(m_nRemaining, m_entry.nCounted);
  if (!m_pArchive || m_nWalkEnd != rar::Error::kOk) return;
  const rar::Error nError = m_pArchive->Skip();
  // A solid archive decodes what it skips: damage there is the next entry's, and
  // the walk goes on to be told by it.
  if (nError == rar::Error::kOk || nError == rar::Error::kDamagedData || nError == rar::Error::kChecksumMismatch ||
      nError == rar::Error::kWrongPassword || nError == rar::Error::kNoPassword)
    return;
  EndWalk(nError, FALSE);
}

CUnRar::DataResult CUnRar::ReadData(const CString& strName) {
  CEntrySink sink(*this);
  BOOL bAgain = FALSE;
  const rar::Error nError = WithPasswords([&] {
    // What a wrong password decoded is written over.
    if (bAgain && !m_output.Rewind()) {
      sink.m_bWriteFailed = TRUE;
      return rar::Error::kWriteError;
    }
    bAgain = TRUE;
    return m_pArchive->Extract(sink);
  });
  // An entry not written makes the run a failure: no result folder is opened.
  if (nError != rar::Error::kOk && nError != rar::Error::kChecksumMismatch) m_strResultFolder = "";
  switch (nError) {
    case rar::Error::kOk:
      return kDataWritten;
    case rar::Error::kChecksumMismatch:
      return kDataCheckFailed;
    case rar::Error::kWriteError:
      return sink.m_bStopped ? kDataStopped : kDataWriteFailed;
    case rar::Error::kDamagedData:
      return kDataDamaged;
    case rar::Error::kNoPassword:
    case rar::Error::kWrongPassword:
      AppendErrorLog(UiText(kLogPasswordCancelled) + strName + "\r\n");
      return kDataDropped;
    case rar::Error::kUnsupportedEncryption:
      // RAR 1.3's cipher, or a RAR 5 cipher version or key strength not known here.
      AppendErrorLog(UiText(kLogForeignCipher) + strName + "\r\n");
      return kDataDropped;
    case rar::Error::kUnsupportedMethod:
    case rar::Error::kUnknownFilter:
    case rar::Error::kDictionaryTooLarge:
      AppendErrorLog(UiText(kLogUnsupported) + strName + "\r\n");
      return kDataDropped;
    default:
      break;
  }
  // A header or volume that fails ends the walk: nothing after it can be found.
  ShowError(ProcessErrorText(nError));
  EndWalk(nError, TRUE);
  return kDataDamaged;
}

CUnRar::Admission CUnRar::AdmitEntry(const CString& strTarget) {
  if (m_rarEntry.bNameHasNul) {
    AppendErrorLog(UiText(kLogNulName) + m_entry.strName + "\r\n");
    return kPassOver;
  }
  if (m_entry.nKind == ReaderEntry::kLink) {
    AppendErrorLog(UiText(kLogLinkSkipped) + m_entry.strName + "\r\n");
    return kPassOver;
  }
  return strTarget.IsEmpty() ? kNothingToWrite : kAdmit;
}

void CUnRar::EntryWritten(const CString& strPath) {
  // A copy has the time of its own header, not of the file it copies.
  if (m_entry.nKind == ReaderEntry::kHardLink && m_entry.bHasTime) SetFileTimeUtc(strPath, m_entry.ftTime);
  if (HasUnixMode(m_rarEntry))
    bfwin::SetPosixPermissions(strPath, m_rarEntry.nAttr);
  else
    ::SetFileAttributes(strPath, HasWindowsAttributes(m_rarEntry) ? m_rarEntry.nAttr & kKeptAttributes
                                                                  : FILE_ATTRIBUTE_ARCHIVE);
}

void CUnRar::WalkEnded(BOOL) {
  const rar::Error nError = m_nWalkEnd;
  if (nError == rar::Error::kEndOfArchive && m_bEndMissing) {
    // An archive cut short after an entry is told by the log alone.
    AppendErrorLog(UiText(kLogDamaged) + m_strArchiveName + "\r\n");
    return;
  }
  if (nError == rar::Error::kOk || nError == rar::Error::kEndOfArchive) return;
  m_strResultFolder = "";
  if (m_bWalkTold) return;
  if (nError == rar::Error::kNoPassword) {
    AppendErrorLog(UiText(kLogPasswordCancelled) + m_strArchiveName + "\r\n");
    return;
  }
  AppendErrorLog(UiText(kLogDamaged) + m_strArchiveName + "\r\n");
  ShowError(ProcessErrorText(nError));
}

CString CUnRar::TargetOf(const CString& strName, BOOL bFlat) {
  const CString strTarget = CExtractRun::TargetOf(strName, bFlat);
  if (m_entry.nKind != ReaderEntry::kFolder || strName != m_entry.strName || strTarget.IsEmpty()) return strTarget;
  // With its separator a folder counts as the top folder; a run that drops the
  // entries' folders makes none.
  return bFlat ? CString() : strTarget + "\\";
}

void CUnRar::CloseArchive() {
  m_pArchive.reset();
  CExtractRun::CloseArchive();
}

BOOL CUnRar::IsArchiveOpen() { return m_pArchive != nullptr; }

PrescanResult CUnRar::Prescan() {
  CPrescanWalk walk;
  m_nTotal = 0;
  m_bListing = TRUE;
  while (NextEntry()) {
    m_nTotal += m_entry.nCounted;
    AddToPrescan(walk);
    SkipData(FALSE);
  }
  m_bListing = FALSE;
  // An archive that cannot be read through is said so by the extraction that follows.
  const PrescanResult result = walk.Finish(Options());
  RestartWalk();
  return result;
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnRar::ListArchive(LPCTSTR lpszPath, RarListing& listing) {
  m_bPasswordRefused = FALSE;
  m_bListing = TRUE;
  if (!Open(lpszPath, rar::CArchive::Mode::kList)) {
    m_bListing = FALSE;
    return FALSE;
  }
  unsigned nMethodBits = 0;
  UINT nMaxUnpVer = 0;
  WalkListed([&] {
    RarListing::Entry entry;
    entry.strName = (m_rarEntry.bDirectory ? "d" : "f") + m_entry.strName;
    entry.nSize = m_entry.nCounted;
    entry.nPackedSize = m_rarEntry.nPackSize;
    entry.nTime = DosTimeOf(m_rarEntry, m_info.nFormat);
    listing.entries.push_back(entry);
    listing.nTotalSize += entry.nSize;
    listing.nTotalPacked += entry.nPackedSize;
    if (m_rarEntry.nUnpVer > nMaxUnpVer) nMaxUnpVer = m_rarEntry.nUnpVer;
    if (m_rarEntry.nMethod >= 0x30 && m_rarEntry.nMethod <= 0x35) nMethodBits |= 1u << (m_rarEntry.nMethod - 0x30);
  });
  m_bListing = FALSE;
  // What the main header says, read once the walk began: encrypted, it comes with
  // the first entry.
  const rar::ArchiveInfo& info = m_info;
  if (info.bSolid && info.bVolume)
    listing.strKind = info.bFirstVolume ? "Multi(Main)/Solid" : "Multi(Sub)/Solid";
  else if (info.bSolid)
    listing.strKind = UiText(IDS_READER_KIND_SOLID);
  else if (info.bVolume)
    listing.strKind = info.bFirstVolume ? UiText(IDS_RAR_KIND_MULTI_MAIN) : UiText(IDS_RAR_KIND_MULTI_SUB);
  else
    listing.strKind = UiText(IDS_READER_KIND_NORMAL);
  CString strDigits;
  strDigits.Format("%u", nMaxUnpVer);
  listing.strVersion = "Version " + strDigits.Left(1) + "." + strDigits.Mid(1);
  for (int k = 0; k < 6; ++k) {
    if (!(nMethodBits & (1u << k))) continue;
    if (!listing.strMethods.IsEmpty()) listing.strMethods += "/";
    listing.strMethods += UiText(kMethodTexts[k]);
  }
  const rar::Error nError = m_nWalkEnd;
  // Encrypted headers that could not be read, for want of the password or by damage,
  // say no more than that.
  if (info.bHeadersEncrypted && (nError == rar::Error::kNoPassword || nError == rar::Error::kWrongPassword ||
                                 nError == rar::Error::kDamagedHeader)) {
    listing.strMethods = listing.strVersion = "-";
    listing.strKind = UiText(IDS_READER_KIND_ENCRYPTED);
  }
  // A listing shows what the volumes at hand hold.
  if (nError != rar::Error::kOk && nError != rar::Error::kEndOfArchive && nError != rar::Error::kNoPassword &&
      nError != rar::Error::kMissingVolume && !m_bWalkTold)
    ShowError(ProcessErrorText(nError));
  return TRUE;
}

void CUnRar::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  RarListing listing;
  // A failure was told by its message.
  if (!StartListing(lister, [&](LPCTSTR lpszPath) { return ListArchive(lpszPath, listing); }, NULL)) return;
  for (const RarListing::Entry& entry : listing.entries)
    lister.Add(entry.strName, entry.nSize, entry.nPackedSize, entry.nTime);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.SetMethods(listing.strMethods);
  lister.SetVersion(listing.strVersion);
  lister.SetNote(listing.strKind);
  lister.Listed();
}
