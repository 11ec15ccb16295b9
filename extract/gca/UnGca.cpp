#include "UnGca.h"

#include <afxwin.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "GcaArchive.h"
#include "GcaFormat.h"
#include "GcaPasswordDlg.h"
#include "ProgressDlg.h"

namespace {

const char kAllCaption[] = "[GCA書庫 解凍] ";
const char kSelectedCaption[] = "[GCA書庫 単解凍] ";
const char kOpenCaption[] = "[GCA書庫内オープン] ";
const char kPrompt[] = "ﾊﾟｽﾜｰﾄﾞを入力、または、ｷｰﾌｧｲﾙを指定してください\r\n->";
const char kEmptyPassword[] = "パスワードが入力されていません。";
const char kKeyFileFailed[] = "キーファイルが開けません。";
const char kWrongPassword[] = "パスワードが違います。";
const char kWrongKeyFile[] = "キーファイルが違います。";
const char kGivingUp[] = "パスワードが異なるため終了します。";
const char kNotGca[] = "GCA書庫ではありません。";
const char kInitFailed[] = "GCA書庫の初期化に失敗しました。";
const char kExtractFailed[] = "GCA書庫の解凍に失敗しました。";
const char kCountFailed[] = "ファイル数の取得に失敗しました。";
const char kWriteFailedText[] = "ファイルの書き込みに失敗しました。";
const char kCrcFailedText[] = "ファイルのCRCが異常です。";
const char kExistsQuestion[] = "出力先にファイルが既に存在します。\r\n上書きしますか？";

const short kOpenIntoFolder = 2;
const int kTries = 3;
const int kAnswerOverwrite = 0, kAnswerSkip = 1;

}  // namespace

CUnGca::CUnGca() { ResetRunState(); }
CUnGca::~CUnGca() { EndReaderProgress(m_pProgress); }

void CUnGca::ResetRunState() {
  m_nRunMode = 0;
  m_nFileCounter = 0;
  m_bMessageShown = FALSE;
  m_bQuestionAsked = FALSE;
  m_bOverwrite = FALSE;
  m_bAskOverwrite = TRUE;
  m_nLastPosition = 0;
}

// ---------------------------------------------------------------------------
// The credential.

BOOL CUnGca::AskCredential(GcaArchive& archive, BOOL bMessages) {
  CAppSettings* pSettings = m_pSettings;
  for (int nTry = 0; nTry < kTries; ++nTry) {
    short nKind = 0;
    CString strKey;
    if (nTry == 0 && bMessages && HasCachedKey()) {
      // The credential that opened this archive's listing.
      nKind = pSettings->m_nGcaKeyKind;
      strKey = pSettings->m_strGcaKey;
    } else {
      for (;;) {
        CProgressHold hold(m_pProgress);
        CGcaPasswordDlg dlg;
        dlg.m_strPrompt = kPrompt + m_strArchiveName;
        if (dlg.DoModal() != IDOK) return FALSE;
        nKind = dlg.m_nKind;
        if (nKind == CGcaPasswordDlg::kKeyFile) {
          if (GcaArchive::KeyFileDigest(dlg.m_strKeyFile, strKey)) break;
          AfxMessageBox(kKeyFileFailed, MB_OKCANCEL);
        } else {
          if (!dlg.m_strPassword.IsEmpty()) {
            strKey = dlg.m_strPassword;
            break;
          }
          AfxMessageBox(kEmptyPassword, MB_OKCANCEL);
        }
      }
    }
    archive.SetPassword(strKey);
    archive.SetUsePassword(TRUE);
    if (archive.GetEntryCount() > 0) {
      // Kept for the chosen-entry runs of the same archive.
      pSettings->m_nGcaKeyKind = nKind;
      pSettings->m_strGcaKey = strKey;
      pSettings->m_strGcaKeyArchive = m_strArchivePath;
      return TRUE;
    }
    if (bMessages) {
      if (nTry + 1 < kTries)
        AfxMessageBox(nKind == CGcaPasswordDlg::kKeyFile ? kWrongKeyFile : kWrongPassword, MB_OK);
      else
        AfxMessageBox(kGivingUp, MB_OK);
    }
  }
  return FALSE;
}

BOOL CUnGca::HasCachedKey() const {
  // A credential is tried only on the archive it opened, never on the next one dropped.
  return m_pSettings->m_nGcaKeyKind != 0 && m_pSettings->m_strGcaKeyArchive == m_strArchivePath;
}

BOOL CUnGca::OpenArchive(GcaArchive& archive, const CString& strPath, BOOL bPrompt) {
  m_strArchivePath = strPath;
  if (::GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return FALSE;
  }
  // A file that is no GCA archive at all is told so, never asked for a password.
  if (!GcaArchive::IsGcaArchive(strPath)) {
    AfxMessageBox(kNotGca, MB_OK);
    return FALSE;
  }
  if (!m_pSettings->m_strGcaDefaultKey.IsEmpty()) archive.SetBuiltInKeyText(m_pSettings->m_strGcaDefaultKey);
  archive.SetStartOffset(GcaArchive::FindEmbeddedArchive(strPath));
  archive.SetArchivePath(strPath);
  if (archive.GetEntryCount() > 0) return TRUE;
  if (!archive.HeaderNeedsKey()) {
    AfxMessageBox(kExtractFailed, MB_OK);
    return FALSE;
  }
  // A header enciphered with the built-in key opens without asking.
  archive.SetPassword("");
  archive.SetUsePassword(TRUE);
  if (archive.GetEntryCount() > 0) return TRUE;
  if (bPrompt) return AskCredential(archive, TRUE);
  // A chosen-entry run tries the credential of the listing once.
  if (HasCachedKey()) {
    archive.SetPassword(m_pSettings->m_strGcaKey);
    archive.SetUsePassword(TRUE);
    if (archive.GetEntryCount() > 0) return TRUE;
  }
  AfxMessageBox(kCountFailed, MB_OK);
  return FALSE;
}

void CUnGca::InstallCallbacks(GcaArchive& archive) {
  archive.SetNotifyCallback([this](uint32_t nCode, const CString& strText) { return OnReaderNotify(nCode, strText); });
  archive.SetProgressCallback([this](uint64_t nPosition, uint64_t nTotal) { return OnReaderProgress(nPosition, nTotal); });
}

PrescanResult CUnGca::Prescan(GcaArchive& archive) {
  CPrescanWalk walk;
  const int nCount = archive.GetEntryCount();
  for (int i = 0; i < nCount; ++i) {
    CString strName = archive.GetEntryName(i);
    // A folder entry is a top folder of its own name.
    if ((archive.GetEntryAttributes(i) & kGcaFolderAttribute) && strName.Find('\\') < 0) strName += "\\";
    walk.AddEntry(strName, strName.Find('\\'));
  }
  return walk.Finish(m_pSettings);
}

// ---------------------------------------------------------------------------
// The runs.

void CUnGca::ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex) {
  BeginRun(pSettings, strArchiveName);
  ResetRunState();
  m_nRunMode = kRunAll;
  const CString strPath = ArchivePathOf(pSettings, strArchiveName);
  GcaArchive archive;
  if (!OpenArchive(archive, strPath, TRUE)) return;

  const PrescanResult prescan = Prescan(archive);
  m_nTotal = 0;
  for (int i = 0; i < archive.GetEntryCount(); ++i) m_nTotal += archive.GetEntrySize(i);
  InstallCallbacks(archive);
  if (!archive.AllocBuffers()) {
    AfxMessageBox(kInitFailed, MB_OK);
    return;
  }
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  m_strOutputFolder = pSettings->m_strOutputFolder;
  ChooseDestination(m_strOutputFolder, pSettings->m_bUnCompressAutoFolder, prescan, strFolderName, m_strBase,
                    m_strResultFolder);
  archive.SetArchivePath(strPath);
  archive.SetOutputFolder(m_strBase);
  archive.GetArchiveType();
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, "", archive.GetEntryCount(),
                                    ExtractAllCaption(kAllCaption, nIndex, nCount, strArchiveName));
  if (!archive.ExtractAll()) {
    // A stop asked for by the user needs no message.
    if (!CProgressDlg::IsStopRequested()) AfxMessageBox(kExtractFailed, MB_OK);
    m_strResultFolder = "";
  }
  archive.FreeBuffers();
  EndReaderProgress(m_pProgress);
}

int CUnGca::ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                            short nOpenMode) {
  BeginRun(pSettings, strArchiveName);
  ResetRunState();
  m_nRunMode = kRunSelected;
  const CString strWorkFolder = theApp.m_szWorkFolder;
  if (!PrepareWorkFolder(nOpenMode, strWorkFolder)) return 0;
  // Entries opened from the archive replace their earlier copies without a question.
  if (nOpenMode != kOpenIntoFolder) m_bAskOverwrite = FALSE;
  const CString strPath = ArchivePathOf(pSettings, strArchiveName);
  GcaArchive archive;
  if (!OpenArchive(archive, strPath, FALSE)) return 0;

  // The chosen names in archive order.
  std::vector<int> chosen;
  m_nTotal = 0;
  const int nCount = archive.GetEntryCount();
  for (int i = 0, k = 0; i < nCount && k < nEntryCount; ++i) {
    if (archive.GetEntryName(i) != pEntryNames[k]) continue;
    chosen.push_back(i);
    m_nTotal += archive.GetEntrySize(i);
    ++k;
  }
  const PrescanResult prescan = PrescanChosenEntries(pSettings, pEntryNames, nEntryCount, FALSE, "\\");
  InstallCallbacks(archive);
  if (!archive.AllocBuffers()) {
    AfxMessageBox(kInitFailed, MB_OK);
    return 0;
  }
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  ChooseChosenDestination(pSettings, nOpenMode, prescan, strFolderName, strWorkFolder, m_strOutputFolder, m_strBase,
                          m_strResultFolder);
  archive.SetArchivePath(strPath);
  archive.SetOutputFolder(m_strBase);
  archive.GetArchiveType();
  const CString strFirst = nEntryCount > 0 ? theApp.m_fileUtil.GetFileName(pEntryNames[0]) : CString();
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, strFirst, nEntryCount,
                                    ExtractSelectedCaption(nOpenMode, kSelectedCaption, kOpenCaption, strArchiveName));
  CStringArray written;
  BOOL bEnded = FALSE;
  for (int i : chosen) {
    m_nLastPosition = 0;
    if (!archive.ExtractOne(i)) {
      if (!CProgressDlg::IsStopRequested()) AfxMessageBox(kExtractFailed, MB_OK);
      bEnded = TRUE;
      break;
    }
    written.Add(archive.GetEntryName(i));
  }
  archive.FreeBuffers();
  EndReaderProgress(m_pProgress);
  if (bEnded || CProgressDlg::IsStopRequested()) return 0;
  OpenWrittenEntries(pSettings, nOpenMode, m_strResultFolder, strWorkFolder, written);
  return 0;
}

void CUnGca::ListEntries(CMainFilerDlg*) {
  // The archive views belong to the filer's main dialog, which reads the entries
  // through the reader library itself; until it shows archives there is nothing to list.
}

// ---------------------------------------------------------------------------
// The reader's events.

int CUnGca::OnReaderNotify(uint32_t nCode, const CString& strText) {
  switch (nCode) {
    case kGcaNotifyEntryBegins:
      if (m_nRunMode == kRunAll)
        m_fileText.Show(m_pProgress, theApp.m_fileUtil.GetFileName(strText), ++m_nFileCounter, "");
      return 0;
    case kGcaNotifyWriteFailed:
    case kGcaNotifyEntryCrc:
      if (!m_bMessageShown) {
        m_bMessageShown = TRUE;
        CProgressHold hold(m_pProgress);
        AfxMessageBox(nCode == kGcaNotifyEntryCrc ? kCrcFailedText : kWriteFailedText, MB_OK);
      }
      return 1;
    case kGcaNotifyExists: {
      if (!m_bAskOverwrite) return kAnswerOverwrite;
      if (!m_bQuestionAsked) {
        m_bQuestionAsked = TRUE;
        CProgressHold hold(m_pProgress);
        m_bOverwrite = AfxMessageBox(kExistsQuestion, MB_YESNO) == IDYES;
      }
      return m_bOverwrite ? kAnswerOverwrite : kAnswerSkip;
    }
    default:
      return 0;
  }
}

int CUnGca::OnReaderProgress(uint64_t nPosition, uint64_t) {
  if (nPosition > m_nLastPosition) {
    CountDown(m_nRemaining, nPosition - m_nLastPosition);
    m_nLastPosition = nPosition;
  }
  return CProgressDlg::IsStopRequested() ? 0 : 1;
}
