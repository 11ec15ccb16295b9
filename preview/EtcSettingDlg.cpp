/*
 * Keeps the three read sizes in KB as plain members. LoadSettings copies them from the record,
 * DoDataExchange moves them to and from the edits with range checks, and SaveSettings copies them
 * back and writes the record's buffer section. OnInitDialog limits the spin controls to the same
 * range and gives each edit a tooltip that repeats its text. OnSizeEditChange keeps that tooltip
 * in step as the text changes.
 */
#include "EtcSettingDlg.h"

#include <commctrl.h>

#include "AppSettings.h"
#include "SettingsPageKey.h"

namespace {

const int kSizeEdits[] = {IDC_FILE_TYPE_SIZE, IDC_TEXT_READ_SIZE, IDC_BINARY_READ_SIZE};

// Both ends count: 1 and 1024 pass, while 0 and 1025 fail.
bool InRange(int nKB) { return nKB >= CEtcSettingDlg::MIN_SIZE && nKB <= CEtcSettingDlg::MAX_SIZE; }

}  // namespace

IMPLEMENT_DYNCREATE(CEtcSettingDlg, CDialog)

BEGIN_MESSAGE_MAP(CEtcSettingDlg, CDialog)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_FILE_TYPE_SIZE, IDC_BINARY_READ_SIZE, OnSizeEditChange)
END_MESSAGE_MAP()

CEtcSettingDlg::CEtcSettingDlg() : CDialog(IDD), m_nFileTypeSize(0), m_nTextReadSize(0), m_nBinaryReadSize(0) {}

void CEtcSettingDlg::LoadSettings(const CAppSettings& s) {
  m_nFileTypeSize = s.m_nFileTypeSize;
  m_nTextReadSize = s.m_nTextReadSize;
  m_nBinaryReadSize = s.m_nBinaryReadSize;
}

void CEtcSettingDlg::SaveSettings(CAppSettings& s) const {
  s.m_nFileTypeSize = m_nFileTypeSize;
  s.m_nTextReadSize = m_nTextReadSize;
  s.m_nBinaryReadSize = m_nBinaryReadSize;
  s.Save(SettingSection::Buffer);
}

// Looks at the members, not the edits, so it sees the values as last loaded or exchanged.
BOOL CEtcSettingDlg::SizesInRange() const {
  return InRange(m_nFileTypeSize) && InRange(m_nTextReadSize) && InRange(m_nBinaryReadSize);
}

// Saving stops at the first size that is no whole number or lies outside the
// range, with the framework's message naming the range and the focus on that
// field: a bad size is never refused in silence.
void CEtcSettingDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SPIN_BINARY_READ_SIZE, m_spinBinary);
  DDX_Control(pDX, IDC_SPIN_TEXT_READ_SIZE, m_spinText);
  DDX_Control(pDX, IDC_SPIN_FILE_TYPE_SIZE, m_spinFileType);
  DDX_Text(pDX, IDC_FILE_TYPE_SIZE, m_nFileTypeSize);
  DDV_MinMaxInt(pDX, m_nFileTypeSize, MIN_SIZE, MAX_SIZE);
  DDX_Text(pDX, IDC_TEXT_READ_SIZE, m_nTextReadSize);
  DDV_MinMaxInt(pDX, m_nTextReadSize, MIN_SIZE, MAX_SIZE);
  DDX_Text(pDX, IDC_BINARY_READ_SIZE, m_nBinaryReadSize);
  DDV_MinMaxInt(pDX, m_nBinaryReadSize, MIN_SIZE, MAX_SIZE);
}

BOOL CEtcSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The spin arrows are held to the same range that DoDataExchange checks.
  for (CWnd* pSpin : {&m_spinFileType, &m_spinText, &m_spinBinary})
    pSpin->SendMessage(UDM_SETRANGE32, MIN_SIZE, MAX_SIZE);
  m_tooltip.Create(this, FALSE);
  for (int nID : kSizeEdits) {
    CString strText;
    GetDlgItemText(nID, strText);
    m_tooltip.Add(nID, strText);
  }
  return TRUE;
}

BOOL CEtcSettingDlg::PreTranslateMessage(MSG* pMsg) {
  // A key that the page forwarding takes is neither relayed to the tooltip nor handled by the
  // dialog.
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tooltip.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CEtcSettingDlg::OnSizeEditChange(UINT nID) {
  // The message map covers every id from the first edit to the last, so an id in between that is
  // none of the three is ignored.
  if (nID != IDC_FILE_TYPE_SIZE && nID != IDC_TEXT_READ_SIZE && nID != IDC_BINARY_READ_SIZE) return;
  CString strText;
  GetDlgItemText(nID, strText);
  m_tooltip.Update(nID, strText);
}
