// A group of the main window's menu commands: a command target with a message
// map of its own, holding the handlers of one menu or context menu. The window
// offers every command to its groups before its own map, as a frame offers
// commands to its view, so a command's handler is found from its group's map.
// Each group gets the window only as the owner of its boxes and shell calls,
// and the parts it works on through their interfaces (WindowParts.h).
#pragma once

#include <afxcoll.h>
#include <afxwin.h>

#include "commands/WindowParts.h"

class CAppSettings;

class CCommandGroup : public CCmdTarget {
public:
  explicit CCommandGroup(CWnd& owner) : m_owner(owner) {}
  CCommandGroup(const CCommandGroup&) = delete;
  CCommandGroup& operator=(const CCommandGroup&) = delete;

protected:
  CWnd& m_owner;
};
