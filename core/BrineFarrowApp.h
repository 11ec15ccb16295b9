// The application object: the one settings record, the one file utility object and
// the item lists the filer and the archive views share, plus the shell path helpers,
// which use no state of the object. Every part of the program reaches them through
// `theApp`.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include <atomic>

#include "AppSettings.h"

struct _ITEMIDLIST;
typedef const _ITEMIDLIST* LPCITEMIDLIST;

class CBrineFarrowApp : public CWinApp {
public:
  CBrineFarrowApp();

  // Binds the profile to "BrineFarrow.ini" beside the program, loads the settings and
  // runs the main window; FALSE, so that the program ends with it.
  BOOL InitInstance() override;
  // The main window's run, which the program sets at start-up (app/); without it
  // InitInstance only loads the settings.
  void (*m_pfnRunMainWindow)(CBrineFarrowApp& app) = NULL;
  // Counts the notices shown on any thread (boxes with an OK button alone, which
  // report what could not be done): a drop run that showed one ends with a
  // failure status.
  int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;
  std::atomic<int> m_nNotices{0};

  // Shell path helpers. Every folder ends with one backslash.
  CString GetProgramFolder();
  CString GetDesktopFolder();
  CString GetPersonalFolder();
  CString GetProgramFilesFolder();
  CString GetFavoritesFolder();
  CString GetSendToFolder();
  CString GetStartMenuFolder();
  CString GetSystemFolder();
  CString GetWindowsFolder();
  // The target of a shortcut into lpszTarget; the calling thread has initialised COM.
  BOOL ResolveShortcut(LPCTSTR lpszShortcut, LPTSTR lpszTarget, int nTargetSize, WIN32_FIND_DATA* pFindData);
  // TRUE when the shell was asked to show the folder.
  BOOL OpenSpecialFolder(int nFolder);
  // Small icons that belong to the caller; NULL for none.
  HICON GetPidlSmallIcon(LPCITEMIDLIST pidl);
  HICON GetSpecialFolderIcon(int nFolder);
  BOOL ShowProperties(LPCTSTR lpszPath);

  // The temporary work folder with its trailing backslash ("...\bf_tmp\"); empty
  // until the main window's start-up sets it.
  char m_szWorkFolder[1040];
  CStringList m_lstArchiveEntries;  // the shown archive's entries: 'd' or 'f', then the entry path
  CAppSettings m_settings;

  DECLARE_MESSAGE_MAP()
};

extern CBrineFarrowApp theApp;
