// The Open With box: the file's type from the freedesktop MIME database
// (by name, as the desktop's file managers do first), the applications
// whose .desktop entries take that type or one it is a kind of, and the
// one the user picks started with the file as one argument.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <shellapi.h>
#include <windows.h>

#include "shell_private.h"
#include "win/ctl_button.h"
#include "win/ctl_listbox.h"
#include "win/ctl_static.h"
#include "win/dialog.h"
#include "win/dialog_hooks.h"
#include "win/restemplate.h"
#include "win/user.h"

namespace bfwin {
namespace {

const char kCaption[] = "ファイルを開くプログラムの選択";
const int kFileName = 100, kPrograms = 101;
const size_t kTextLimit = 4 << 20;  // far beyond any real database file or entry

struct Application {
  std::string name;
  std::vector<std::string> exec;  // with the file in its place
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buf[65536];
  while (in && text.size() < kTextLimit) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<size_t>(in.gcount()));
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The data folders in the order they count: the user's first.
std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  const std::string home = XdgDataHome();
  if (!home.empty()) folders.push_back(home);
  const char* dirs = getenv("XDG_DATA_DIRS");
  std::istringstream in(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(in, dir, ':');)
    if (!dir.empty() && dir[0] == '/') folders.push_back(dir);
  return folders;
}

// The type of a file by its name: the heaviest matching glob, the longest
// of equal weight (globs2 lines are "weight:type:glob[:flags]").
std::string TypeByName(const std::vector<std::string>& folders, const std::string& name) {
  std::string best = "application/octet-stream";
  int bestWeight = -1;
  size_t bestLength = 0;
  const std::string lower = shell::Lower(name);
  for (const std::string& folder : folders) {
    for (const std::string& line : Lines(ReadText(folder + "/mime/globs2"))) {
      std::vector<std::string> f;
      std::istringstream in(line);
      for (std::string part; std::getline(in, part, ':');) f.push_back(part);
      if (f.size() < 3) continue;
      const bool caseSensitive = f.size() > 3 && f[3].find("cs") != std::string::npos;
      if (fnmatch(f[2].c_str(), (caseSensitive ? name : lower).c_str(), 0) != 0) continue;
      const int weight = atoi(f[0].c_str());
      if (weight > bestWeight || (weight == bestWeight && f[2].size() > bestLength)) {
        best = f[1];
        bestWeight = weight;
        bestLength = f[2].size();
      }
    }
  }
  return best;
}

// The type and every type it is a kind of: the database's subclasses, and
// as the database has it, text/plain for every text type.
std::set<std::string> TypeAndParents(const std::vector<std::string>& folders, const std::string& type) {
  std::multimap<std::string, std::string> parents;
  for (const std::string& folder : folders) {
    for (const std::string& line : Lines(ReadText(folder + "/mime/subclasses"))) {
      const size_t space = line.find(' ');
      if (space != std::string::npos) parents.emplace(line.substr(0, space), line.substr(space + 1));
    }
  }
  std::set<std::string> all;
  std::vector<std::string> todo = {type};
  while (!todo.empty()) {
    const std::string t = todo.back();
    todo.pop_back();
    if (!all.insert(t).second) continue;
    if (t.compare(0, 5, "text/") == 0) todo.push_back("text/plain");
    auto range = parents.equal_range(t);
    for (auto it = range.first; it != range.second; ++it) todo.push_back(it->second);
  }
  return all;
}

// The entries of applications/ and its subfolders by desktop file id
// ("sub-name.desktop"); the first folder that has an id keeps it.
void CollectEntries(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>* byId) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (shell::IsDots(e->d_name)) continue;
    const std::string name = e->d_name, path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      CollectEntries(path, prefix + name + "-", byId);
    else if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
      byId->emplace(prefix + name, path);
  }
  closedir(d);
}

bool HasAny(const std::string& list, const std::set<std::string>& types) {
  std::istringstream in(list);
  for (std::string t; std::getline(in, t, ';');)
    if (types.count(t)) return true;
  return false;
}

// The name in the user's language when the entry has one.
std::string NameOf(std::map<std::string, std::string>& keys) {
  const char* locale = getenv("LC_ALL");
  if (!locale || !*locale) locale = getenv("LC_MESSAGES");
  if (!locale || !*locale) locale = getenv("LANG");
  std::string lang = locale ? locale : "";
  lang = lang.substr(0, lang.find_first_of("_.@"));
  if (!lang.empty() && !keys["Name[" + lang + "]"].empty()) return keys["Name[" + lang + "]"];
  return keys["Name"];
}

bool TakesFiles(const std::string& exec) {
  for (const char* code : {"%f", "%F", "%u", "%U"})
    if (exec.find(code) != std::string::npos) return true;
  return false;
}

bool Runnable(const std::string& program) {
  std::string found;
  if (program.find('/') == std::string::npos) return FindOnPath(program, &found);
  struct stat st;
  return program[0] == '/' && stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(program.c_str(), X_OK) == 0;
}

// The applications that take the file's type, and every other application
// that takes a file.
void CollectApplications(const std::string& posixFile, std::vector<Application>* forType,
                         std::vector<Application>* takingFiles) {
  const std::vector<std::string> folders = DataFolders();
  const std::set<std::string> types = TypeAndParents(folders, TypeByName(folders, shell::Leaf(posixFile)));
  std::map<std::string, std::string> byId;
  for (const std::string& folder : folders) CollectEntries(folder + "/applications", "", &byId);
  for (const auto& [id, path] : byId) {
    std::map<std::string, std::string> keys;
    if (!ReadDesktopEntry(ReadText(path), &keys) || keys["Type"] != "Application" || keys["Hidden"] == "true")
      continue;
    if (!keys["TryExec"].empty() && !Runnable(keys["TryExec"])) continue;
    Application app;
    app.name = NameOf(keys);
    const std::string& exec = keys["Exec"];
    if (app.name.empty() || !DesktopExecArguments(exec, &posixFile, &app.exec) || !Runnable(app.exec[0])) continue;
    if (HasAny(keys["MimeType"], types))
      forType->push_back(app);
    else if (TakesFiles(exec))
      takingFiles->push_back(app);
  }
}

// When no application takes the file's type, every application that takes
// a file, as Windows then offers all its programs.
std::vector<Application> ApplicationsFor(const std::string& posixFile) {
  std::vector<Application> forType, takingFiles;
  CollectApplications(posixFile, &forType, &takingFiles);
  return forType.empty() ? takingFiles : forType;
}

struct Box {
  std::string file;
  std::vector<Application> apps;
  int chosen = -1;
};

INT_PTR CALLBACK OpenWithProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<Box*>(GetWindowLongPtr(hDlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(hDlg, DWLP_USER, lParam);
      box = reinterpret_cast<Box*>(lParam);
      SetDlgItemText(hDlg, kFileName, shell::Leaf(box->file).c_str());
      for (const Application& app : box->apps)
        SendDlgItemMessage(hDlg, kPrograms, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(app.name.c_str()));
      SendDlgItemMessage(hDlg, kPrograms, LB_SETCURSEL, 0, 0);
      EnableWindow(GetDlgItem(hDlg, IDOK), !box->apps.empty());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kPrograms && HIWORD(wParam) == LBN_DBLCLK)) {
        const LRESULT sel = SendDlgItemMessage(hDlg, kPrograms, LB_GETCURSEL, 0, 0);
        if (sel < 0 || sel >= static_cast<LRESULT>(box->apps.size())) return TRUE;
        box->chosen = static_cast<int>(sel);
        EndDialog(hDlg, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, IDCANCEL);
      }
      return TRUE;
  }
  return FALSE;
}

DialogTemplate OpenWithTemplate() {
  DialogTemplate t;
  // The shell's boxes speak in the dialog font every other box uses.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  t.hasFont = true;
  t.pointSize = 9;
  t.faceName = "MS Shell Dlg";
  t.cx = 230;
  t.cy = 190;
  t.caption = kCaption;
  auto item = [&](const char* cls, DWORD style, int id, short x, short y, short cx, short cy, const char* text) {
    DialogItemTemplate i;
    i.className = cls;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.id = static_cast<DWORD>(id);
    i.x = x, i.y = y, i.cx = cx, i.cy = cy;
    i.text = text;
    t.items.push_back(i);
  };
  item("Static", SS_LEFT, IDC_STATIC, 7, 7, 216, 9, "このファイルを開くときに使うプログラムを選択してください。");
  item("Static", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kFileName, 7, 20, 216, 9, "");
  item("ListBox", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, kPrograms, 7, 34, 216,
       128, "");
  item("Button", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 119, 169, 50, 14, "OK");
  item("Button", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 173, 169, 50, 14, "キャンセル");
  return t;
}

}  // namespace

namespace {

// Whether a mimeapps.list of the user or the system names a program for one
// of the types, as a default or an added association.
bool ListedInMimeApps(const std::set<std::string>& types) {
  std::vector<std::string> lists = {XdgConfigHome() + "/mimeapps.list"};
  const char* dirs = getenv("XDG_CONFIG_DIRS");
  std::istringstream configDirs(dirs && *dirs ? dirs : "/etc/xdg");
  for (std::string dir; std::getline(configDirs, dir, ':');)
    if (!dir.empty() && dir[0] == '/') lists.push_back(dir + "/mimeapps.list");
  for (const std::string& folder : DataFolders()) lists.push_back(folder + "/applications/mimeapps.list");
  for (const std::string& list : lists) {
    bool associations = false;
    for (const std::string& line : Lines(ReadText(list))) {
      if (line[0] == '[') {
        associations = line.rfind("[Default Applications]", 0) == 0 || line.rfind("[Added Associations]", 0) == 0;
        continue;
      }
      const size_t equals = line.find('=');
      if (associations && equals != std::string::npos && equals + 1 < line.size() && types.count(line.substr(0, equals)))
        return true;
    }
  }
  return false;
}

}  // namespace

bool HasAssociation(const std::string& posixFile) {
  const std::vector<std::string> folders = DataFolders();
  bool database = false;
  for (const std::string& folder : folders) {
    struct stat st;
    if (stat((folder + "/mime/globs2").c_str(), &st) == 0) database = true;
  }
  if (!database) return true;
  std::vector<Application> forType, takingFiles;
  CollectApplications(posixFile, &forType, &takingFiles);
  return !forType.empty() || ListedInMimeApps(TypeAndParents(folders, TypeByName(folders, shell::Leaf(posixFile))));
}

DWORD ShowOpenWithBox(HWND owner, const std::string& posixFile, const std::string& posixDir) {
  Box box;
  box.file = posixFile;
  box.apps = ApplicationsFor(posixFile);
  // Nobody there to choose (headless): the box is cancelled, as Escape would.
  if (DialogBoxFromTemplate(OpenWithTemplate(), nullptr, owner, OpenWithProc, reinterpret_cast<LPARAM>(&box)) != IDOK ||
      box.chosen < 0)
    return ERROR_SUCCESS;
  return StartFirstOf({box.apps[static_cast<size_t>(box.chosen)].exec}, posixDir);
}

}  // namespace bfwin
