#include "settings/ConfigTool.h"

#include <algorithm>
#include <vector>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kFileTools[] = {IDS_FILER_TOOL_FILE_COMPRESS, IDS_FILER_TOOL_FILE_HASH, IDS_FILER_TOOL_SPLIT};
const UINT kFolderTools[] = {IDS_FILER_TOOL_FOLDER_COMPRESS, IDS_FILER_TOOL_FOLDER_HASH};
const UINT kItemTools[] = {IDS_FILER_TOOL_COMPRESS, IDS_FILER_TOOL_FILE_HASH, IDS_FILER_TOOL_SPLIT};

const ToolPageKind kFileKind = {kFileTools, 3, &CAppSettings::m_pFileTools,
                                &CAppSettings::m_nFileToolCount};
const ToolPageKind kFolderKind = {kFolderTools, 2, &CAppSettings::m_pFolderTools,
                                  &CAppSettings::m_nFolderToolCount};
const ToolPageKind kItemKind = {kItemTools, 3, &CAppSettings::m_pItemTools,
                                &CAppSettings::m_nItemToolCount};

std::vector<int> SelectedIndexes(const CListBox& list) {
  std::vector<int> indexes(static_cast<size_t>(std::max(list.GetSelCount(), 0)));
  if (!indexes.empty()) list.GetSelItems(static_cast<int>(indexes.size()), indexes.data());
  return indexes;
}

CString TextOf(const CListBox& list, int nIndex) {
  CString strText;
  list.GetText(nIndex, strText);
  return strText;
}

}  // namespace

IMPLEMENT_DYNAMIC(CConfigToolPage, CPropertyPage)
IMPLEMENT_DYNCREATE(CConfigToolFile, CConfigToolPage)
IMPLEMENT_DYNCREATE(CConfigToolFolder, CConfigToolPage)
IMPLEMENT_DYNCREATE(CConfigToolItem, CConfigToolPage)

BEGIN_MESSAGE_MAP(CConfigToolPage, CPropertyPage)
  ON_BN_CLICKED(IDC_TOOL_UP, OnMoveUp)
  ON_BN_CLICKED(IDC_TOOL_DOWN, OnMoveDown)
  ON_BN_CLICKED(IDC_TOOL_REGISTER, OnRegister)
  ON_BN_CLICKED(IDC_TOOL_UNREGISTER, OnUnregister)
  ON_LBN_SELCHANGE(IDC_TOOL_UNREGISTERED, OnUnregisteredSelChange)
  ON_LBN_SELCHANGE(IDC_TOOL_REGISTERED, OnRegisteredSelChange)
END_MESSAGE_MAP()

CConfigToolPage::CConfigToolPage(UINT nIDTemplate, const ToolPageKind& kind)
    : CPropertyPage(nIDTemplate), m_kind(kind) {
  // No Help button: the program has no help file.
  m_psp.dwFlags &= ~PSP_HASHELP;
}

CConfigToolFile::CConfigToolFile() : CConfigToolPage(IDD, kFileKind) {}
CConfigToolFolder::CConfigToolFolder() : CConfigToolPage(IDD, kFolderKind) {}
CConfigToolItem::CConfigToolItem() : CConfigToolPage(IDD, kItemKind) {}

void CConfigToolPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TOOL_REGISTERED, m_lstRegistered);
  DDX_Control(pDX, IDC_TOOL_UNREGISTERED, m_lstUnregistered);
}

BOOL CConfigToolPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_lstRegistered.ResetContent();
  m_lstUnregistered.ResetContent();
  const CAppSettings& s = theApp.m_settings;
  const ToolOrder* pOrder = s.*m_kind.pOrder;
  std::vector<bool> shown(static_cast<size_t>(m_kind.nTextCount));
  for (int i = 0; i < s.*m_kind.pCount; i++) {
    // A command number the page does not know is not shown, nor a command twice
    // (an INI file edited by hand).
    const int nNo = pOrder[i].nNo;
    if (nNo < 0 || nNo >= m_kind.nTextCount || shown[static_cast<size_t>(nNo)]) continue;
    shown[static_cast<size_t>(nNo)] = true;
    (pOrder[i].nMode == MODE_UNREGISTERED ? m_lstUnregistered : m_lstRegistered).AddString(UiText(m_kind.pTexts[nNo]));
  }
  m_tooltip.Create(this, FALSE);
  m_tooltip.Add(IDC_TOOL_REGISTER, UiTextPtr(IDS_FILER_TIP_TOOL_REGISTER));
  m_tooltip.Add(IDC_TOOL_UNREGISTER, UiTextPtr(IDS_FILER_TIP_DELETE_SELECTED));
  m_tooltip.Add(IDC_TOOL_UP, UiTextPtr(IDS_FILER_TIP_MOVE_UP));
  m_tooltip.Add(IDC_TOOL_DOWN, UiTextPtr(IDS_FILER_TIP_MOVE_DOWN));
  return TRUE;
}

BOOL CConfigToolPage::PreTranslateMessage(MSG* pMsg) {
  m_tooltip.Relay(pMsg);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

// Only one list holds a selection at a time, so the buttons know which to act on.
void CConfigToolPage::OnUnregisteredSelChange() { m_lstRegistered.SetSel(-1, FALSE); }

void CConfigToolPage::OnRegisteredSelChange() { m_lstUnregistered.SetSel(-1, FALSE); }

CListBox* CConfigToolPage::SelectedList() {
  if (m_lstUnregistered.GetSelCount() > 0) return &m_lstUnregistered;
  if (m_lstRegistered.GetSelCount() > 0) return &m_lstRegistered;
  return NULL;
}

// The selected entries go, in their order, to the end of the other list; the
// entry that takes the place of the first one gone is selected.
void CConfigToolPage::MoveSelected(CListBox& from, CListBox& to) {
  const std::vector<int> selected = SelectedIndexes(from);
  if (selected.empty()) return;
  for (int nIndex : selected) to.AddString(TextOf(from, nIndex));
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) from.DeleteString(*it);
  if (selected.front() < from.GetCount()) from.SetSel(selected.front(), TRUE);
}

void CConfigToolPage::OnRegister() { MoveSelected(m_lstUnregistered, m_lstRegistered); }

void CConfigToolPage::OnUnregister() { MoveSelected(m_lstRegistered, m_lstUnregistered); }

// Each selected entry changes places with the nearest unselected entry above
// (nStep -1) or below (+1), nearest to that end first, so a block of selected
// entries moves by one as a whole and stops at the end of the list.
void CConfigToolPage::MoveBlock(int nStep) {
  CListBox* pList = SelectedList();
  if (pList == NULL) return;
  std::vector<int> selected = SelectedIndexes(*pList);
  if (nStep > 0) std::reverse(selected.begin(), selected.end());
  for (int nIndex : selected) {
    int nOther = nIndex + nStep;
    while (nOther >= 0 && nOther < pList->GetCount() && pList->GetSel(nOther) > 0) nOther += nStep;
    if (nOther < 0 || nOther >= pList->GetCount()) continue;
    const CString strMoved = TextOf(*pList, nIndex);
    const CString strOther = TextOf(*pList, nOther);
    pList->DeleteString(nIndex);
    pList->InsertString(nIndex, strOther);
    pList->DeleteString(nOther);
    pList->InsertString(nOther, strMoved);
    pList->SetSel(nOther, TRUE);
    pList->SetSel(nIndex, FALSE);
  }
}

void CConfigToolPage::OnMoveUp() { MoveBlock(-1); }

void CConfigToolPage::OnMoveDown() { MoveBlock(1); }

// Unregistered entries first, then the registered ones in menu order; the record
// changes in place, so the next popup menu follows the new order at once.
void CConfigToolPage::OnOK() {
  CAppSettings& s = theApp.m_settings;
  ToolOrder* pOrder = s.*m_kind.pOrder;
  const int nCount = s.*m_kind.pCount;
  std::vector<bool> stored(static_cast<size_t>(m_kind.nTextCount));
  int nNext = 0;
  auto store = [&](int nNo, short nMode) {
    if (nNext >= nCount || stored[static_cast<size_t>(nNo)]) return;
    stored[static_cast<size_t>(nNo)] = true;
    pOrder[nNext].nNo = static_cast<short>(nNo);
    pOrder[nNext].nMode = nMode;
    nNext++;
  };
  for (CListBox* pList : {&m_lstUnregistered, &m_lstRegistered}) {
    const short nMode = pList == &m_lstUnregistered ? MODE_UNREGISTERED : MODE_REGISTERED;
    for (int i = 0; i < pList->GetCount(); i++) {
      const CString strText = TextOf(*pList, i);
      for (int nNo = 0; nNo < m_kind.nTextCount; nNo++)
        if (strText == UiText(m_kind.pTexts[nNo])) store(nNo, nMode);
    }
  }
  // Elements whose command was not shown (an unknown number, a command twice)
  // take the commands missing from both lists, not registered, so that every
  // command stands in the order once.
  for (int nNo = 0; nNo < m_kind.nTextCount; nNo++) store(nNo, MODE_UNREGISTERED);
  s.SaveToolOrders(m_kind.pOrder);
  CPropertyPage::OnOK();
}
