// The about box: a borderless pop-up whose whole surface is the credits
// scroller; a click anywhere closes it.
#pragma once

#include "afxwin.h"
#include "CreditsScroller.h"

class CAboutDlg : public CDialog {
public:
  enum { IDD = 100 };
  enum { IDC_CREDITS = 1496 };

  CAboutDlg();

  CCreditsScrollStatic m_credits;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
