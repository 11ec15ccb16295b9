#include "DefaultPrograms.h"

#include <afxwin.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "BrineFarrowApp.h"
#include "ExternalArchiver.h"
#include "resource.h"

namespace {

// A candidate is a program and its fixed arguments, separated by blanks. The
// word kEditorWords stands for the user's editor ($VISUAL, else $EDITOR);
// a candidate with it is skipped when neither is set.
const char kEditorWords[] = "$EDITOR";

const char* const kBrowser[] = {"x-www-browser", "sensible-browser", nullptr};
const char* const kMail[] = {"xdg-email", nullptr};
const char* const kTerminal[] = {"x-terminal-emulator", "xterm", nullptr};
const char* const kSettingsEditor[] = {"dconf-editor", nullptr};
const char* const kTextEditor[] = {"x-terminal-emulator -e $EDITOR", "xterm -e $EDITOR",
                                   "x-terminal-emulator -e sensible-editor", "xterm -e sensible-editor", nullptr};
const char* const kWordProcessor[] = {"lowriter", "abiword", nullptr};
const char* const kPaint[] = {"pinta", "kolourpaint", "gimp", nullptr};
const char* const kImageViewer[] = {"eog", "ristretto", "gthumb", nullptr};
const char* const kCalculator[] = {"gnome-calculator", "galculator", "kcalc", "xcalc", nullptr};
const char* const kTaskManager[] = {"gnome-system-monitor", "xfce4-taskmanager", "lxtask",
                                    "x-terminal-emulator -e htop", "x-terminal-emulator -e top",
                                    "xterm -e top", nullptr};
const char* const kAddressBook[] = {"gnome-contacts", "kaddressbook", "evolution --component=contacts", nullptr};
const char* const kSynchronizer[] = {"unison-gtk", "grsync", nullptr};
const char* const kGlyphEditor[] = {"fontforge -new", nullptr};
// The shell folders that are no folders here: the desktop's settings programs
// and the file manager's own locations.
const char* const kSettings[] = {"gnome-control-center", "xfce4-settings-manager", "systemsettings",
                                 "mate-control-center", "cinnamon-settings", "lxqt-config", nullptr};
const char* const kPrinterSettings[] = {"system-config-printer", "gnome-control-center printers",
                                        "kcmshell5 kcm_printer_manager", nullptr};
const char* const kConnectionSettings[] = {"nm-connection-editor", "gnome-control-center network",
                                           "kcmshell5 kcm_networkmanagement", nullptr};
const char* const kNetworkPlaces[] = {"gio open network:///", "xdg-open network:///", nullptr};
const char* const kRecentFiles[] = {"gio open recent:///", "xdg-open recent:///", nullptr};
const char* const kTrashLocation[] = {"gio open trash:///", "xdg-open trash:///", nullptr};
const char* const kScheduledTasks[] = {"x-terminal-emulator -e crontab -e", "xterm -e crontab -e", nullptr};
const char* const kNone[] = {nullptr};

enum Kind {
  kProgram,
  kProgramInFolder,
  kSpecialFolder,
  kExplorer,
  kPersonalFolder,
  kTempFolder,
  kFolderProgram,      // a shell folder that a program of the desktop shows
  kLocation,           // a file manager's location, through launchers that report failure
  kLocationElseFolder, // the same, else the special folder nCsidl
};

struct DefaultEntry {
  UINT nId;
  Kind kind;
  const char* const* ppCandidates;  // kProgram, kProgramInFolder, kFolderProgram...
  int nCsidl;                       // kSpecialFolder, kFolderProgramElseFolder
  const char* pszParameter;         // kExplorer: a shell namespace folder
  const char* pszNeeds = nullptr;   // a program every candidate runs in turn
};

// Windows program or folder                  Linux
const DefaultEntry kEntries[] = {
    {ID_LAUNCH_IEXPLORE, kProgram, kBrowser, 0, nullptr},          // Internet Explorer: the web browser
    {ID_LAUNCH_OUTLOOK, kProgram, kMail, 0, nullptr},              // Outlook Express: the mail composer
    {ID_LAUNCH_ADDRESSBOOK, kProgram, kAddressBook, 0, nullptr},   // address book: a contacts program
    {ID_LAUNCH_CONSOLE, kProgramInFolder, kTerminal, 0, nullptr},  // command prompt: a terminal here
    {ID_LAUNCH_REGEDIT, kProgram, kSettingsEditor, 0, nullptr},    // registry editor: the settings database's
    {ID_LAUNCH_NOTEPAD, kProgram, kTextEditor, 0, nullptr},        // Notepad: the user's text editor
    {ID_LAUNCH_WORDPAD, kProgram, kWordProcessor, 0, nullptr},     // WordPad: a word processor
    {ID_LAUNCH_PAINT, kProgram, kPaint, 0, nullptr},               // Paint: a painting program
    {ID_LAUNCH_IMAGING, kProgram, kImageViewer, 0, nullptr},       // Imaging: an image viewer
    {ID_LAUNCH_CALC, kProgram, kCalculator, 0, nullptr},           // Calculator
    {ID_LAUNCH_SYNC, kProgram, kSynchronizer, 0, nullptr},         // Synchronize: a folder synchronizer
    {ID_LAUNCH_EUDCEDIT, kProgram, kGlyphEditor, 0, nullptr},      // private character editor: a font editor
    {ID_OTHER_TASKMANAGER, kProgram, kTaskManager, 0, nullptr},    // Task Manager: a system monitor
    {ID_FOLDER_DESKTOP, kSpecialFolder, nullptr, CSIDL_DESKTOP, nullptr},  // XDG_DESKTOP_DIR
    {ID_FOLDER_DESKTOPREAL, kSpecialFolder, nullptr, CSIDL_DESKTOPDIRECTORY, nullptr},
    {ID_FOLDER_MYDOCUMENTS, kExplorer, nullptr, 0, "::{450D8FBA-AD25-11D0-98A8-0800361B1103}"},  // XDG_DOCUMENTS_DIR
    {ID_FOLDER_MYDOCUMENTSREAL, kPersonalFolder, nullptr, 0, nullptr},
    {ID_FOLDER_MYCOMPUTER, kSpecialFolder, nullptr, CSIDL_DRIVES, nullptr},          // the root
    {ID_FOLDER_NETWORK, kLocation, kNetworkPlaces, 0, nullptr},                      // network:///
    {ID_FOLDER_RECYCLEBIN, kLocationElseFolder, kTrashLocation, CSIDL_BITBUCKET, nullptr},  // trash:///
    {ID_FOLDER_CONTROLPANEL, kFolderProgram, kSettings, 0, nullptr},                 // the desktop's settings
    {ID_FOLDER_PROGRAMS, kSpecialFolder, nullptr, CSIDL_PROGRAMS, nullptr},          // the user's applications
    {ID_FOLDER_PROGRAMSREAL, kSpecialFolder, nullptr, CSIDL_PROGRAM_FILES, nullptr}, // /opt
    {ID_FOLDER_WINDOWS, kSpecialFolder, nullptr, CSIDL_WINDOWS, nullptr},
    {ID_FOLDER_SYSTEM, kSpecialFolder, nullptr, CSIDL_SYSTEM, nullptr},
    {ID_FOLDER_FAVORITES, kSpecialFolder, nullptr, CSIDL_FAVORITES, nullptr},
    {ID_FOLDER_SENDTO, kSpecialFolder, nullptr, CSIDL_SENDTO, nullptr},
    {ID_FOLDER_STARTMENU, kSpecialFolder, nullptr, CSIDL_STARTMENU, nullptr},        // the user's applications
    {ID_FOLDER_PRINTERS, kFolderProgram, kPrinterSettings, 0, nullptr},              // the printer settings
    {ID_FOLDER_NETCONNECTIONS, kFolderProgram, kConnectionSettings, 0, nullptr},     // the connection editor
    {ID_FOLDER_FONTS, kSpecialFolder, nullptr, CSIDL_FONTS, nullptr},                // /usr/share/fonts
    {ID_FOLDER_INTERNETCACHE, kSpecialFolder, nullptr, CSIDL_INTERNET_CACHE, nullptr},  // XDG_CACHE_HOME
    {ID_FOLDER_COOKIES, kSpecialFolder, nullptr, CSIDL_COOKIES, nullptr},            // none: each browser's own
    {ID_FOLDER_HISTORY, kSpecialFolder, nullptr, CSIDL_HISTORY, nullptr},            // none: each browser's own
    {ID_FOLDER_RECENT, kLocation, kRecentFiles, 0, nullptr},                         // recent:///
    {ID_FOLDER_TEMP, kTempFolder, nullptr, 0, nullptr},
    // Scheduled tasks inside My Computer: the user's crontab in a terminal
    {ID_FOLDER_TASKS, kFolderProgram, kScheduledTasks, 0, nullptr, "crontab"},
};

const DefaultEntry* Find(UINT nId) {
  for (const DefaultEntry& e : kEntries)
    if (e.nId == nId) return &e;
  return nullptr;
}

std::vector<CString> Words(const char* pszText) {
  std::vector<CString> words;
  std::string word;
  for (const char* p = pszText;; p++) {
    if (*p == ' ' || *p == '\t' || *p == '\0') {
      if (!word.empty()) words.emplace_back(word.c_str());
      word.clear();
      if (*p == '\0') return words;
    } else {
      word += *p;
    }
  }
}

std::vector<CString> EditorWords() {
  for (const char* pszName : {"VISUAL", "EDITOR"}) {
    char szValue[1024] = "";
    const DWORD nLength = ::GetEnvironmentVariable(pszName, szValue, sizeof szValue);
    if (nLength > 0 && nLength < sizeof szValue) return Words(szValue);
  }
  return {};
}

// The candidate's words with the editor put in; empty when it needs an editor
// and none is set.
std::vector<CString> CandidateWords(const char* pszCandidate) {
  std::vector<CString> words;
  for (const CString& strWord : Words(pszCandidate)) {
    if (strWord != kEditorWords) {
      words.push_back(strWord);
      continue;
    }
    const std::vector<CString> editor = EditorWords();
    if (editor.empty()) return {};
    words.insert(words.end(), editor.begin(), editor.end());
  }
  return words;
}

BOOL CreateArgvProcess(const std::vector<CString>& argv, LPCTSTR lpszFolder, PROCESS_INFORMATION* pi) {
  if (argv.empty()) return FALSE;
  std::vector<std::string> words;
  for (const CString& word : argv) words.emplace_back(static_cast<LPCTSTR>(word), word.GetLength());
  std::string strCommandLine = bfwin::BuildCommandLine(words);
  STARTUPINFO si = {};
  si.cb = sizeof si;
  return ::CreateProcess(argv[0], strCommandLine.data(), NULL, NULL, FALSE, 0, NULL, lpszFolder, &si, pi);
}

// A candidate's words with its program found on PATH (as a Windows path);
// empty when it needs an editor and none is set, or its program is missing.
std::vector<CString> InstalledWords(const char* pszCandidate) {
  std::vector<CString> words = CandidateWords(pszCandidate);
  if (words.empty()) return {};
  const CString strProgram = CExternalArchiver::FindOnPath(words[0]);
  if (strProgram.IsEmpty()) return {};
  words[0] = strProgram;
  return words;
}

// How long a launcher gets to report: gio and xdg-open hand the location to
// the file manager and end; one still running by then is showing it itself.
const DWORD kLauncherVerdictMs = 3000;

// Runs a launcher and takes its exit status: a launcher that finds nothing to
// show the location with ends with a failure at once.
BOOL RunLauncher(const std::vector<CString>& argv) {
  PROCESS_INFORMATION pi = {};
  if (!CreateArgvProcess(argv, NULL, &pi)) return FALSE;
  ::CloseHandle(pi.hThread);
  DWORD dwExitCode = 0;
  const BOOL bShown = ::WaitForSingleObject(pi.hProcess, kLauncherVerdictMs) == WAIT_TIMEOUT ||
                      (::GetExitCodeProcess(pi.hProcess, &dwExitCode) && dwExitCode == 0);
  ::CloseHandle(pi.hProcess);
  return bShown;
}

// Each installed launcher in turn, until one shows the location.
BOOL ShowLocation(const DefaultEntry& entry) {
  for (const char* const* pp = entry.ppCandidates; *pp != nullptr; pp++) {
    const std::vector<CString> words = InstalledWords(*pp);
    if (!words.empty() && RunLauncher(words)) return TRUE;
  }
  return FALSE;
}

BOOL ShowInExplorer(LPCTSTR lpszParameter) {
  return reinterpret_cast<INT_PTR>(::ShellExecute(NULL, "open", "explorer.exe", lpszParameter, NULL, SW_SHOWNORMAL)) >
         32;
}

}  // namespace

BOOL StartArgv(const std::vector<CString>& argv, LPCTSTR lpszFolder) {
  PROCESS_INFORMATION pi = {};
  if (!CreateArgvProcess(argv, lpszFolder, &pi)) return FALSE;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return TRUE;
}

std::vector<CString> DefaultProgramArgv(UINT nId) {
  const DefaultEntry* pEntry = Find(nId);
  if (pEntry == nullptr || pEntry->ppCandidates == nullptr) return {};
  if (pEntry->pszNeeds != nullptr && CExternalArchiver::FindOnPath(pEntry->pszNeeds).IsEmpty()) return {};
  for (const char* const* pp = pEntry->ppCandidates; *pp != nullptr; pp++) {
    std::vector<CString> words = InstalledWords(*pp);
    if (!words.empty()) return words;
  }
  return {};
}

BOOL DefaultProgramRunsInFolder(UINT nId) {
  const DefaultEntry* pEntry = Find(nId);
  return pEntry != nullptr && pEntry->kind == kProgramInFolder;
}

BOOL IsDefaultProgramCommand(UINT nId) {
  const DefaultEntry* pEntry = Find(nId);
  return pEntry != nullptr && (pEntry->kind == kProgram || pEntry->kind == kProgramInFolder);
}

BOOL IsDefaultFolderCommand(UINT nId) { return Find(nId) != nullptr && !IsDefaultProgramCommand(nId); }

BOOL IsDefaultFolderFailureTold(UINT nId) {
  const DefaultEntry* pEntry = Find(nId);
  return pEntry != nullptr &&
         (pEntry->kind == kFolderProgram || pEntry->kind == kLocation || pEntry->kind == kLocationElseFolder);
}

BOOL OpenDefaultFolder(UINT nId) {
  const DefaultEntry* pEntry = Find(nId);
  if (pEntry == nullptr) return FALSE;
  switch (pEntry->kind) {
    case kSpecialFolder:
      return theApp.OpenSpecialFolder(pEntry->nCsidl);
    case kExplorer:
      return ShowInExplorer(pEntry->pszParameter);
    case kPersonalFolder:
      return ShowInExplorer(theApp.GetPersonalFolder());
    case kFolderProgram:
      return StartArgv(DefaultProgramArgv(nId), NULL);
    case kLocation:
      return ShowLocation(*pEntry);
    case kLocationElseFolder:
      return ShowLocation(*pEntry) || theApp.OpenSpecialFolder(pEntry->nCsidl);
    case kTempFolder: {
      char szTemp[MAX_PATH] = "";
      return ::GetTempPath(sizeof szTemp, szTemp) != 0 && ShowInExplorer(szTemp);
    }
    default:
      return FALSE;
  }
}
