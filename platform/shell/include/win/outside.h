// The Windows programs the program starts by name and what stands for each
// on Linux, in one place. ShellExecute uses it; so can any later code that
// must start one of them itself. Internal to platform/: program code starts
// them through ShellExecute as it would on Windows.
//
// | Windows                          | on Linux                                                   |
// |----------------------------------|------------------------------------------------------------|
// | Explorer showing a folder        | xdg-open on the folder                                     |
// | Notepad                          | $VISUAL, else $EDITOR, in a terminal; else xdg-open        |
// | the Open With box                | the layer's box of the applications that take the file's   |
// |                                  | type (their .desktop entries); the chosen one runs         |
// | CMD.EXE /K, COMMAND.COM /K       | x-terminal-emulator -e (else xterm -e) running the program |
// |                                  | and then the user's shell, as /K keeps the console open    |
// | Internet Explorer                | xdg-open on the URL, else sensible-browser, else           |
// |                                  | x-www-browser; x-www-browser when there is no URL          |
// | the shell's search on a folder   | catfish --path=F, else gnome-search-tool --path=F, else    |
// |                                  | kfind F                                                    |
//
// Each is started from an argument vector, never through a shell string:
// the one shell the table runs (/K's) gets a fixed script, and the program
// and its arguments only as arguments, so no file name can change what runs.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

namespace bfwin {

enum class OutsideProgram { Explorer, Notepad, OpenWith, CommandPrompt, Browser, Search };

// Which of them a Windows program name stands for, by its file name alone
// ("EXPLORER.EXE", "C:\usr\NOTEPAD.EXE", "notepad", "rundll32.exe" with
// "shell32.dll,OpenAs_RunDLL ...", "cmd.exe"...) when no file of that path
// exists (a real file is itself), and what its Windows parameters ask for, as POSIX paths: the folder or file to show, or the
// program and arguments of /K. False when the name is none of them. When it
// is one, *error is ERROR_SUCCESS, or the Windows error of parameters that
// name nothing reachable here (a missing folder, a shell namespace Linux has
// no counterpart for).
bool RecogniseOutsideProgram(const char* program, const char* parameters, OutsideProgram* which,
                             std::vector<std::string>* args, DWORD* error);

// The argument vectors to try, in order, for one of them (none for the Open
// With box, where the user picks the program).
std::vector<std::vector<std::string>> OutsideCommands(OutsideProgram which, const std::vector<std::string>& args);

// Starts it in `posixDir` (empty: the current folder), waiting only as long
// as it takes to see whether it ends at once with a failure, which makes the
// next vector tried: ERROR_SUCCESS, or the error of the last vector tried
// (ERROR_FILE_NOT_FOUND when none of the programs is installed,
// ERROR_NO_ASSOCIATION when the last one failed so). The Open With box is shown
// owned by `owner` until the user picks a program or cancels.
DWORD StartOutsideProgram(OutsideProgram which, const std::vector<std::string>& args, const std::string& posixDir,
                          HWND owner = nullptr);

}  // namespace bfwin
