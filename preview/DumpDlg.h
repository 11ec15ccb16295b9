// The binary view: a child dialog over the view pane whose one edit shows the
// first bytes of the selected file as a hex dump.
#pragma once

#include <afxwin.h>

// What the view shows; the dialog keeps its own copy.
struct DumpSource {
  CFont* font = NULL;
  bool useFont = false;
  CString path;
  int maxBytes = 1024;
};

class CDumpDlg : public CDialog {
public:
  enum { IDD = 297 };
  CDumpDlg();

  void SetSource(const DumpSource& source);
  void ApplyFont();
  // Reads the file again and shows its dump; on a failure the edit keeps the
  // heading alone and the user is told why.
  void Refresh();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  DumpSource m_source;
};
