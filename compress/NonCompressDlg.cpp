#include "NonCompressDlg.h"
#include "SettingsPageKey.h"
#include "resource.h"

namespace {

const char kSeparator = '/';

}  // namespace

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
  CDialog::OnInitDialog();
  m_cbList.LimitText(MAX_PATTERN);
  FillList();
  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_PATTERN_LIST, "無圧縮ﾌｨﾙﾀ");
  m_tips.Add(IDC_PATTERN_UP, "選択ｱｲﾃﾑを上に移動します");
  m_tips.Add(IDC_PATTERN_DOWN, "選択ｱｲﾃﾑを下に移動します");
  m_tips.Add(IDC_PATTERN_DELETE, "選択ｱｲﾃﾑを削除します");
  m_tips.Add(IDC_PATTERN_ADD, "ｱｲﾃﾑを追加します");
  return TRUE;
}

BOOL CNonCompressDlg::PreTranslateMessage(MSG* pMsg) {
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CNonCompressDlg::FillList() {
  m_cbList.ResetContent();
  m_cbList.SetWindowText("");
  int nStart = 0;
  for (int nEnd; (nEnd = m_strList.Find(kSeparator, nStart)) >= 0; nStart = nEnd + 1)
    m_cbList.AddString(m_strList.Mid(nStart, nEnd - nStart));
}

void CNonCompressDlg::OnAdd() {
  CString strText;
  m_cbList.GetWindowText(strText);
  if (strText.IsEmpty()) return;
  // A '/' would split the text into patterns of its own, and a longer pattern
  // would come back cut from the list file: both are refused like a duplicate.
  BOOL bRefused = strText.Find(kSeparator) >= 0 || strText.GetLength() > MAX_PATTERN;
  for (int i = 0; !bRefused && i < m_cbList.GetCount(); i++) {
    CString strItem;
    m_cbList.GetLBText(i, strItem);
    bRefused = strItem.CompareNoCase(strText) == 0;
  }
  if (bRefused) {
    m_cbList.SetWindowText("");
    return;
  }
  m_strList += strText + kSeparator;
  FillList();
}

void CNonCompressDlg::OnDelete() {
  const int nSel = m_cbList.GetCurSel();
  if (nSel < 0) return;
  // The pattern goes with its separator; whatever follows the last '/' stays.
  int nStart = 0;
  for (int i = 0; i < nSel; i++) nStart = m_strList.Find(kSeparator, nStart) + 1;
  const int nEnd = m_strList.Find(kSeparator, nStart);
  m_strList.Delete(nStart, nEnd - nStart + 1);
  FillList();
  const int nCount = m_cbList.GetCount();
  if (nCount > 0) m_cbList.SetCurSel(nSel < nCount ? nSel : nCount - 1);
}

void CNonCompressDlg::SwapWithNeighbour(int nStep) {
  const int nSel = m_cbList.GetCurSel();
  const int nOther = nSel + nStep;
  if (nSel < 0 || nOther < 0 || nOther >= m_cbList.GetCount()) return;
  CString strSel, strOther;
  m_cbList.GetLBText(nSel, strSel);
  m_cbList.GetLBText(nOther, strOther);
  m_cbList.DeleteString(nSel);
  m_cbList.InsertString(nSel, strOther);
  m_cbList.DeleteString(nOther);
  m_cbList.InsertString(nOther, strSel);

  m_strList.Empty();
  for (int i = 0; i < m_cbList.GetCount(); i++) {
    CString strItem;
    m_cbList.GetLBText(i, strItem);
    m_strList += strItem + kSeparator;
  }
  FillList();
  m_cbList.SetCurSel(nOther);
}

void CNonCompressDlg::OnUp() { SwapWithNeighbour(-1); }

void CNonCompressDlg::OnDown() { SwapWithNeighbour(1); }
