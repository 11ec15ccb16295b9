// The framework's application and window classes: windows and their message
// maps, dialogs and data exchange, drawing objects, the control classes,
// threads and the application object. Brings in the Win32 window and
// drawing subsets as well.
#pragma once

#include "afx.h"
#include "wingdi.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/ownerdraw.h"
#include "win/ctl_button.h"
#include "win/ctl_combobox.h"
#include "win/ctl_common.h"
#include "win/ctl_edit.h"
#include "win/ctl_listbox.h"
#include "win/ctl_scrollbar.h"
#include "win/ctl_static.h"

#include "mfc/wintypes.h"
#include "mfc/gdi.h"
#include "mfc/cmdtarget.h"
#include "mfc/wnd.h"
#include "mfc/menu.h"
#include "mfc/dialog.h"
#include "mfc/controls.h"
#include "mfc/thread.h"

#define ID_HELP 0xE146

// The hourglass while it lives; the cursor before it comes back with
// Restore or at the end.
class CWaitCursor {
public:
  CWaitCursor() : m_hOld(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { Restore(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() {
    if (m_bOn) ::SetCursor(m_hOld);
    m_bOn = false;
  }

private:
  HCURSOR m_hOld;
  bool m_bOn = true;
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

public:
  // The one application object of the process, as AfxGetApp returns it;
  // it is also the main thread's CWinThread.
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Both are malloc'd and freed by the destructor: the program may free the
  // profile name and put its own _tcsdup copy in its place, as MFC expects.
  // Without a profile name the profile functions read defaults and write nothing.
  LPCTSTR m_pszAppName;
  LPCTSTR m_pszProfileName;

  // Set by AfxWinMain.
  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = 0;

  // The private-profile functions over m_pszProfileName.
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);

  // Icons from the resources (AfxGetResourceHandle), cursors from the system.
  HICON LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName); }
  HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
  // The controls are always drawn in 3-D: there is nothing to turn on.
  BOOL Enable3dControls() { return TRUE; }
  BOOL Enable3dControlsStatic() { return TRUE; }

  BOOL InitInstance() override;
  int Run() override;
  int ExitInstance() override;

  // Every AfxMessageBox of the process, on whatever thread, goes through here,
  // as in MFC: the box with the default icon of its type. A program overrides
  // it to see its boxes.
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

  // ID_HELP: there is no help engine to start.
  afx_msg void OnHelp();

  DECLARE_MESSAGE_MAP()
};
