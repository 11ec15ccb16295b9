// The archiver programs outside the program that make RAR, GCA and 7z archives
// (and ZIP archives with the 7z program's methods), and that the 7z reader lists
// and extracts with.
//
// A program is started from its argument vector, never through a shell: a file
// name, a password or a typed switch is one argument and can never change what
// runs or add another command.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <functional>

class CAppSettings;
class CErrorLog;

class CExternalArchiver {
public:
  enum Kind { kRar, kGca, k7z };

  // The program of a kind: the path configured in the settings, or, when none
  // is configured, the first of the kind's usual programs on PATH ("rar";
  // "gcac"; "7zz", "7za", "7z"). Empty when there is neither.
  static CString FindProgram(const CAppSettings* pSettings, Kind kind);
  // The same for a program a job's request names (empty when none is configured).
  static CString FindProgram(const CString& strConfigured, Kind kind);

  // The first executable file of the name in a folder of PATH (whole paths
  // only), as a Windows path; empty when there is none.
  static CString FindOnPath(LPCTSTR lpszName);

  // Whether the program can be opened for reading; when not, the message that
  // ends the writer's run has been shown.
  static BOOL CheckProgram(const CString& strProgram);

  // Starts the program with the arguments (the program's path goes first by
  // itself), in the given folder when one is given, and waits for it without a
  // time limit. The result is its exit code, or -1 when it could not be started.
  static int Run(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder = NULL);
  // The same, with what the program writes to its standard output and error.
  static int RunForOutput(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder,
                          CString& strOutput);
  // The same, with strInput and a line end as the program's standard input: a
  // password goes there, never onto a command line that other users can read.
  static int RunForOutput(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder,
                          const CString& strInput, CString& strOutput);
  // The same (pInput, when given, as the standard input), handing each piece of the
  // output to onOutput as it comes, on the calling thread: a caller can follow what the
  // program does while it runs.
  using OutputSeen = std::function<void(const char*, size_t)>;
  static int RunForOutput(const CString& strProgram, const CStringArray& args, const CString* pInput,
                          CString& strOutput, const OutputSeen& onOutput);

  // Whether a run shows its program in a window (RunInWindow): only where
  // somebody can see the screen.
  static BOOL ShowsRuns();
  // What RunInWindow gives for a program the user stopped.
  static const int kStopped = -2;
  // Runs the program as RunForOutput does (with strInput on its standard input when
  // pInput is given), in a window captioned strCaption that shows what the program
  // writes as it writes it and whose stop button ends it: kStopped then, without
  // waiting for the program to finish.
  static int RunInWindow(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder,
                         const CString* pInput, const CString& strCaption);

  // The files in the folder of strArchive that a program making it may write:
  // the archive, its volumes and its work files ("pack.7z", "pack.part2.rar",
  // "pack.7z.tmp"; for an archive without an extension its own name too).
  static void ListArchiveFiles(const CString& strArchive, CStringArray& names);
  // Removes the files ListArchiveFiles gives now that were not among `before`: a
  // stopped program's partial archive, never an archive it was extending. FALSE
  // when one of them could not be removed.
  static BOOL RemoveNewArchiveFiles(const CString& strArchive, const CStringArray& before);

  // A path as an argument for the program: programs of this system take their
  // own form of a path, not the program's Windows form.
  static CString PathArgument(LPCTSTR lpszPath);

  // What the program's exit code means for the run: 0 done; 1 done with a
  // warning, which the error log names by strName; 2 and above, or a program
  // that could not be started, a failure that a message tells. TRUE when done.
  static BOOL JudgeExit(int nExitCode, CErrorLog& log, const CString& strName);

  // The writers' password prompt, asked until a password is given; FALSE when
  // the user cancels. The password goes to the program only, never to a log.
  static BOOL AskPassword(CString& strPassword);

  // After the last run: the main window comes back to the front.
  static void BringMainWindowToFront();
};
