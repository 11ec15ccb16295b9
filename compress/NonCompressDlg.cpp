/*
 * Edits m_strList, one string of patterns each followed by PATTERN_SEPARATOR, through a combo box
 * whose list FillList rebuilds from that string after every change. Add appends the edit field's
 * text. Delete cuts one pattern out of the string by counting separators. Up and Down swap two
 * list items and then take the string back from the list.
 */
#include "NonCompressDlg.h"
#include "PatternList.h"
#include "SettingsPageKey.h"
#include "resource.h"
#include "UiText.h"

IMPLEMENT_DYNCREATE(CNonCompressDlg, CDialog)

BEGIN_MESSAGE_MAP(CNonCompressDlg, CDialog)
  ON_BN_CLICKED(IDC_PATTERN_ADD, OnAdd)
  ON_BN_CLICKED(IDC_PATTERN_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_PATTERN_UP, OnUp)
  ON_BN_CLICKED(IDC_PATTERN_DOWN, OnDown)
END_MESSAGE_MAP()

CNonCompressDlg::CNonCompressDlg() : CDialog(IDD) {}

void CNonCompressDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PATTERN_LIST, m_cbList);
}

BOOL CNonCompressDlg::OnInitDialog() {
  // CDialog::OnInitDialog runs the first data exchange, which attaches m_cbList, so it must come
  // before LimitText and FillList.
  CDialog::OnInitDialog();
  m_cbList.LimitText(MAX_PATTERN);
  FillList();
  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_PATTERN_LIST, UiText(IDS_NONCOMP_TIP_LIST));
  m_tips.Add(IDC_PATTERN_UP, UiText(IDS_NONCOMP_TIP_UP));
  m_tips.Add(IDC_PATTERN_DOWN, UiText(IDS_NONCOMP_TIP_DOWN));
  m_tips.Add(IDC_PATTERN_DELETE, UiText(IDS_NONCOMP_TIP_DELETE));
  m_tips.Add(IDC_PATTERN_ADD, UiText(IDS_NONCOMP_TIP_ADD));
  return TRUE;
}

BOOL CNonCompressDlg::PreTranslateMessage(MSG* pMsg) {
  // A key the settings page forwards is consumed here, so neither the tips nor the dialog see it.
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CNonCompressDlg::FillList() { ShowPatterns(m_cbList, m_strList); }

void CNonCompressDlg::OnAdd() {
  CString strText;
  m_cbList.GetWindowText(strText);
  if (strText.IsEmpty()) return;
  // A pattern already listed is not added again; only the edit field is cleared.
  if (!IsNewPattern(m_cbList, strText)) {
    m_cbList.SetWindowText("");
    return;
  }
  m_strList += strText + PATTERN_SEPARATOR;
  FillList();
}

void CNonCompressDlg::OnDelete() {
  const int nSel = m_cbList.GetCurSel();
  if (nSel < 0) return;
  // The pattern goes with its separator; whatever follows the last '/' stays.
  int nStart = 0;
  // Pattern nSel starts one past the nSel-th separator: for "a/bb/c/" and nSel 1, nStart is 2 and
  // nEnd is 4, and Delete removes "bb/", leaving "a/c/".
  for (int i = 0; i < nSel; i++) nStart = m_strList.Find(PATTERN_SEPARATOR, nStart) + 1;
  const int nEnd = m_strList.Find(PATTERN_SEPARATOR, nStart);
  m_strList.Delete(nStart, nEnd - nStart + 1);
  FillList();
  const int nCount = m_cbList.GetCount();
  // The selection keeps its index, or moves to the new last item when the last one was deleted.
  if (nCount > 0) m_cbList.SetCurSel(nSel < nCount ? nSel : nCount - 1);
}

void CNonCompressDlg::SwapWithNeighbour(int nStep) {
  const int nSel = m_cbList.GetCurSel();
  const int nOther = nSel + nStep;
  // Up on the first item or Down on the last gives an nOther outside the list, and nothing moves.
  if (nSel < 0 || nOther < 0 || nOther >= m_cbList.GetCount()) return;
  CString strSel, strOther;
  m_cbList.GetLBText(nSel, strSel);
  m_cbList.GetLBText(nOther, strOther);
  m_cbList.DeleteString(nSel);
  m_cbList.InsertString(nSel, strOther);
  m_cbList.DeleteString(nOther);
  m_cbList.InsertString(nOther, strSel);

  m_strList = PatternsOf(m_cbList);
  FillList();
  m_cbList.SetCurSel(nOther);
}

void CNonCompressDlg::OnUp() { SwapWithNeighbour(-1); }

void CNonCompressDlg::OnDown() { SwapWithNeighbour(1); }
