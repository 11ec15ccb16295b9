#include "UnGca.h"

#include <afxwin.h>

#include "../ArchiveLister.h"
#include "BrineFarrowApp.h"
#include "GcaArchive.h"
#include "GcaFormat.h"
#include "GcaPasswordDlg.h"
#include "PasswordDlg.h"
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kPrompt = IDS_GCA_PROMPT;
const UINT kEmptyPassword = IDS_GCA_EMPTY_PASSWORD;
const UINT kKeyFileFailed = IDS_GCA_KEY_FILE_FAILED;
const UINT kWrongPassword = IDS_GCA_WRONG_PASSWORD;
const UINT kWrongKeyFile = IDS_GCA_WRONG_KEY_FILE;
const UINT kGivingUp = IDS_GCA_GIVING_UP;
const UINT kNotGca = IDS_GCA_NOT_GCA;
const UINT kInitFailed = IDS_GCA_INIT_FAILED;
const UINT kExtractFailed = IDS_GCA_EXTRACT_FAILED;
const UINT kCountFailed = IDS_GCA_COUNT_FAILED;
const UINT kCrcFailedText = IDS_GCA_CRC_FAILED;
const UINT kExistsQuestion = IDS_GCA_EXISTS_QUESTION;

// Names part their levels with '\\' alone; the log names the file written; the
// entries' folders are always made; a read-only file that the answer replaces is
// replaced as well, once the new one is whole.
const ReaderFormat kFormat = {IDS_GCA_CAPTION_ALL, IDS_GCA_CAPTION_SELECTED, IDS_GCA_CAPTION_OPEN, "\\", FALSE, FALSE,
                              TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE};

const int kTries = 3;

// The header's notices: a failed check, an unknown form and a key that does not fit
// refuse the header, never read it on under damaged names; a header enciphered with
// the built-in key is tried with it.
int AnswerHeaderNotice(uint32_t nCode, const CString&) {
  switch (nCode) {
    case kGcaNotifyHeaderCrc:
    case kGcaNotifyWrongKey:
    case kGcaNotifyUnknownHead:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

CUnGca::CUnGca() : CExtractRun(kFormat) {}

CUnGca::~CUnGca() { EndRun(); }

void CUnGca::ExtractAll(const ExtractRequest& request, CRunContext& context) {
  m_bPrompt = TRUE;
  CExtractRun::ExtractAll(request, context);
}

int CUnGca::ExtractSelected(const ExtractRequest& request, CRunContext& context) {
  m_bPrompt = FALSE;
  return CExtractRun::ExtractSelected(request, context);
}

void CUnGca::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  if (!lister.IsReady()) return;
  lister.Begin();
  m_strArchivePath = lister.ArchivePath();
  m_pArchive.reset(new GcaArchive());
  // The listing asks for the credential and caches the one that opens the header,
  // for the extractions of the same archive that follow.
  m_bPrompt = TRUE;
  m_bListing = TRUE;
  if (!OpenWithCredential(m_strArchivePath)) {
    m_pArchive.reset();
    lister.SetNote(UiText(IDS_READER_KIND_ENCRYPTED));
    lister.SetMethods(UiText(IDS_READER_UNKNOWN));
    lister.SetVersion(UiText(IDS_READER_UNKNOWN));
    lister.Listed();
    return;
  }
  GcaArchive& archive = *m_pArchive;
  const int nCount = archive.GetEntryCount();
  const BOOL bSolid = archive.GetArchiveType() == 1;
  ULONGLONG nTotal = 0;
  ULONGLONG nPacked = 0;
  for (int i = 0; i < nCount; ++i) {
    const ULONGLONG nSize = archive.GetEntrySize(i);
    // A solid archive's entries share one stream: none has a stored size of its own.
    const ULONGLONG nEntryPacked = bSolid ? ~0ull : archive.GetEntryPackedSize(i);
    const FILETIME ftTime = archive.GetEntryTime(i);
    WORD nDate = 0;
    WORD nTime = 0;
    ::FileTimeToDosDateTime(&ftTime, &nDate, &nTime);
    const CString strTyped = ((archive.GetEntryAttributes(i) & FILE_ATTRIBUTE_DIRECTORY) ? "d" : "f") +
                             archive.GetEntryName(i);
    lister.Add(strTyped, nSize, nEntryPacked, (static_cast<DWORD>(nDate) << 16) | nTime);
    nTotal += nSize;
    if (!bSolid) nPacked += archive.GetEntryPackedSize(i);
    lister.Step(i * 100ull, nCount * 100ull);
  }
  if (bSolid) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesEx(m_strArchivePath, GetFileExInfoStandard, &data))
      nPacked = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  lister.SetTotals(nTotal, nPacked);
  lister.SetMethods(bSolid ? UiText(IDS_READER_KIND_SOLID) : UiText(IDS_READER_KIND_NORMAL));
  m_pArchive.reset();
  lister.Listed();
}

// ---------------------------------------------------------------------------
// The credential.

CUnGca::HeaderState CUnGca::AskCredential() {
  GcaArchive& archive = *m_pArchive;
  for (int nTry = 0; nTry < kTries; ++nTry) {
    short nKind = 0;
    CString strKey;
    if (nTry == 0 && HasCachedKey()) {
      // The credential that opened this archive's listing.
      nKind = Credentials().nGcaKeyKind;
      strKey = Credentials().strGcaKey;
    } else {
      for (;;) {
        CProgressHold hold(m_pProgress);
        CGcaPasswordDlg dlg;
        dlg.m_strPrompt = UiText(kPrompt) + m_strArchiveName;
        if (dlg.DoModal() != IDOK) return kHeaderNeedsKey;
        nKind = dlg.m_nKind;
        if (nKind == CGcaPasswordDlg::kKeyFile) {
          if (GcaArchive::KeyFileDigest(dlg.m_strKeyFile, strKey)) break;
          AfxMessageBox(UiText(kKeyFileFailed), MB_OKCANCEL);
        } else {
          if (!dlg.m_strPassword.IsEmpty()) {
            strKey = dlg.m_strPassword;
            break;
          }
          AfxMessageBox(UiText(kEmptyPassword), MB_OKCANCEL);
        }
      }
    }
    archive.SetPassword(strKey);
    archive.SetUsePassword(TRUE);
    const HeaderState state = ReadHeader();
    if (state == kHeaderRead) {
      // Kept for the selected-entry runs of the same archive.
      CredentialCache& cache = Credentials();
      cache.nGcaKeyKind = nKind;
      cache.strGcaKey = strKey;
      cache.strGcaKeyArchive = m_strArchivePath;
      return kHeaderRead;
    }
    // The key fitted: no other credential mends the header.
    if (state == kHeaderDamaged) return kHeaderDamaged;
    if (nTry + 1 < kTries)
      TellWrongBeforeAskingAgain(nKind == CGcaPasswordDlg::kKeyFile ? UiText(kWrongKeyFile) : UiText(kWrongPassword));
    else
      AfxMessageBox(UiText(kGivingUp), MB_OK);
  }
  return kHeaderNeedsKey;
}

BOOL CUnGca::HasCachedKey() const {
  // A credential is tried only on the archive it opened, never on the next one dropped.
  const CredentialCache& cache = const_cast<CUnGca*>(this)->Credentials();
  return cache.nGcaKeyKind != 0 && cache.strGcaKeyArchive == m_strArchivePath;
}

CUnGca::HeaderState CUnGca::ReadHeader() {
  GcaArchive& archive = *m_pArchive;
  // An archive of no entries is read as well.
  if (archive.GetEntryCount() > 0) return kHeaderRead;
  if (archive.HeaderNeedsKey()) return kHeaderNeedsKey;
  return archive.HeaderDamaged() ? kHeaderDamaged : kHeaderRead;
}

BOOL CUnGca::TellDamagedHeader() {
  if (m_bListing)
    AfxMessageBox(UiText(kExtractFailed), MB_OK);
  else
    AppendErrorLog(UiText(kLogDamaged) + m_strArchiveName + "\r\n");
  return FALSE;
}

BOOL CUnGca::OpenWithCredential(const CString& strPath) {
  // A file that is no GCA archive at all is told so, never asked for a password.
  if (!GcaArchive::IsGcaArchive(strPath)) {
    AfxMessageBox(UiText(kNotGca), MB_OK);
    return FALSE;
  }
  GcaArchive& archive = *m_pArchive;
  const CString& strDefaultKey = m_pRequest->passwords.strGcaDefaultKey;
  if (!strDefaultKey.IsEmpty()) archive.SetBuiltInKeyText(strDefaultKey);
  archive.SetStartOffset(GcaArchive::FindEmbeddedArchive(strPath));
  archive.SetArchivePath(strPath);
  archive.SetNotifyCallback(&AnswerHeaderNotice);
  HeaderState state = ReadHeader();
  if (state == kHeaderNeedsKey) {
    if (m_bPrompt) {
      state = AskCredential();
      if (state == kHeaderNeedsKey) return FALSE;
    } else if (HasCachedKey()) {
      // A selected-entry run tries the credential of the listing once.
      archive.SetPassword(Credentials().strGcaKey);
      archive.SetUsePassword(TRUE);
      state = ReadHeader();
    }
  }
  switch (state) {
    case kHeaderRead:
      return TRUE;
    case kHeaderDamaged:
      return TellDamagedHeader();
    case kHeaderNeedsKey:
      break;
  }
  AfxMessageBox(UiText(kCountFailed), MB_OK);
  return FALSE;
}

// ---------------------------------------------------------------------------
// The entry table.

BOOL CUnGca::OpenArchive(const CString& strPath) {
  m_strArchivePath = strPath;
  m_bCrcShown = m_bQuestionAsked = m_bOverwrite = FALSE;
  m_folders.clear();
  // The library reads the file itself; m_input tells the run the archive is open.
  if (!m_input.Open(strPath)) {
    AfxMessageBox(UiText(kReaderOpenFailed), MB_OK);
    return FALSE;
  }
  m_pArchive.reset(new GcaArchive);
  if (!OpenWithCredential(strPath)) {
    CloseArchive();
    return FALSE;
  }
  if (!m_pArchive->AllocBuffers()) {
    AfxMessageBox(UiText(kInitFailed), MB_OK);
    CloseArchive();
    return FALSE;
  }
  // The stop button ends the decoding at its next block.
  m_pArchive->SetProgressCallback([this](uint64_t, uint64_t) { return IsStopped() ? 0 : 1; });
  RestartWalk();
  return TRUE;
}

void CUnGca::CloseArchive() {
  for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it) ::SetFileAttributes(it->first, it->second);
  m_folders.clear();
  if (m_pArchive) m_pArchive->FreeBuffers();
  m_pArchive.reset();
  m_input.Close();
}

BOOL CUnGca::RestartWalk() {
  m_nIndex = 0;
  m_nCurrent = -1;
  m_bWalkLost = FALSE;
  return TRUE;
}

PrescanResult CUnGca::Prescan() {
  CPrescanWalk walk;
  m_nTotal = 0;
  while (NextEntry()) {
    CString strName = m_entry.strName;
    // A folder entry is a top folder of its own name.
    if (m_entry.nKind == ReaderEntry::kFolder && strName.Find('\\') < 0) strName += "\\";
    walk.AddEntry(strName, strName.Find('\\'));
    m_nTotal += m_entry.nCounted;
  }
  RestartWalk();
  return walk.Finish(Options());
}

BOOL CUnGca::NextEntry() {
  if (!m_pArchive || m_bWalkLost || m_nIndex >= m_pArchive->GetEntryCount()) return FALSE;
  m_nCurrent = m_nIndex++;
  GcaArchive& archive = *m_pArchive;
  m_entry.strName = archive.GetEntryName(m_nCurrent);
  m_entry.nKind =
      (archive.GetEntryAttributes(m_nCurrent) & kGcaFolderAttribute) ? ReaderEntry::kFolder : ReaderEntry::kFile;
  m_entry.nCounted = archive.GetEntrySize(m_nCurrent);
  m_entry.bHasTime = TRUE;
  m_entry.ftTime = archive.GetEntryTime(m_nCurrent);
  return TRUE;
}

void CUnGca::SkipData(BOOL bCountDown) {
  // The library finds each entry's data itself when it is read.
  if (bCountDown) CountDown(m_nRemaining, m_entry.nCounted);
}

// ---------------------------------------------------------------------------
// One entry.

CExtractRun::Admission CUnGca::AdmitEntry(const CString& strTarget) {
  if (m_entry.nKind == ReaderEntry::kFolder && !strTarget.IsEmpty() && IsSafeEntryPath(strTarget)) {
    const CString strPath = m_strBase + EntryPathOnDisk(strTarget);
    if (!PathCrossesLink(m_strOutputFolder, strPath))
      m_folders.emplace_back(strPath, m_pArchive->GetEntryAttributes(m_nCurrent));
  }
  return kAdmit;
}

EntryQuestion CUnGca::AskExisting(const CString&, CString&, CString& strPath, BOOL) {
  if (::GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES) return kEntryWrite;
  if (!m_bQuestionAsked) {
    m_bQuestionAsked = TRUE;
    CProgressHold hold(m_pProgress);
    m_bOverwrite = AfxMessageBox(UiText(kExistsQuestion), MB_YESNO) == IDYES;
  }
  return m_bOverwrite ? kEntryWrite : kEntrySkip;
}

CExtractRun::DataResult CUnGca::ReadData(const CString&) {
  CEntryOutput& output = m_output;
  std::atomic<ULONGLONG>& remaining = m_nRemaining;
  const GcaArchive::ReadResult result =
      m_pArchive->ReadEntry(m_nCurrent, [&output, &remaining](const uint8_t* pData, size_t nBytes) {
        if (!output.Write(pData, nBytes)) return false;
        CountDown(remaining, nBytes);
        return true;
      });
  switch (result) {
    case GcaArchive::kReadDone:
      return kDataWritten;
    case GcaArchive::kReadCrcFailed:
      // Told once a run, besides the log's line for each file.
      if (!m_bCrcShown) {
        m_bCrcShown = TRUE;
        CProgressHold hold(m_pProgress);
        AfxMessageBox(UiText(kCrcFailedText), MB_OK);
      }
      return kDataCheckFailed;
    case GcaArchive::kReadWriteFailed:
      return kDataWriteFailed;
    case GcaArchive::kReadStopped:
      return kDataStopped;
    case GcaArchive::kReadDamaged:
      break;
  }
  // Past damage a solid stream cannot be followed: the walk ends there.
  if (m_pArchive->GetArchiveType() == 1) m_bWalkLost = TRUE;
  return kDataDamaged;
}

void CUnGca::EntryWritten(const CString& strPath) {
  ::SetFileAttributes(strPath, m_pArchive->GetEntryAttributes(m_nCurrent) & ~static_cast<DWORD>(kGcaFolderAttribute));
}
