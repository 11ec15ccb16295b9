// What stands here for the well-known programs and shell folders of the
// launcher menu's "既定ﾌｧｲﾙ" and "既定ﾌｫﾙﾀﾞ" popups and for the task manager,
// in one table: each program is the first installed of its candidates, each
// folder a shell folder of the desktop (the XDG folders, the trash) or a path
// shown as Explorer would show it. Entries with nothing to stand for them
// keep their menu items and fail as a missing program does.
#pragma once

#include <afx.h>

#include <vector>

class CAppSettings;

// Starts a program from its argument vector (the program's path first), in
// lpszFolder when one is given; the folder is the new process's alone.
BOOL StartArgv(const std::vector<CString>& argv, LPCTSTR lpszFolder);

// The argument vector that stands for a default-program command, or for a
// shell folder that a program shows, now: the first candidate whose program
// is installed (on PATH), its program given as a Windows path. Empty when the
// command has no candidate installed, or has no candidates.
std::vector<CString> DefaultProgramArgv(UINT nId);
// Whether the command runs in the filer's current folder (the command prompt).
BOOL DefaultProgramRunsInFolder(UINT nId);
BOOL IsDefaultProgramCommand(UINT nId);

// Opens the shell folder of a default-folder command; FALSE when there is
// none here or it could not be shown.
BOOL OpenDefaultFolder(UINT nId);
BOOL IsDefaultFolderCommand(UINT nId);
// Whether the folder is shown by programs of the desktop, so that its failure
// (none of them installed, or each failing; for the trash its folder too)
// is one to tell the user of; a plain folder that is not there is not.
BOOL IsDefaultFolderFailureTold(UINT nId);
