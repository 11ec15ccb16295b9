#include "GcaCompress.h"

#include <afxwin.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "CompressFrame.h"
#include "ExternalArchiver.h"
#include "GcaPasswordDlg.h"

namespace {

const char kPrompt[] = "ﾊﾟｽﾜｰﾄﾞを入力、または、ｷｰﾌｧｲﾙを指定してください";
const char kEmptyPassword[] = "パスワードが入力されていません。";
const char kKeyFileFailed[] = "キーファイルが開けません。";
const char kStartFailed[] = "GCA書庫を作成するプログラムを起動できませんでした。\r\n処理を中断します。";
const char kExitFailed[] = "GCA書庫の作成に失敗しました。(終了コード %d)\r\n処理を中断します。";

// The name without its extension, as the archive's name.
CString WithoutExtension(const CString& strName) {
  const int nDot = strName.ReverseFind('.');
  const int nSlash = strName.ReverseFind('\\');
  return nDot > nSlash && nDot > 0 ? strName.Left(nDot) : strName;
}

CString WithoutTrailingBackslash(CString strPath) {
  if (strPath.Right(1) == "\\") strPath = strPath.Left(strPath.GetLength() - 1);
  return strPath;
}

BOOL CanRead(const CString& strPath) {
  const HANDLE hFile = ::CreateFile(strPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  ::CloseHandle(hFile);
  return TRUE;
}

}  // namespace

CGcaCompress::CGcaCompress() : m_nKind(0) {}
CGcaCompress::~CGcaCompress() = default;

void CGcaCompress::BuildArguments(const CAppSettings* pSettings, short nKind, const CString& strCredential,
                                  const CString& strArchive, const CString& strSource, CStringArray& args) {
  args.RemoveAll();
  switch (pSettings->m_nGcaMode) {
    case 1: args.Add("n"); break;
    case 2: args.Add("a"); break;
    case 3: args.Add("s"); break;
    default: break;
  }
  if (pSettings->m_bGcaOptimize) args.Add("-v");
  if (pSettings->m_bGcaHeader) args.Add("-h");
  if (nKind == CGcaPasswordDlg::kPassword) {
    args.Add("-p");
    args.Add(strCredential);
  } else if (nKind == CGcaPasswordDlg::kKeyFile) {
    args.Add("-k");
    args.Add(CExternalArchiver::PathArgument(strCredential));
  }
  args.Add(CExternalArchiver::PathArgument(strArchive));
  args.Add(CExternalArchiver::PathArgument(strSource));
}

int CGcaCompress::AskPasswordOrKeyFile(CAppSettings* pSettings) {
  m_nKind = 0;
  m_strCredential.Empty();
  if (!pSettings->m_bGcaPassword) return 0;
  for (;;) {
    CGcaPasswordDlg dlg;
    dlg.m_strPrompt = kPrompt;
    if (dlg.DoModal() != IDOK) return -1;
    if (dlg.m_nKind == CGcaPasswordDlg::kKeyFile) {
      if (CanRead(dlg.m_strKeyFile)) {
        m_nKind = CGcaPasswordDlg::kKeyFile;
        m_strCredential = dlg.m_strKeyFile;
        return 0;
      }
      AfxMessageBox(kKeyFileFailed, MB_OKCANCEL);
    } else {
      if (!dlg.m_strPassword.IsEmpty()) {
        m_nKind = CGcaPasswordDlg::kPassword;
        m_strCredential = dlg.m_strPassword;
        return 0;
      }
      AfxMessageBox(kEmptyPassword, MB_OKCANCEL);
    }
  }
}

BOOL CGcaCompress::Prepare(CAppSettings* pSettings) {
  m_strProgram = CExternalArchiver::FindProgram(pSettings, CExternalArchiver::kGca);
  if (!CExternalArchiver::CheckProgram(m_strProgram)) return FALSE;
  return AskPasswordOrKeyFile(pSettings) == 0;
}

BOOL CGcaCompress::RunOne(CAppSettings* pSettings, const CString& strArchive, const CString& strSource) {
  CStringArray args;
  BuildArguments(pSettings, m_nKind, m_strCredential, strArchive, strSource, args);
  // Standard input is the null device, so a program that asks a question ends
  // instead of waiting for an answer nobody can give.
  CString strOutput;
  const int nExit = CExternalArchiver::RunForOutput(m_strProgram, args, pSettings->m_strSettingSelectedFolder,
                                                    strOutput);
  if (nExit == 0) return TRUE;
  if (nExit < 0) {
    AfxMessageBox(kStartFailed, MB_OK);
  } else {
    CString strText;
    strText.Format(kExitFailed, nExit);
    AfxMessageBox(strText, MB_OK);
  }
  return FALSE;
}

int CGcaCompress::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource) {
  if (nCount <= 0 || !Prepare(pSettings)) return 0;
  const CString strFolder = pSettings->m_strSettingSelectedFolder;
  const CString strNamed = pSettings->m_strOutputFolder + WithoutExtension(pSettings->m_strOutputName) + ".gca";
  if (nSource == writer::kSourcePanes) {
    for (int i = 0; i < nCount; ++i) {
      const CString strSource = strFolder + pNames[i];
      CString strArchive = strNamed;
      if (nCount > 1) {
        const DWORD dwAttributes = ::GetFileAttributes(strSource);
        const BOOL bFolder = dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
        strArchive = pSettings->m_strOutputFolder + (bFolder ? pNames[i] : WithoutExtension(pNames[i])) + ".gca";
      }
      if (!RunOne(pSettings, strArchive, strSource)) break;
    }
  } else {
    const CString strSource = nSource == writer::kSourceFolder ? WithoutTrailingBackslash(strFolder) : strFolder + pNames[0];
    RunOne(pSettings, strNamed, strSource);
  }
  CExternalArchiver::BringMainWindowToFront();
  return 0;
}

int CGcaCompress::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (nCount <= 0 || !Prepare(pSettings)) return 0;
  for (int i = 0; i < nCount; ++i) {
    const CString strName = nCount == 1 ? pSettings->m_strOutputName : pNames[i];
    const CString strArchive = pSettings->m_strOutputFolder + WithoutExtension(strName) + ".gca";
    if (!RunOne(pSettings, strArchive, pSettings->m_strSettingSelectedFolder + pNames[i])) break;
  }
  CExternalArchiver::BringMainWindowToFront();
  return 0;
}

int CGcaCompress::CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (nCount <= 0 || !Prepare(pSettings)) return 0;
  // Each archive is named exactly as its folder.
  for (int i = 0; i < nCount; ++i) {
    if (!RunOne(pSettings, pSettings->m_strOutputFolder + pNames[i], pSettings->m_strSettingSelectedFolder + pNames[i]))
      break;
  }
  CExternalArchiver::BringMainWindowToFront();
  return 0;
}
