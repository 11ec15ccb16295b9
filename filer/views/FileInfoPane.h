// The information pane left of the view splitter: a title line, eight short
// fields in two columns, a progress bar and a free text. Writers set the
// members and exchange them with the controls through the main window.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

class CFileInfoPane : public CDialog {
public:
  enum { IDD = 246 };
  CFileInfoPane();

  // The fields in the order 1119, 1110-1115, 1117, 1118.
  enum { kFieldCount = 9 };
  static const UINT kFieldIds[kFieldCount];
  CString m_strFields[kFieldCount];
  CString m_strText;
  CProgressCtrl m_progress;

  // The member of a field by its control id; NULL for another id.
  CString* Field(UINT nId);
  // Gives each field the largest size of the pane's face its text fits in.
  void FitFields();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

private:
  static int TextWidth(CDC& dc, CFont* pFont, const CString& strText);
  enum { kSmallerFaces = 3 };
  CFont m_smallerFaces[kSmallerFaces];
  CBrush m_whiteBrush;
};
