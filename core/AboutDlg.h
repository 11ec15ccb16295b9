// The about box: a borderless pop-up whose whole surface is the credits
// scroller; a click anywhere closes it.
#pragma once

#include "afxwin.h"
#include "CreditsScroller.h"
#include "resource.h"

class CAboutDlg : public CDialog {
public:
  enum { IDD = IDD_ABOUT };

  CAboutDlg();

  CCreditsScrollStatic m_credits;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
