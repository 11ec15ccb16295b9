// The option dialogs of the network commands: a switch of the tool and, for
// Ping, TraceRt and NSLookUp, the host with its history. The settings runners
// preset the members and read them back after OK.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

struct HistoryList;

class CNetworkCommandDlg : public CDialog {
public:
  short m_nSwitch = 1;  // 1-based index of the switch list
  CString m_strHost;

  // Whether a typed host can go to the tool as one argument: a host name or an
  // address of at most 253 bytes (the longest name DNS carries), without blanks, a leading '-' or characters a shell or the tool
  // would read otherwise.
  static BOOL IsHostName(const CString& strHost);

  struct Switch {
    LPCTSTR lpszName;  // NULL for the entry of no switch
    UINT nDescriptionID;
  };

protected:
  // pHistory NULL: no host; bHostRequired: an empty host is refused.
  CNetworkCommandDlg(UINT nIDTemplate, const Switch* pSwitches, int nSwitchCount, const HistoryList* pHistory,
                     BOOL bHostRequired);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnSwitchChange();
  afx_msg void OnHostEditChange();
  afx_msg void OnHostSelChange();
  DECLARE_MESSAGE_MAP()

private:
  void ShowDescription();

  const Switch* m_pSwitches;
  int m_nSwitchCount;
  const HistoryList* m_pHistory;
  BOOL m_bHostRequired;
  CDialogTips m_tips;
};

class CNetStatDlg : public CNetworkCommandDlg {
public:
  enum { IDD = IDD_NETSTAT };
  CNetStatDlg();
};

class CIpConfigDlg : public CNetworkCommandDlg {
public:
  enum { IDD = IDD_IPCONFIG };
  CIpConfigDlg();
};

class CPingDlg : public CNetworkCommandDlg {
public:
  enum { IDD = IDD_PING };
  CPingDlg();
};

class CTraceRtDlg : public CNetworkCommandDlg {
public:
  enum { IDD = IDD_TRACERT };
  CTraceRtDlg();
};

class CNSLookUpDlg : public CNetworkCommandDlg {
public:
  enum { IDD = IDD_NSLOOKUP };
  CNSLookUpDlg();
};
