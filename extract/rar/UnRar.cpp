#include "UnRar.h"

#include <afxwin.h>

#include "../ArchiveLister.h"
#include "BrineFarrowApp.h"
#include "ProgressDlg.h"
#include "UiText.h"
#include "resource.h"

namespace {

// The log names the stored entry; a chosen-entry run opens the files it wrote.
const ReaderFormat kFormat = {IDS_RAR_CAPTION_ALL, IDS_RAR_CAPTION_SELECTED, IDS_RAR_CAPTION_OPEN, "\\", TRUE, TRUE};
const UINT kRarOpenFailed = IDS_RAR_OPEN_FAILED;
const UINT kHeaderBroken = IDS_RAR_HEADER_BROKEN;
// Neither a wrong password nor damage: nothing here decrypts RAR data.
const char kEncrypted[] = "This RAR archive is encrypted: it cannot be read here.";
// Not damage either: libarchive decodes no entry that goes on from the one before it.
const char kSolid[] = "This RAR archive is solid: its entries that go on from an earlier one cannot be read here.";
const char kVolumePrompt[] = "Insert disk with %s and press Retry, or Cancel to stop.";
// A link entry is never made as a link; the log names it.
const UINT kLogLinkSkipped = IDS_RAR_LOG_LINK_SKIPPED;

const DWORD kFolderAttribute = 0x10;
const int kWalkBroken = -1;

const UINT kMethodTexts[] = {IDS_RAR_METHOD_STORE, IDS_RAR_METHOD_FASTEST, IDS_RAR_METHOD_FAST, IDS_RAR_METHOD_NORMAL, IDS_RAR_METHOD_GOOD, IDS_RAR_METHOD_BEST};

CString MethodText(UINT nMethod) {
  return nMethod >= 0x30 && nMethod <= 0x35 ? UiText(kMethodTexts[nMethod - 0x30]) : CString();
}

ULONGLONG Join(UINT nHigh, UINT nLow) { return (static_cast<ULONGLONG>(nHigh) << 32) | nLow; }

}  // namespace

CUnRar::CUnRar()
    : CExtractRun(kFormat),
      m_hArchive(NULL),
      m_header(),
      m_nWalkResult(ERAR_SUCCESS),
      m_bStopped(FALSE),
      m_bWriteFailed(FALSE) {}

CUnRar::~CUnRar() { EndRun(); }

// ---------------------------------------------------------------------------
// Messages.

CString CUnRar::OpenErrorText(int nCode, const CString& strPath) {
  CString str;
  switch (nCode) {
    case ERAR_NO_MEMORY: str = "Not enough memory"; break;
    case ERAR_BAD_DATA: str.Format("%s: archive header broken", static_cast<LPCTSTR>(strPath)); break;
    case ERAR_BAD_ARCHIVE: str.Format("%s is not RAR archive", static_cast<LPCTSTR>(strPath)); break;
    case ERAR_EOPEN: str.Format("Cannot open %s", static_cast<LPCTSTR>(strPath)); break;
    case ERAR_ENCRYPTED: str = kEncrypted; break;
    default: break;
  }
  return str;
}

CString CUnRar::ProcessErrorText(int nCode) {
  switch (nCode) {
    case ERAR_BAD_DATA: return "CRC error";
    case ERAR_BAD_ARCHIVE: return "Bad volume";
    case ERAR_UNKNOWN_FORMAT: return "Unknown archive format";
    case ERAR_EOPEN: return "Volume open error";
    case ERAR_ECREATE: return "File create error";
    case ERAR_ECLOSE: return "File close error";
    case ERAR_EREAD: return "Read error";
    case ERAR_EWRITE: return "Write error";
    case ERAR_ENCRYPTED: return kEncrypted;
    case ERAR_SOLID_UNREAD: return kSolid;
    default: return CString();
  }
}

void CUnRar::ShowOpenError(int nCode, const CString& strPath) {
  const CString strText = OpenErrorText(nCode, strPath);
  if (!strText.IsEmpty()) AfxMessageBox(strText, MB_OK);
  Credentials().strRarPassword = "";
}

void CUnRar::ShowProcessError(int nCode) {
  const CString strText = ProcessErrorText(nCode);
  if (!strText.IsEmpty()) {
    CProgressHold hold(m_pProgress);
    AfxMessageBox(strText, MB_OK);
  }
  Credentials().strRarPassword = "";
}

BOOL CUnRar::EndOfWalk(int nResult) {
  // An archive cut short after an entry is told by the extraction's log alone.
  if (nResult == ERAR_END_ARCHIVE || nResult == ERAR_SUCCESS || nResult == ERAR_END_MISSING) return TRUE;
  if (nResult == kWalkBroken) return FALSE;
  CProgressHold hold(m_pProgress);
  if (nResult == ERAR_BAD_DATA)
    AfxMessageBox(UiText(kHeaderBroken), MB_OK);
  else
    AfxMessageBox(ProcessErrorText(nResult), MB_OK);
  Credentials().strRarPassword = "";
  return FALSE;
}

// ---------------------------------------------------------------------------
// The library's questions.

int CALLBACK CUnRar::ProcessCallback(UINT nMessage, LPARAM nUserData, LPARAM nP1, LPARAM nP2) {
  CUnRar* pReader = reinterpret_cast<CUnRar*>(nUserData);
  if (!pReader) return 0;
  switch (nMessage) {
    case UCM_CHANGEVOLUME:
      return nP2 == RAR_VOL_ASK ? pReader->AskForVolume(reinterpret_cast<LPCTSTR>(nP1)) : 0;
    case UCM_PROCESSDATA:
      if (CProgressDlg::IsStopRequested()) {
        pReader->m_bStopped = TRUE;
        return -1;
      }
      if (pReader->m_output.IsOpen() &&
          !pReader->m_output.Write(reinterpret_cast<const void*>(nP1), static_cast<size_t>(nP2))) {
        pReader->m_bWriteFailed = TRUE;
        return -1;
      }
      CountDown(pReader->m_nRemaining, static_cast<ULONGLONG>(nP2));
      return 0;
    default:
      // A password would not help: the data cannot be decrypted here.
      return nMessage == UCM_NEEDPASSWORD ? -1 : 0;
  }
}

// A window program has no console to wait on: the question is a message box,
// and Cancel gives up, so a volume that never comes does not bring it back.
int CUnRar::AskForVolume(LPCTSTR lpszVolume) {
  CString strText;
  strText.Format(kVolumePrompt, lpszVolume);
  CProgressHold hold(m_pProgress);
  return AfxMessageBox(strText, MB_RETRYCANCEL) == IDRETRY ? 0 : -1;
}

// ---------------------------------------------------------------------------
// The format's steps.

BOOL CUnRar::Open(const CString& strPath, UINT nMode, UINT* pFlags) {
  CloseArchive();
  m_nWalkResult = ERAR_SUCCESS;
  m_entry = ReaderEntry();
  CString strName = strPath;
  RAROpenArchiveDataEx data = {};
  data.ArcName = strName.GetBuffer(strName.GetLength() + 1);
  data.OpenMode = nMode;
  m_hArchive = RAROpenArchiveEx(&data);
  strName.ReleaseBuffer();
  if (!m_hArchive) {
    ShowOpenError(static_cast<int>(data.OpenResult), strPath);
    return FALSE;
  }
  if (pFlags) *pFlags = data.Flags;
  RARSetCallback(m_hArchive, &CUnRar::ProcessCallback, reinterpret_cast<LPARAM>(this));
  return TRUE;
}

BOOL CUnRar::OpenArchive(const CString& strPath) {
  m_strPath = strPath;
  if (Open(strPath, RAR_OM_LIST)) return TRUE;
  AfxMessageBox(UiText(kRarOpenFailed), MB_OK);
  return FALSE;
}

BOOL CUnRar::RestartWalk() { return Open(m_strPath, RAR_OM_EXTRACT); }

BOOL CUnRar::NextEntry() {
  if (!m_hArchive || m_nWalkResult != ERAR_SUCCESS) return FALSE;
  const int nResult = RARReadHeaderEx(m_hArchive, &m_header);
  if (nResult != ERAR_SUCCESS) {
    m_nWalkResult = nResult;
    return FALSE;
  }
  m_entry.strName = m_header.FileName;
  m_entry.nKind = m_header.RedirType != RAR_REDIR_NONE        ? ReaderEntry::kLink
                  : (m_header.FileAttr & kFolderAttribute) != 0 ? ReaderEntry::kFolder
                                                                : ReaderEntry::kFile;
  m_entry.nCounted = Join(m_header.UnpSizeHigh, m_header.UnpSize);
  m_entry.strLevel = MethodText(m_header.Method);
  FILETIME ftLocal;
  m_entry.bHasTime = DosDateTimeToFileTime(HIWORD(m_header.FileTime), LOWORD(m_header.FileTime), &ftLocal) &&
                     LocalFileTimeToFileTime(&ftLocal, &m_entry.ftTime);
  return TRUE;
}

void CUnRar::SkipData(BOOL bCountDown) {
  if (bCountDown) CountDown(m_nRemaining, m_entry.nCounted);
  if (!m_hArchive || m_nWalkResult != ERAR_SUCCESS) return;
  const int nResult = RARProcessFile(m_hArchive, RAR_SKIP, NULL, NULL);
  if (nResult == ERAR_SUCCESS) return;
  ShowProcessError(nResult);
  m_nWalkResult = kWalkBroken;
}

CUnRar::DataResult CUnRar::ReadData(const CString&) {
  m_bStopped = m_bWriteFailed = FALSE;
  const int nResult = RARProcessFile(m_hArchive, RAR_TEST, NULL, NULL);
  if (nResult == ERAR_SUCCESS) return kDataWritten;
  if (m_bWriteFailed) return kDataWriteFailed;
  // Every byte came, but not those the header describes: the file stays, the log
  // names it, and the walk goes on.
  if (nResult == ERAR_BAD_CHECK) return kDataCheckFailed;
  // The library's data errors (damage, encryption, a missing volume) end the run, as
  // a solid archive's later entries could not be read past them.
  if (!m_bStopped) ShowProcessError(nResult);
  m_nWalkResult = kWalkBroken;
  return kDataStopped;
}

CUnRar::Admission CUnRar::AdmitEntry(const CString& strTarget) {
  if (m_entry.nKind == ReaderEntry::kLink) {
    AppendErrorLog(UiText(kLogLinkSkipped) + m_entry.strName + "\r\n");
    return kPassOver;
  }
  return strTarget.IsEmpty() ? kNothingToWrite : kAdmit;
}

void CUnRar::EntryWritten(const CString& strPath) { ::SetFileAttributes(strPath, FILE_ATTRIBUTE_ARCHIVE); }

void CUnRar::WalkEnded(BOOL) {
  if (m_nWalkResult == ERAR_END_MISSING) AppendErrorLog(UiText(kLogDamaged) + m_strArchiveName + "\r\n");
  if (!EndOfWalk(m_nWalkResult)) m_strResultFolder = "";
}

CString CUnRar::TargetOf(const CString& strName, BOOL bFlat) {
  const CString strTarget = CExtractRun::TargetOf(strName, bFlat);
  if (m_entry.nKind != ReaderEntry::kFolder || strName != m_entry.strName || strTarget.IsEmpty()) return strTarget;
  // With its separator a folder counts as the top folder; a run that drops the
  // entries' folders makes none.
  return bFlat ? CString() : strTarget + "\\";
}

void CUnRar::CloseArchive() {
  if (m_hArchive) RARCloseArchive(m_hArchive);
  m_hArchive = NULL;
  CExtractRun::CloseArchive();
}

BOOL CUnRar::IsArchiveOpen() { return m_hArchive != NULL; }

PrescanResult CUnRar::Prescan() {
  CPrescanWalk walk;
  m_nTotal = 0;
  while (NextEntry()) {
    m_nTotal += m_entry.nCounted;
    AddToPrescan(walk);
    SkipData(FALSE);
  }
  // An archive that cannot be read through is said so by the extraction that follows.
  const PrescanResult result = walk.Finish(Options());
  RestartWalk();
  return result;
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnRar::ListArchive(LPCTSTR lpszPath, RarListing& listing) {
  UINT nFlags = 0;
  if (!Open(lpszPath, RAR_OM_LIST, &nFlags)) return FALSE;
  unsigned nMethodBits = 0;
  UINT nMaxUnpVer = 0;
  WalkListed([&] {
    RarListing::Entry entry;
    entry.strName = ((m_header.FileAttr & kFolderAttribute) ? "d" : "f") + m_entry.strName;
    entry.nSize = m_entry.nCounted;
    entry.nPackedSize = Join(m_header.PackSizeHigh, m_header.PackSize);
    entry.nTime = m_header.FileTime;
    listing.entries.push_back(entry);
    listing.nTotalSize += entry.nSize;
    listing.nTotalPacked += entry.nPackedSize;
    if (m_header.UnpVer > nMaxUnpVer) nMaxUnpVer = m_header.UnpVer;
    if (m_header.Method >= 0x30 && m_header.Method <= 0x35) nMethodBits |= 1u << (m_header.Method - 0x30);
  });
  const int nResult = m_nWalkResult;
  const BOOL bSolid = (nFlags & ROADF_SOLID) != 0;
  const BOOL bVolume = (nFlags & ROADF_VOLUME) != 0;
  const BOOL bFirst = (nFlags & ROADF_FIRSTVOLUME) != 0;
  if (bSolid && bVolume)
    listing.strKind = bFirst ? "Multi(Main)/Solid" : "Multi(Sub)/Solid";
  else if (bSolid)
    listing.strKind = UiText(IDS_READER_KIND_SOLID);
  else if (bVolume)
    listing.strKind = bFirst ? UiText(IDS_RAR_KIND_MULTI_MAIN) : UiText(IDS_RAR_KIND_MULTI_SUB);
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
  if (nResult == ERAR_ENCRYPTED || (nFlags & ROADF_ENCHEADERS)) {
    listing.strMethods = listing.strVersion = "-";
    listing.strKind = UiText(IDS_READER_KIND_ENCRYPTED);
  }
  EndOfWalk(nResult);
  return TRUE;
}

void CUnRar::ListEntries(CMainFilerDlg* pDialog, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(pDialog);
  RarListing listing;
  // A failure was told by the library's message.
  if (!StartListing(lister, [&](LPCTSTR lpszPath) { return ListArchive(lpszPath, listing); }, NULL)) return;
  for (const RarListing::Entry& entry : listing.entries)
    lister.Add(entry.strName, entry.nSize, entry.nPackedSize, entry.nTime);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.SetMethods(listing.strMethods);
  lister.SetVersion(listing.strVersion);
  lister.SetNote(listing.strKind);
  lister.Listed();
}
