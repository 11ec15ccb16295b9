// A group of the main window's menu commands: a command target with a message
// map of its own, holding the handlers of one menu or context menu. The window
// offers every command to its groups before its own map, as a frame offers
// commands to its view, so a command's handler is found from its group's map.
#pragma once

#include <afxcoll.h>
#include <afxwin.h>

class CMainFilerDlg;

class CCommandGroup : public CCmdTarget {
public:
  explicit CCommandGroup(CMainFilerDlg& window) : m_window(window) {}
  CCommandGroup(const CCommandGroup&) = delete;
  CCommandGroup& operator=(const CCommandGroup&) = delete;

protected:
  CMainFilerDlg& m_window;
};
