// The outside programs of win/outside.h: recognising the Windows program
// names, their Linux counterparts, and starting a program without a shell.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "shell_private.h"
#include "win/outside.h"

namespace bfwin {
namespace {

// What /K leaves behind: the program's own console stays open on a shell.
// The program and its arguments reach the script as "$@" only.
const char kKeepOpenScript[] = "\"$@\"; exec \"${SHELL:-/bin/sh}\"";

const char kMyDocumentsFolder[] = "::{450D8FBA-AD25-11D0-98A8-0800361B1103}";
const char kMyComputerFolder[] = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

using shell::Lower;

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const size_t n = strlen(prefix);
  return s.size() >= n && Lower(s.substr(0, n)) == prefix;
}

std::string Trim(const std::string& s) {
  size_t start = s.find_first_not_of(" \t"), end = s.find_last_not_of(" \t");
  return start == std::string::npos ? std::string() : s.substr(start, end - start + 1);
}

// Parameters that name one item: Windows programs take the whole text, in
// quotes or not.
std::string OneItem(const std::string& parameters) {
  std::string item = Trim(parameters);
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
  return item;
}

std::string FileNameOf(const char* program) {
  const char* slash = strrchr(program, '\\');
  const char* slash2 = strrchr(program, '/');
  if (slash2 > slash) slash = slash2;
  return Lower(slash ? slash + 1 : program);
}

bool IsAnyOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// A Windows path to something that is there, as a POSIX path.
DWORD ExistingPosix(const std::string& winPath, std::string* posix) {
  if (!WinToPosix(winPath.c_str(), posix)) return GetLastError();
  struct stat st;
  if (stat(posix->c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
  return ERROR_SUCCESS;
}

// Explorer's parameters: switches ("/e," "/n,") and then one folder, a
// drive, or a shell namespace folder by its class id.
DWORD ExplorerTarget(const std::string& parameters, std::vector<std::string>* args) {
  std::string rest = Trim(parameters);
  for (;;) {
    if (StartsWithNoCase(rest, "/e,") || StartsWithNoCase(rest, "/n,"))
      rest = Trim(rest.substr(3));
    else if (Lower(rest) == "/e" || Lower(rest) == "/n")
      rest.clear();
    else
      break;
  }
  rest = OneItem(rest);
  ShellFolder folder;
  if (rest.empty() || Lower(rest) == Lower(kMyDocumentsFolder)) {
    // Explorer opens on My Documents when it is given nothing else.
    if (FAILED(ResolveSpecialFolder(CSIDL_PERSONAL, false, &folder))) return ERROR_PATH_NOT_FOUND;
    args->push_back(folder.posix);
    return ERROR_SUCCESS;
  }
  if (Lower(rest) == Lower(kMyComputerFolder)) {
    args->push_back("/");
    return ERROR_SUCCESS;
  }
  if (rest.compare(0, 3, "::{") == 0) return ERROR_FILE_NOT_FOUND;  // nothing here stands for it
  std::string posix;
  DWORD error = ExistingPosix(rest, &posix);
  if (error == ERROR_SUCCESS) args->push_back(posix);
  return error;
}

// "/K command line" (or "/C"): the program and its arguments, split as
// Windows splits them.
DWORD CommandPromptTarget(const std::string& parameters, std::vector<std::string>* args) {
  std::string rest = Trim(parameters);
  if (rest.empty()) return ERROR_SUCCESS;
  if (!(StartsWithNoCase(rest, "/k") || StartsWithNoCase(rest, "/c")) ||
      (rest.size() > 2 && rest[2] != ' ' && rest[2] != '\t'))
    return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> words = ParseCommandLine(Trim(rest.substr(2)).c_str());
  if (words.empty()) return ERROR_SUCCESS;
  if (words[0].find_first_of("\\/:") != std::string::npos) {
    std::string posix;
    DWORD error = ExistingPosix(words[0], &posix);
    if (error != ERROR_SUCCESS) return error;
    words[0] = posix;
  }
  for (size_t i = 1; i < words.size(); ++i) words[i] = shell::ArgumentForLinux(words[i]);
  *args = words;
  return ERROR_SUCCESS;
}

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == '\t' || *p == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (!*p) break;
    } else {
      word += *p;
    }
  }
  return words;
}

std::vector<std::string> Joined(std::initializer_list<const char*> head, const std::vector<std::string>& tail) {
  std::vector<std::string> v(head.begin(), head.end());
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}

}  // namespace

bool FindOnPath(const std::string& name, std::string* posixPath) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  const char* path = getenv("PATH");
  const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;
    const std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      *posixPath = candidate;
      return true;
    }
  }
  return false;
}

DWORD StartFirstOf(const std::vector<std::vector<std::string>>& candidates, const std::string& posixDir,
                   DWORD nWatchMs) {
  DWORD error = ERROR_FILE_NOT_FOUND;
  const std::string dir = posixDir.empty() ? std::string() : PosixToWin(posixDir);
  for (const std::vector<std::string>& argv : candidates) {
    if (argv.empty()) continue;
    std::string program = argv[0];
    if (program.find('/') == std::string::npos && !FindOnPath(program, &program)) continue;
    // The program is named to the kernel apart from argv[0], which keeps the
    // name a program expects to see (some look at it); argv[0] itself cannot
    // hold a quotation mark in a Windows command line.
    std::vector<std::string> args = argv;
    if (args[0].find('"') != std::string::npos) args[0] = PosixToWin(program);
    std::string commandLine = BuildCommandLine(args);
    STARTUPINFO si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcess(PosixToWin(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
      CloseHandle(pi.hThread);
      DWORD code = STILL_ACTIVE;
      const bool failed = nWatchMs != 0 && WaitForSingleObject(pi.hProcess, nWatchMs) == WAIT_OBJECT_0 &&
                          GetExitCodeProcess(pi.hProcess, &code) && code != 0;
      CloseHandle(pi.hProcess);
      if (!failed) return ERROR_SUCCESS;
      error = ERROR_NO_ASSOCIATION;
      continue;
    }
    error = GetLastError();
  }
  return error;
}

bool RecogniseOutsideProgram(const char* program, const char* parameters, OutsideProgram* which,
                             std::vector<std::string>* args, DWORD* error) {
  if (!program) return false;
  // A real file of that name is itself, whatever it is called.
  std::string posix;
  struct stat st;
  if (strpbrk(program, "\\/:") && WinToPosix(program, &posix) && stat(posix.c_str(), &st) == 0) return false;
  const std::string name = FileNameOf(program), params = parameters ? parameters : "";
  args->clear();
  *error = ERROR_SUCCESS;
  if (IsAnyOf(name, {"explorer.exe", "explorer"})) {
    *which = OutsideProgram::Explorer;
    *error = ExplorerTarget(params, args);
  } else if (IsAnyOf(name, {"notepad.exe", "notepad"})) {
    *which = OutsideProgram::Notepad;
    const std::string file = OneItem(params);
    if (!file.empty()) {
      if (WinToPosix(file.c_str(), &posix))
        args->push_back(posix);
      else
        *error = GetLastError();
    }
  } else if (IsAnyOf(name, {"rundll32.exe", "rundll32"})) {
    static const char kOpenAs[] = "shell32.dll,openas_rundll";
    const std::string rest = Trim(params);
    if (!StartsWithNoCase(rest, kOpenAs)) return false;
    *which = OutsideProgram::OpenWith;
    *error = ExistingPosix(OneItem(rest.substr(strlen(kOpenAs))), &posix);
    if (*error == ERROR_SUCCESS) args->push_back(posix);
  } else if (IsAnyOf(name, {"cmd.exe", "cmd", "command.com", "command"})) {
    *which = OutsideProgram::CommandPrompt;
    *error = CommandPromptTarget(params, args);
  } else if (IsAnyOf(name, {"iexplore.exe", "iexplore"})) {
    *which = OutsideProgram::Browser;
    const std::string url = OneItem(params);
    if (!url.empty()) args->push_back(shell::ArgumentForLinux(url));
  } else {
    return false;
  }
  if (*error != ERROR_SUCCESS) args->clear();
  return true;
}

std::vector<std::vector<std::string>> OutsideCommands(OutsideProgram which, const std::vector<std::string>& args) {
  switch (which) {
    case OutsideProgram::Explorer:
      return {Joined({"xdg-open"}, args)};
    case OutsideProgram::OpenWith:
      return {};
    case OutsideProgram::Browser:
      if (args.empty()) return {{"x-www-browser"}};
      // A desktop without xdg-open may still have a browser of Debian's choice.
      return {Joined({"xdg-open"}, args), Joined({"sensible-browser"}, args), Joined({"x-www-browser"}, args)};
    case OutsideProgram::Notepad: {
      std::vector<std::vector<std::string>> tries;
      const char* visual = getenv("VISUAL");
      const char* editor = visual && *visual ? visual : getenv("EDITOR");
      std::vector<std::string> edit = Words(editor ? editor : "");
      if (!edit.empty()) {
        edit.insert(edit.end(), args.begin(), args.end());
        tries.push_back(Joined({"x-terminal-emulator", "-e"}, edit));
        tries.push_back(Joined({"xterm", "-e"}, edit));
      }
      if (!args.empty()) tries.push_back(Joined({"xdg-open"}, args));
      return tries;
    }
    case OutsideProgram::Search: {
      // The folder travels inside one argument, so no name can pass for an option.
      const std::string folder = args.empty() ? std::string() : args[0];
      return {{"catfish", "--path=" + folder}, {"gnome-search-tool", "--path=" + folder}, {"kfind", folder}};
    }
    case OutsideProgram::CommandPrompt: {
      if (args.empty()) return {{"x-terminal-emulator"}, {"xterm"}};
      std::vector<std::string> shell = Joined({"/bin/sh", "-c", kKeepOpenScript, "sh"}, args);
      return {Joined({"x-terminal-emulator", "-e"}, shell), Joined({"xterm", "-e"}, shell)};
    }
  }
  return {};
}

DWORD StartOutsideProgram(OutsideProgram which, const std::vector<std::string>& args, const std::string& posixDir,
                          HWND owner) {
  if (which == OutsideProgram::OpenWith) return ShowOpenWithBox(owner, args.at(0), posixDir);
  // A stand-in that ends at once with a failure found nothing to do the work
  // with (sensible-browser with no browser installed): the next one is tried.
  return StartFirstOf(OutsideCommands(which, args), posixDir, kOutsideFailureWatchMs);
}

}  // namespace bfwin
