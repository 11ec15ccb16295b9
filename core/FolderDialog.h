// The folder browse box of every "..." button: the shell's folder tree with an edit
// box, opened at the caller's folder.
#pragma once

#include <afx.h>

class CWnd;

class CFolderDialog {
public:
  CFolderDialog(LPCTSTR lpszTitle, LPCTSTR lpszInitialFolder = NULL, CWnd* pOwner = NULL);
  virtual ~CFolderDialog();

  void SetInitialFolder(LPCTSTR lpszFolder);
  // TRUE when a folder was chosen; FALSE when the box was cancelled or failed.
  BOOL Browse();
  // The chosen folder with one trailing backslash; empty before a folder was chosen.
  CString GetFolderPath() const;

  CString m_strTitle;          // shown above the folder tree
  HWND m_hWndOwner;
  CString m_strResult;         // the chosen folder as the shell gave it
  CString m_strInitialFolder;  // selected when the box opens
};
