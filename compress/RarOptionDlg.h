// The RAR detail dialog: how large a recovery record the RAR writer asks for
// and the dictionary it packs with. The archiver options page opens it and
// stores what OK gives at once.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"

class CRarOptionDlg : public CDialog {
public:
  enum { IDD = 185 };

  explicit CRarOptionDlg(CWnd* pParent = NULL);

  int m_nRecMode;  // 1 automatic, 2 manual
  int m_nDicMode;  // 1-7: 64 KB to 4096 KB
  int m_nRecPer;   // 1-10 per cent

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnRecoveryMode();

  DECLARE_MESSAGE_MAP()

private:
  void EnablePercent();

  CDialogTips m_tips;
};
