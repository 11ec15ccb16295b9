/*
 * Two dialogs share one base that proposes a free name in a folder, checks the typed name on OK,
 * asks the subclass to create the item and then, when the open box is ticked, to open it. Apart
 * from CreateItem and OpenItem, only the Texts tables below differ between the folder and file
 * variants. SetFolder has to be called before the box is shown, since OnInitDialog proposes the
 * name from that folder. A name can be taken between Validate and CreateItem, and kNameTaken lets
 * OnOK report that and keep the box open.
 */
#include "commands/NewItemDlgs.h"

#include <shellapi.h>

#include "Files.h"
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kNameTakenText = IDS_FILER_NAME_TAKEN;
const UINT kNotPlainText = IDS_FILER_NAME_NOT_PLAIN;

const CNewItemDlg::Texts kFolderTexts = {IDC_NEWFOLDER_NAME,
                                         IDC_NEWFOLDER_OPEN,
                                         IDS_FILER_NEW_FOLDER_STEM,
                                         "",
                                         IDS_FILER_NEW_FOLDER_TIP_OPEN,
                                         IDS_FILER_NEW_FOLDER_TIP_CANCEL,
                                         IDS_FILER_NEW_FOLDER_TIP_OK,
                                         IDS_FILER_NEW_FOLDER_EMPTY,
                                         IDS_FILER_NEW_FOLDER_OPEN_FAILED};

// The file box adds ".txt" after the stem, so it proposes "<stem>.txt", then "<stem> (2).txt" and
// so on.
const CNewItemDlg::Texts kFileTexts = {IDC_NEWFILE_NAME,
                                       IDC_NEWFILE_OPEN,
                                       IDS_FILER_NEW_FILE_STEM,
                                       ".txt",
                                       IDS_FILER_NEW_FILE_TIP_OPEN,
                                       IDS_FILER_NEW_FILE_TIP_CANCEL,
                                       IDS_FILER_NEW_FILE_TIP_OK,
                                       IDS_FILER_NEW_FILE_EMPTY,
                                       IDS_FILER_NEW_FILE_OPEN_FAILED};

// Both codes count as taken: CreateDirectory reports an existing name with ERROR_ALREADY_EXISTS,
// and CreateFile with CREATE_NEW reports it with ERROR_FILE_EXISTS.
BOOL NameTakenError(DWORD dwError) { return dwError == ERROR_FILE_EXISTS || dwError == ERROR_ALREADY_EXISTS; }

}  // namespace

CNewItemDlg::CNewItemDlg(UINT nIDTemplate, const Texts& texts, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_texts(texts) {}

// Names are appended to this folder directly, so it must carry its trailing backslash.
void CNewItemDlg::SetFolder(CString folder) { m_strFolder = folder; }

BOOL CNewItemDlg::IsPlainName(const CString& strName) {
  if (strName.IsEmpty() || strName == "." || strName == "..") return FALSE;
  return strName.FindOneOf("\\/") < 0;
}

// Each try tests the folder plus the candidate. For a folder that holds "<stem>.txt" and "<stem>
// (2).txt", the loop runs n = 2 and 3 and returns "<stem> (3).txt".
CString CNewItemDlg::ProposeName(const CString& strFolder, LPCTSTR lpszStem, LPCTSTR lpszExt) {
  CString strName = CString(lpszStem) + lpszExt;
  for (int n = 2; Exists(strFolder + strName) && n > 0; n++)
    strName.Format("%s (%d)%s", lpszStem, n, lpszExt);
  return strName;
}

void CNewItemDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, m_texts.nNameId, m_strName);
  DDX_Check(pDX, m_texts.nOpenId, m_bOpenAfter);
}

BOOL CNewItemDlg::OnInitDialog() {
  // This is set before the base OnInitDialog, whose data exchange copies m_strName into the edit.
  m_strName = ProposeName(m_strFolder, UiText(m_texts.nStem), m_texts.lpszExt);
  CDialog::OnInitDialog();
  m_tooltip.Create(this, FALSE);
  m_tooltip.Add(m_texts.nOpenId, UiTextPtr(m_texts.nOpenTip));
  m_tooltip.Add(IDCANCEL, UiTextPtr(m_texts.nCancelTip));
  m_tooltip.Add(IDOK, UiTextPtr(m_texts.nOkTip));
  m_tooltip.Add(m_texts.nNameId, m_strName);
  return TRUE;
}

BOOL CNewItemDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The edit's tip shows the whole name, which the edit may not.
  if (LOWORD(wParam) == m_texts.nNameId && HIWORD(wParam) == EN_CHANGE) {
    CString strText;
    GetDlgItemText(m_texts.nNameId, strText);
    m_tooltip.Update(m_texts.nNameId, strText);
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CNewItemDlg::PreTranslateMessage(MSG* pMsg) {
  // Tooltips appear only if they see the mouse messages, so each message is passed on before the
  // dialog handles it.
  m_tooltip.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

int CNewItemDlg::Validate() {
  // The empty check comes first so that an empty edit gets its own message rather than the
  // not-a-plain-name one.
  const char* pszProblem = NULL;
  if (m_strName.IsEmpty())
    pszProblem = UiTextPtr(m_texts.nEmptyName);
  else if (!IsPlainName(m_strName))
    pszProblem = UiTextPtr(kNotPlainText);
  else if (Exists(m_strFolder + m_strName))
    pszProblem = UiTextPtr(kNameTakenText);
  if (pszProblem == NULL) return 0;
  MessageBox(pszProblem, NULL, MB_OK | MB_ICONEXCLAMATION);
  return -1;
}

void CNewItemDlg::OnOK() {
  // A failed exchange has already told the user, and the box stays as it is.
  if (!UpdateData(TRUE)) return;
  CWnd* pEdit = GetDlgItem(m_texts.nNameId);
  if (Validate() != 0) {
    GotoDlgCtrl(pEdit);
    return;
  }
  const int nCreated = CreateItem();
  if (nCreated == kNameTaken) {
    // Something took the name since it was checked.
    MessageBox(UiTextPtr(kNameTakenText), NULL, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(pEdit);
    return;
  }
  // Opening is tried only for an item this call made, and ShellExecute results of 32 and below are
  // failures.
  if (nCreated == 0 && m_bOpenAfter &&
      reinterpret_cast<INT_PTR>(OpenItem(m_strFolder + m_strName)) <= 32)
    MessageBox(UiTextPtr(m_texts.nOpenFailed), NULL, MB_OK | MB_ICONEXCLAMATION);
  UpdateData(FALSE);
  EndDialog(IDOK);
}

CNewFolderDlg::CNewFolderDlg(CWnd* pParent) : CNewItemDlg(IDD, kFolderTexts, pParent) {}

int CNewFolderDlg::CreateTheFolder() {
  if (::CreateDirectory(m_strFolder + m_strName, NULL)) return 0;
  if (NameTakenError(::GetLastError())) return kNameTaken;
  MessageBox(UiTextPtr(IDS_FILER_NEW_FOLDER_FAILED), NULL, MB_OK | MB_ICONEXCLAMATION);
  return -1;
}

// A folder is opened by starting Explorer with the path as its argument.
HINSTANCE CNewFolderDlg::OpenItem(const CString& strPath) {
  return ::ShellExecute(m_hWnd, "open", "EXPLORER.EXE", strPath, NULL, SW_SHOW);
}

CNewFileDlg::CNewFileDlg(CWnd* pParent) : CNewItemDlg(IDD, kFileTexts, pParent) {}

int CNewFileDlg::CreateTheFile() {
  // CREATE_NEW with no sharing makes a zero-length file and fails on any existing name. The handle
  // is closed at once because only the empty file is wanted.
  const HANDLE hFile =
      ::CreateFile(m_strFolder + m_strName, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile != INVALID_HANDLE_VALUE) {
    ::CloseHandle(hFile);
    return 0;
  }
  if (NameTakenError(::GetLastError())) return kNameTaken;
  MessageBox(UiTextPtr(IDS_FILER_NEW_FILE_FAILED), NULL, MB_OK | MB_ICONEXCLAMATION);
  return -1;
}

// A file is opened with whatever the shell associates with its type.
HINSTANCE CNewFileDlg::OpenItem(const CString& strPath) {
  return ::ShellExecute(m_hWnd, "open", strPath, NULL, NULL, SW_SHOW);
}
