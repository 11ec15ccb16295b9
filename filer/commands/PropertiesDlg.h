// The properties box of a file, folder or drive: name, type, place, size,
// the three times, the Linux mode bits and the owner. The values are read
// once, before the box is shown, so a failure is known before any window.
#pragma once

#include <afxwin.h>

#include "resource.h"

class CPropertiesDlg : public CDialog {
public:
  enum { IDD = IDD_ITEM_PROPERTIES };

  explicit CPropertiesDlg(CWnd* pParent = NULL);
  ~CPropertiesDlg() override;

  // Reads the item (a path without a trailing '\', or a drive root "X:\");
  // FALSE with the Windows error when it cannot be read.
  BOOL Read(LPCTSTR lpszPath);
  // The box for a file, folder or drive root; FALSE after naming the Windows
  // error when the item cannot be read.
  static BOOL ShowFor(CWnd* pParent, const CString& strPath);

  CString m_strName, m_strType, m_strLocation, m_strSize;
  CString m_strCreated, m_strModified, m_strAccessed;
  CString m_strMode, m_strOwner;

protected:
  BOOL OnInitDialog() override;

private:
  HICON m_hIcon = NULL;
};
