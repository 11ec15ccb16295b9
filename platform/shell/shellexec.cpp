// ShellExecute and ShellExecuteEx: documents, folders and URLs through the
// desktop's default program, Linux programs run directly, and the Windows
// programs of win/outside.h through their counterparts; "find" on a folder
// opens the desktop's search tool there.
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "shell_private.h"
#include "win/outside.h"

namespace bfwin {
namespace {

const INT_PTR kStarted = 42;  // any value above 32 means success; Windows gives 42

bool IsOpenVerb(const char* verb) { return !verb || !*verb || !strcasecmp(verb, "open") || !strcasecmp(verb, "explore"); }

bool IsUrl(const char* file) {
  static const char* const kSchemes[] = {"http://", "https://", "mailto:"};
  for (const char* scheme : kSchemes)
    if (strncasecmp(file, scheme, strlen(scheme)) == 0) return true;
  return false;
}

INT_PTR SeFromError(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return kStarted;
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return SE_ERR_OOM;
    case ERROR_BAD_FORMAT: return ERROR_BAD_FORMAT;
    default: return SE_ERR_NOASSOC;
  }
}

DWORD ErrorFromSe(INT_PTR se) {
  switch (se) {
    case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
    case SE_ERR_ACCESSDENIED: return ERROR_ACCESS_DENIED;
    case SE_ERR_OOM: return ERROR_NOT_ENOUGH_MEMORY;
    case ERROR_BAD_FORMAT: return ERROR_BAD_FORMAT;
    default: return ERROR_NO_ASSOCIATION;
  }
}

// Showing something through the desktop: when no program for it can be
// started, the item has no association here.
INT_PTR Show(OutsideProgram which, const std::vector<std::string>& args, const std::string& dir, HWND owner = nullptr) {
  return StartOutsideProgram(which, args, dir, owner) == ERROR_SUCCESS ? kStarted : SE_ERR_NOASSOC;
}

// The arguments of a Windows parameter text, Windows paths made POSIX.
std::vector<std::string> LinuxArguments(const char* parameters) {
  std::vector<std::string> args;
  if (!parameters || !*parameters) return args;
  args = ParseCommandLine((std::string("x ") + parameters).c_str());
  args.erase(args.begin());
  for (std::string& a : args) a = shell::ArgumentForLinux(a);
  return args;
}

bool IsFindVerb(const char* verb) { return verb && !strcasecmp(verb, "find"); }

// The desktop's search tool on a folder; a folder with none installed, or
// anything but a folder, has no association.
INT_PTR Find(const SHELLEXECUTEINFO& sei) {
  std::string posix;
  if (!sei.lpFile || !*sei.lpFile) return SE_ERR_FNF;
  if (!WinToPosix(sei.lpFile, &posix)) return SeFromError(GetLastError());
  struct stat st;
  if (stat(posix.c_str(), &st) != 0) return SE_ERR_FNF;
  if (!S_ISDIR(st.st_mode)) return SE_ERR_NOASSOC;
  return Show(OutsideProgram::Search, {posix}, std::string(), sei.hwnd);
}

INT_PTR Execute(const SHELLEXECUTEINFO& sei) {
  if (IsFindVerb(sei.lpVerb)) return Find(sei);
  if (!IsOpenVerb(sei.lpVerb)) return SE_ERR_NOASSOC;  // "properties": nothing here stands for it

  std::string dir;
  if (sei.lpDirectory && *sei.lpDirectory) {
    struct stat st;
    if (!WinToPosix(sei.lpDirectory, &dir) || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return SE_ERR_PNF;
  }

  if ((sei.fMask & SEE_MASK_IDLIST) == SEE_MASK_IDLIST && sei.lpIDList) {
    ShellFolder folder;
    if (!ReadIdList(static_cast<LPCITEMIDLIST>(sei.lpIDList), &folder)) return SE_ERR_FNF;
    if (!MakeFolders(folder.posix)) return SE_ERR_PNF;
    return Show(OutsideProgram::Explorer, {folder.posix}, dir);
  }
  if (!sei.lpFile || !*sei.lpFile) return SE_ERR_FNF;

  OutsideProgram which;
  std::vector<std::string> args;
  DWORD error;
  if (RecogniseOutsideProgram(sei.lpFile, sei.lpParameters, &which, &args, &error)) {
    if (error != ERROR_SUCCESS) return SeFromError(error);
    return Show(which, args, dir, sei.hwnd);
  }
  if (IsUrl(sei.lpFile)) return Show(OutsideProgram::Explorer, {sei.lpFile}, dir);

  // A relative name is looked for in the given folder first, as on Windows.
  std::string file = sei.lpFile, posix;
  const bool bare = file.find_first_of("\\/:") == std::string::npos;
  if (!dir.empty() && file.find(':') == std::string::npos && file[0] != '\\' && file[0] != '/')
    file = PosixToWin(dir) + "\\" + file;
  if (!WinToPosix(file.c_str(), &posix)) return SeFromError(GetLastError());
  struct stat st;
  if (stat(posix.c_str(), &st) != 0) {
    // A bare program name not found as a file is looked up on PATH.
    if (!(bare && FindOnPath(sei.lpFile, &posix))) {
      struct stat parent;
      const size_t slash = posix.rfind('/');
      const bool parentThere = slash != std::string::npos &&
                               stat(slash == 0 ? "/" : posix.substr(0, slash).c_str(), &parent) == 0;
      return parentThere ? SE_ERR_FNF : SE_ERR_PNF;
    }
  } else if (S_ISDIR(st.st_mode)) {
    return Show(OutsideProgram::Explorer, {posix}, dir);
  }
  if (IsLinuxProgram(posix)) {
    std::vector<std::string> argv = LinuxArguments(sei.lpParameters);
    argv.insert(argv.begin(), posix);
    return SeFromError(StartFirstOf({argv}, dir));
  }
  // A document no application takes has no association: the caller offers the Open With box.
  if (!HasAssociation(posix)) return SE_ERR_NOASSOC;
  return Show(OutsideProgram::Explorer, {posix}, dir);
}

}  // namespace
}  // namespace bfwin

BOOL ShellExecuteEx(SHELLEXECUTEINFO* pExecInfo) {
  if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const INT_PTR result = bfwin::Execute(*pExecInfo);
  pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(result);
  if (result <= 32) {
    SetLastError(bfwin::ErrorFromSe(result));
    return FALSE;
  }
  return TRUE;
}

HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                       INT nShowCmd) {
  SHELLEXECUTEINFO sei{};
  sei.cbSize = sizeof sei;
  sei.hwnd = hwnd;
  sei.lpVerb = lpOperation;
  sei.lpFile = lpFile;
  sei.lpParameters = lpParameters;
  sei.lpDirectory = lpDirectory;
  sei.nShow = nShowCmd;
  ShellExecuteEx(&sei);
  return sei.hInstApp;
}
