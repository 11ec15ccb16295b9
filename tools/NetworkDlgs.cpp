/*
 * Implements the shared option dialog: the runner presets m_nSwitch and m_strHost, OnInitDialog
 * lists the switches and the host history, the handlers keep the description and the host's tip in
 * step with the choices, and OnOK checks the host before closing. The runner then reads back a
 * 1-based switch and a host that IsHostName accepts or that is empty. The command dialogs differ
 * only in their template, switch table, history and whether a host is required.
 */
#include "NetworkDlgs.h"

#include "BrineFarrowApp.h"
#include "DestinationList.h"
#include "UiText.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CNetworkCommandDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_NET_SWITCH, OnSwitchChange)
  ON_CBN_EDITCHANGE(IDC_NET_HOST, OnHostEditChange)
  ON_CBN_SELCHANGE(IDC_NET_HOST, OnHostSelChange)
END_MESSAGE_MAP()

namespace {

// An entry's place in its table, counted from 1, is the m_nSwitch that chooses it.
const CNetworkCommandDlg::Switch kNetStat[] = {
    {NULL, IDS_NET_NETSTAT},
    {"-a", IDS_NET_NETSTAT_A},
    {"-e", IDS_NET_NETSTAT_E},
    {"-n", IDS_NET_NETSTAT_N},
    {"-r", IDS_NET_NETSTAT_R},
    {"-s", IDS_NET_NETSTAT_S},
};
const CNetworkCommandDlg::Switch kIpConfig[] = {
    {NULL, IDS_NET_IPCONFIG},
    {"/all", IDS_NET_IPCONFIG_ALL},
};
const CNetworkCommandDlg::Switch kPing[] = {
    {NULL, IDS_NET_PING},
    {"-a", IDS_NET_PING_A},
};
const CNetworkCommandDlg::Switch kTraceRt[] = {
    {NULL, IDS_NET_TRACERT},
    {"-d", IDS_NET_TRACERT_D},
};
const CNetworkCommandDlg::Switch kNSLookUp[] = {
    {"", IDS_NET_NSLOOKUP},
};

}  // namespace

CNetworkCommandDlg::CNetworkCommandDlg(UINT nIDTemplate, const Switch* pSwitches, int nSwitchCount,
                                       const HistoryList* pHistory, BOOL bHostRequired)
    : CDialog(nIDTemplate, NULL), m_pSwitches(pSwitches), m_nSwitchCount(nSwitchCount), m_pHistory(pHistory),
      m_bHostRequired(bHostRequired) {}

BOOL CNetworkCommandDlg::IsHostName(const CString& strHost) {
  // Example: "fe80::1%eth0" and "my-host.local" pass, while "-c", "a b" and an empty host do not.
  if (strHost.IsEmpty() || strHost[0] == '-' || strHost.GetLength() > 253) return FALSE;
  // Letters, digits and the marks of names and addresses (IPv6 and zone ids
  // included); nothing else.
  for (int i = 0; i < strHost.GetLength(); i++) {
    const unsigned char c = static_cast<unsigned char>(strHost[i]);
    const bool bAlnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!bAlnum && c != '.' && c != '-' && c != '_' && c != ':' && c != '%') return FALSE;
  }
  return TRUE;
}

BOOL CNetworkCommandDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CComboBox* pSwitch = static_cast<CComboBox*>(GetDlgItem(IDC_NET_SWITCH))) {
    for (int i = 0; i < m_nSwitchCount; i++)
      pSwitch->AddString(m_pSwitches[i].lpszName ? CString(m_pSwitches[i].lpszName) : UiText(IDS_NET_NO_SWITCH));
    // A preset out of range leaves no row selected, and ShowDescription falls back to the first
    // entry.
    pSwitch->SetCurSel(m_nSwitch - 1);
  }
  ShowDescription();
  m_tips.Create(this, FALSE);
  m_tips.Add(IDOK, UiText(IDS_NET_TIP_OK));
  m_tips.Add(IDCANCEL, UiText(IDS_NET_TIP_CANCEL));
  if (CComboBox* pHost = static_cast<CComboBox*>(GetDlgItem(IDC_NET_HOST))) {
    if (m_pHistory != NULL) FillDestinationList(*pHost, *m_pHistory);
    // The box opens empty even when a history is listed.
    pHost->SetWindowText("");
    m_tips.Add(IDC_NET_HOST, "");
  }
  CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
  return TRUE;
}

void CNetworkCommandDlg::ShowDescription() {
  // Example: NetStat with m_nSwitch 3 shows the description of "-e"; 0 or 7 shows that of the
  // first entry.
  const int nIndex = m_nSwitch >= 1 && m_nSwitch <= m_nSwitchCount ? m_nSwitch - 1 : 0;
  SetDlgItemText(IDC_NET_DESCRIPTION, UiText(m_pSwitches[nIndex].nDescriptionID));
}

void CNetworkCommandDlg::OnSwitchChange() {
  auto* pSwitch = static_cast<CComboBox*>(GetDlgItem(IDC_NET_SWITCH));
  // With nothing selected GetCurSel gives -1, so m_nSwitch becomes 0 and the first description
  // shows.
  m_nSwitch = static_cast<short>(pSwitch->GetCurSel() + 1);
  ShowDescription();
}

void CNetworkCommandDlg::OnHostEditChange() {
  CString strText;
  GetDlgItemText(IDC_NET_HOST, strText);
  m_tips.Update(IDC_NET_HOST, strText);
}

void CNetworkCommandDlg::OnHostSelChange() {
  m_tips.Update(IDC_NET_HOST, SelectedDestination(*static_cast<CComboBox*>(GetDlgItem(IDC_NET_HOST))));
}

void CNetworkCommandDlg::OnOK() {
  // A dialog whose template has no host box skips the check and keeps m_strHost as preset.
  if (GetDlgItem(IDC_NET_HOST) != NULL) {
    auto* pHost = static_cast<CComboBox*>(GetDlgItem(IDC_NET_HOST));
    pHost->GetWindowText(m_strHost);
    // The host goes to the tool as one argument: anything but a name or an
    // address is refused, as an empty host is where one is needed.
    if ((m_strHost.IsEmpty() && m_bHostRequired) || (!m_strHost.IsEmpty() && !IsHostName(m_strHost))) {
      // The dialog stays open so the host can be corrected.
      MessageBox(UiText(IDS_NET_NO_HOST), NULL, MB_OK);
      return;
    }
  }
  CDialog::OnOK();
}

BOOL CNetworkCommandDlg::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

// The counts match the tables' lengths; only the three host-taking dialogs bring a history from
// the application's settings, and only they require a host.
CNetStatDlg::CNetStatDlg() : CNetworkCommandDlg(IDD, kNetStat, 6, NULL, FALSE) {}
CIpConfigDlg::CIpConfigDlg() : CNetworkCommandDlg(IDD, kIpConfig, 2, NULL, FALSE) {}
CPingDlg::CPingDlg() : CNetworkCommandDlg(IDD, kPing, 2, &theApp.m_settings.m_PingAddresses, TRUE) {}
CTraceRtDlg::CTraceRtDlg() : CNetworkCommandDlg(IDD, kTraceRt, 2, &theApp.m_settings.m_TraceRtAddresses, TRUE) {}
CNSLookUpDlg::CNSLookUpDlg() : CNetworkCommandDlg(IDD, kNSLookUp, 1, &theApp.m_settings.m_NSLookUpAddresses, TRUE) {}
