// The error log of a batch: the CRC errors and refused entries it collected.
#pragma once

#include <afxwin.h>

#include "resource.h"

class CErrorLogDlg : public CDialog {
public:
  enum { IDD = IDD_ERROR_LOG };

  explicit CErrorLogDlg(CWnd* pParent = NULL);

  CString m_strText;  // lines ending "\r\n", shown read-only

protected:
  BOOL OnInitDialog() override;
};
