// What the file, folder and send-to commands share around the shell's file
// operations: the path lists they take, one call, and the pause of the
// folder watchers while one runs.
#pragma once

#include <afxwin.h>
#include <shellapi.h>

#include <string>

#include "panes/FolderWatcher.h"

// A list of the shell's file operations: each path ended by a NUL, the list
// by one more.
inline std::string ShellPathList(const CStringArray& paths) {
  std::string list;
  for (INT_PTR i = 0; i < paths.GetSize(); i++) {
    list.append(static_cast<LPCTSTR>(paths[i]), static_cast<size_t>(paths[i].GetLength()));
    list.push_back('\0');
  }
  list.push_back('\0');
  return list;
}

inline std::string ShellPathList(const CString& strPath) {
  CStringArray paths;
  paths.Add(strPath);
  return ShellPathList(paths);
}

// SHFileOperation's result; *pbAborted (when given) whether the user
// stopped part of it, preset as the callers' checks expect.
inline int RunShellFileOperation(HWND hwnd, UINT wFunc, const std::string& from, const std::string& to,
                                 FILEOP_FLAGS fFlags, BOOL* pbAborted = NULL) {
  SHFILEOPSTRUCT op = {};
  op.hwnd = hwnd;
  op.wFunc = wFunc;
  op.pFrom = from.c_str();
  op.pTo = to.empty() ? NULL : to.c_str();
  op.fFlags = fFlags;
  op.fAnyOperationsAborted = TRUE;
  const int nResult = ::SHFileOperation(&op);
  if (pbAborted != NULL) *pbAborted = op.fAnyOperationsAborted;
  return nResult;
}

// The folder watchers paused around a shell operation in the folders they
// watch, so that it does not make them list a folder while it runs; the
// change is reported once they resume. A watcher without a running thread
// has nothing to pause, and a retry would not change that: each is asked
// once.
class CWatchersPaused {
public:
  CWatchersPaused(CFolderWatcher& main, CFolderWatcher* pRight) : m_main(main), m_pRight(pRight) {
    m_bMain = main.Suspend() != static_cast<DWORD>(-1);
    m_bRight = pRight != NULL && pRight->Suspend() != static_cast<DWORD>(-1);
  }
  ~CWatchersPaused() {
    if (m_bMain) m_main.Resume();
    if (m_bRight) m_pRight->Resume();
  }
  CWatchersPaused(const CWatchersPaused&) = delete;
  CWatchersPaused& operator=(const CWatchersPaused&) = delete;

private:
  CFolderWatcher& m_main;
  CFolderWatcher* m_pRight;
  BOOL m_bMain = FALSE, m_bRight = FALSE;
};
