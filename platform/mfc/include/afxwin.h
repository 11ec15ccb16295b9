// The framework's application and window classes.
#pragma once

#include "afx.h"

class CWinApp : public CObject {
  DECLARE_DYNAMIC(CWinApp)

public:
  // The one application object of the process, as AfxGetApp returns it.
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Both are malloc'd and freed by the destructor: the program may free the
  // profile name and put its own _tcsdup copy in its place, as MFC expects.
  // Without a profile name the profile functions read defaults and write nothing.
  LPCTSTR m_pszAppName;
  LPCTSTR m_pszProfileName;

  // The private-profile functions over m_pszProfileName.
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
};

CWinApp* AfxGetApp();
