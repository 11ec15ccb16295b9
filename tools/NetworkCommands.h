// What each network command runs here: the system's own tools, chosen by the
// command and its switch, the first of them installed, with the host as one
// argument of its own. The command window that keeps their output on screen
// gets the argument vector as a command line that splits back into exactly
// those arguments, so no host or switch can change what runs.
#pragma once

#include <afx.h>
#include <afxcoll.h>

// Whether a program of this bare name is on PATH.
typedef BOOL (*PFN_PROGRAMINSTALLED)(LPCTSTR lpszName);
BOOL IsProgramInstalled(LPCTSTR lpszName);

// The arguments (the program first) for a command id of the network menu
// (ID_NET_NETSTAT ... ID_NET_NSLOOKUP), its 1-based switch and the host.
// FALSE when the host is refused, the command is not a network command, or
// no tool for it is installed.
BOOL NetworkCommandArgs(UINT nCommand, short nSwitch, const CString& strHost, CStringArray& args,
                        PFN_PROGRAMINSTALLED pfnInstalled = &IsProgramInstalled);

// The parameters of the command window for the arguments: "/K" and a command
// line that keeps the window open after the tool ends.
CString KeepOpenParameters(const CStringArray& args);
