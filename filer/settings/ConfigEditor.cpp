/*
 * Edits up to three outside programs offered for opening a file, each with a path, a menu name, a
 * state label and an icon. UpdateProgramState reads the controls, counts a program as set when its
 * path names a file that opens for reading, swaps the slot's icon in the application's image list,
 * and sets the label, whose colour OnCtlColor picks from m_bProgramSet. Browsing fills a slot's
 * path and name and rechecks it. Leaving the page is refused while any path has no name. OK
 * rechecks all slots, and the tooltips follow each field's text.
 */
#include "settings/ConfigEditor.h"

#include <shellapi.h>

#include "BrineFarrowApp.h"
#include "Files.h"
#include "PathNames.h"
#include "UiText.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CConfigEditor, CPropertyPage)

BEGIN_MESSAGE_MAP(CConfigEditor, CPropertyPage)
  ON_COMMAND_RANGE(IDC_OPENWITH_BROWSE3, IDC_OPENWITH_BROWSE2, OnBrowseProgram)
  ON_WM_CTLCOLOR()
  ON_CONTROL_RANGE(EN_CHANGE, IDC_OPENWITH_PATH3, IDC_OPENWITH_NAME3, OnEditChange)
END_MESSAGE_MAP()

namespace {

// The control IDs of one slot; slot i is kSlots[i - 1].
struct SlotControls {
  int nState, nPath, nBrowse, nName, nIcon;
};
const SlotControls kSlots[CConfigEditor::SLOT_COUNT] = {
    {IDC_OPENWITH_STATE1, IDC_OPENWITH_PATH1, IDC_OPENWITH_BROWSE1, IDC_OPENWITH_NAME1, IDC_OPENWITH_ICON1},
    {IDC_OPENWITH_STATE2, IDC_OPENWITH_PATH2, IDC_OPENWITH_BROWSE2, IDC_OPENWITH_NAME2, IDC_OPENWITH_ICON2},
    {IDC_OPENWITH_STATE3, IDC_OPENWITH_PATH3, IDC_OPENWITH_BROWSE3, IDC_OPENWITH_NAME3, IDC_OPENWITH_ICON3},
};
// The icon controls in the order of the page's members.
const int kIconOrder[CConfigEditor::SLOT_COUNT] = {IDC_OPENWITH_ICON2, IDC_OPENWITH_ICON3, IDC_OPENWITH_ICON1};

// Maps a path, browse or name control to its slot index 0 to 2; the state and icon controls give
// -1.
int SlotOfControl(UINT nID) {
  for (int i = 0; i < CConfigEditor::SLOT_COUNT; i++) {
    const SlotControls& c = kSlots[i];
    if (static_cast<int>(nID) == c.nPath || static_cast<int>(nID) == c.nBrowse || static_cast<int>(nID) == c.nName)
      return i;
  }
  return -1;
}

}  // namespace

CConfigEditor::CConfigEditor() : CPropertyPage(IDD) {}

// Destroys the icons still held; UpdateProgramState destroys each one before replacing it.
CConfigEditor::~CConfigEditor() {
  for (HICON& hIcon : m_hIcon)
    if (hIcon != NULL) ::DestroyIcon(hIcon);
}

void CConfigEditor::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  // m_iconProgram[i] is bound through kIconOrder, not kSlots, so UpdateProgramState reaches each
  // slot's icon control by its ID instead.
  for (int i = 0; i < SLOT_COUNT; i++) DDX_Control(pDX, kIconOrder[i], m_iconProgram[i]);
  for (int i = 0; i < SLOT_COUNT; i++) {
    DDX_Text(pDX, kSlots[i].nPath, m_strPath[i]);
    DDX_Text(pDX, kSlots[i].nName, m_strName[i]);
  }
  DDX_Check(pDX, IDC_OPENWITH_NO_NOTEPAD, m_bDeleteNotePad);
}

// Takes a 1-based slot; UpdateData(TRUE) first, so the path tested is the one now typed.
void CConfigEditor::UpdateProgramState(int nSlot) {
  const int i = nSlot - 1;
  UpdateData(TRUE);
  CImageList& images = theApp.m_settings.m_imlOpenWith[i];
  // A folder is no program, though it can be opened.
  HANDLE hFile = m_strPath[i].IsEmpty() || !IsFile(m_strPath[i])
                     ? INVALID_HANDLE_VALUE
                     : ::CreateFile(m_strPath[i], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  // The handle only proves the file can be read, and it is closed straight away.
  if (hFile != INVALID_HANDLE_VALUE) {
    m_bProgramSet[i] = TRUE;
    // The slot's image list holds the icon as its first image, so the old one is removed before
    // the new one is added.
    if (images.GetSafeHandle() != NULL && images.GetImageCount() > 0) images.Remove(0);
    if (m_hIcon[i] != NULL) ::DestroyIcon(m_hIcon[i]);
    m_hIcon[i] = ::ExtractIcon(AfxGetInstanceHandle(), m_strPath[i], 0);
    if (m_hIcon[i] != NULL && images.GetSafeHandle() != NULL) images.Add(m_hIcon[i]);
    ::CloseHandle(hFile);
  } else {
    m_bProgramSet[i] = FALSE;
  }
  // The label text and, through OnCtlColor, its colour depend on m_bProgramSet.
  SetDlgItemText(kSlots[i].nState, m_bProgramSet[i] ? UiTextPtr(IDS_FILER_PROGRAM_SET) : UiTextPtr(IDS_FILER_PROGRAM_NOT_SET));
  if (CStatic* pIcon = static_cast<CStatic*>(GetDlgItem(kSlots[i].nIcon)))
    pIcon->SetIcon(m_bProgramSet[i] ? m_hIcon[i] : NULL);
  UpdateData(FALSE);
}

BOOL CConfigEditor::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Checks every slot first, so the labels and icons show before the tips are added.
  for (int nSlot = 1; nSlot <= SLOT_COUNT; nSlot++) UpdateProgramState(nSlot);
  m_tooltip.Create(this, FALSE);
  m_tooltip.Add(IDC_OPENWITH_NO_NOTEPAD, UiTextPtr(IDS_FILER_TIP_OPENWITH_NO_NOTEPAD));
  for (int i = 0; i < SLOT_COUNT; i++) {
    m_tooltip.Add(kSlots[i].nPath, m_strPath[i]);
    m_tooltip.Add(kSlots[i].nName, m_strName[i]);
    m_tooltip.Add(kSlots[i].nBrowse, UiTextPtr(IDS_FILER_TIP_BROWSE_FOLDER));
  }
  return TRUE;
}

void CConfigEditor::OnBrowseProgram(UINT nID) {
  const int i = SlotOfControl(nID);
  // IDs that belong to no slot are ignored.
  if (i < 0) return;
  CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "*.exe (*.exe)|*.exe|",
                  GetDlgItem(static_cast<int>(nID)));
  if (dlg.DoModal() == IDOK) {
    UpdateData(TRUE);
    m_strPath[i] = dlg.GetPathName();
    // The menu name is the file name without its extension, derived from the chosen path.
    m_strName[i] = RemoveExtension(GetFileName(m_strPath[i]));
    UpdateData(FALSE);
    UpdateProgramState(i + 1);
  }
  // Refreshes the tips from the controls even when the dialog was cancelled.
  CString strText;
  GetDlgItemText(kSlots[i].nPath, strText);
  m_tooltip.Update(kSlots[i].nPath, strText);
  GetDlgItemText(kSlots[i].nName, strText);
  m_tooltip.Update(kSlots[i].nName, strText);
}

// Makes the tip show the edit's current text.
void CConfigEditor::OnEditChange(UINT nID) {
  CString strText;
  GetDlgItemText(static_cast<int>(nID), strText);
  m_tooltip.Update(static_cast<int>(nID), strText);
}

HBRUSH CConfigEditor::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hBrush = CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
  for (int i = 0; i < SLOT_COUNT; i++)
    if (pWnd->GetDlgCtrlID() == kSlots[i].nState)
      pDC->SetTextColor(m_bProgramSet[i] ? RGB(0, 0, 255) : RGB(255, 0, 0));
  return hBrush;
}

CString CConfigEditor::MissingNamesMessage() const {
  CString strSlots;
  const char* const names[] = {UiTextPtr(IDS_FILER_OPENWITH_SLOT1), UiTextPtr(IDS_FILER_OPENWITH_SLOT2), UiTextPtr(IDS_FILER_OPENWITH_SLOT3)};
  for (int i = 0; i < SLOT_COUNT; i++)
    if (!m_strPath[i].IsEmpty() && m_strName[i].IsEmpty()) strSlots += names[i];
  return strSlots.IsEmpty() ? strSlots : strSlots + UiTextPtr(IDS_FILER_OPENWITH_NAME_MISSING_TAIL);
}

// Returning FALSE keeps the page shown until every path has a name.
BOOL CConfigEditor::OnKillActive() {
  UpdateData(TRUE);
  const CString strMessage = MissingNamesMessage();
  if (!strMessage.IsEmpty()) {
    AfxMessageBox(strMessage, MB_OK);
    return FALSE;
  }
  return CPropertyPage::OnKillActive();
}

// Rechecks each slot before accepting, so m_bProgramSet matches the final paths.
void CConfigEditor::OnOK() {
  for (int nSlot = 1; nSlot <= SLOT_COUNT; nSlot++) UpdateProgramState(nSlot);
  CPropertyPage::OnOK();
}

BOOL CConfigEditor::PreTranslateMessage(MSG* pMsg) {
  m_tooltip.Relay(pMsg);
  return CPropertyPage::PreTranslateMessage(pMsg);
}
