// The framework's standard dialog classes.
#pragma once

#include "afxwin.h"
#include "commdlg.h"
#include "mfc/propsheet.h"

// The open and save boxes of GetOpenFileName and GetSaveFileName. The
// filter is MFC's: pairs of description and patterns, each followed by '|'
// ("Text (*.txt)|*.txt|All Files (*.*)|*.*||").
class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);

  // IDOK with the chosen path, IDCANCEL when the box was cancelled or failed.
  INT_PTR DoModal() override;
  // The chosen full path (before DoModal, the initial name).
  CString GetPathName() const;

  // Set up by the constructor; callers may change it before DoModal.
  OPENFILENAME m_ofn;

protected:
  BOOL m_bOpenFileDialog;

private:
  std::string m_filter;  // the filter with NULs for '|'
  std::string m_defExt;
  std::string m_file;    // the path buffer lpstrFile points into
};
