// What the shell module's sources share. Internal to platform/shell.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shlobj.h"

namespace bfwin {

// ---------------------------------------------------------------------------
// Homes (specialfolders.cpp). Each is an absolute POSIX path without a
// trailing '/', or empty when it cannot be known.

std::string HomeFolder();
std::string XdgConfigHome();  // $XDG_CONFIG_HOME when absolute, else ~/.config
std::string XdgDataHome();    // $XDG_DATA_HOME when absolute, else ~/.local/share

// Makes a folder and its missing parents; true when it is there.
bool MakeFolders(const std::string& posixPath, unsigned mode = 0700);

// What a special folder or one of our item ID lists names.
struct ShellFolder {
  int csidl = -1;
  std::string posix;       // the folder (for a virtual one, what opening it shows)
  bool isVirtual = false;  // no file-system path (My Computer, the recycle bin)
};

// HRESULT-style: S_OK, E_FAIL (nothing on Linux, or missing) or E_INVALIDARG.
HRESULT ResolveSpecialFolder(int csidl, bool create, ShellFolder* out);
LPITEMIDLIST NewIdList(const ShellFolder& folder);
// False for NULL or a list the layer did not make.
bool ReadIdList(LPCITEMIDLIST pidl, ShellFolder* out);

// ---------------------------------------------------------------------------
// Files (posixtree.cpp, trash.cpp).

// Removes a file, link or folder tree without following any link; 0 or errno.
int RemoveTree(const std::string& posixPath);

enum class TrashResult { Moved, NoTrash, Failed };
// Moves an item into the trash of its file system with its record. NoTrash
// when no trash can take it without copying; Failed with errno otherwise.
TrashResult MoveToTrash(const std::string& posixPath, int* error);

// The progress window of a file operation (fileprogress.cpp): it appears on
// a thread of its own once the operation has run for a moment, and goes
// with the object.
class FileProgress {
public:
  FileProgress(const char* caption, int total);
  ~FileProgress();
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;
  void SetItem(const std::string& name);
  void SetDone(int done);  // of `total`
  bool Cancelled() const;  // the user pressed Cancel

  struct State;

private:
  State* m_state;
};

// ---------------------------------------------------------------------------
// Icons (shellicons.cpp), in the order of the system image lists.
enum ShellIcon {
  kIconDocument,
  kIconFolder,
  kIconFolderOpen,
  kIconText,
  kIconApplication,
  kIconZipFolder,
  kIconImage,
  kIconHtml,
  kIconDriveFixed,
  kIconDriveRemovable,
  kIconDriveCdrom,
  kIconDriveNetwork,
  kIconDesktop,
  kIconComputer,
  kIconRecycleBin,
  kIconArchive,
  kShellIconCount
};
// A new icon, 16x16 or 32x32, that the caller destroys.
HICON NewShellIcon(ShellIcon id, bool small);
// Made once, with every ShellIcon; never destroyed.
HIMAGELIST SystemImageList(bool small);

// ---------------------------------------------------------------------------
// Programs (exetype.cpp): a regular file with an execute bit that is an ELF
// executable (not a shared library) or starts with "#!".
bool IsLinuxProgram(const std::string& posixPath);
// SHGFI_EXETYPE's answer for a Windows path.
DWORD ExecutableType(LPCSTR winPath);

// ---------------------------------------------------------------------------
// Starting outside programs (outside.cpp): the first argument vector of the
// list whose program exists on PATH (or as a path) starts, in `posixDir`
// when not empty. ERROR_SUCCESS, or the Windows error of the last attempt.
// With nWatchMs, a program that ends with a failure within that time counts
// as not started (ERROR_NO_ASSOCIATION) and the next is tried; one still
// running then, or ended with 0, has started.
DWORD StartFirstOf(const std::vector<std::vector<std::string>>& candidates, const std::string& posixDir,
                   DWORD nWatchMs = 0);
// How long an outside program standing in for a Windows one is watched.
const DWORD kOutsideFailureWatchMs = 1000;
// The Open With box (openwith.cpp): the applications that take the file's
// type, and the one the user picks started with the file, in `posixDir`
// when not empty. ERROR_SUCCESS when the user picked none (as headless
// always), else as StartFirstOf.
DWORD ShowOpenWithBox(HWND owner, const std::string& posixFile, const std::string& posixDir);
// Whether an installed application takes the file's type (openwith.cpp):
// Linux's form of an association. True when there is no type database to
// tell, so that the desktop's opener decides.
bool HasAssociation(const std::string& posixFile);
// A bare program name looked up on PATH (absolute entries only, so nothing
// in the current folder is ever taken).
bool FindOnPath(const std::string& name, std::string* posixPath);

// ---------------------------------------------------------------------------
// Shell links (lnkfile.cpp, desktopentry.cpp): what a link names, with paths
// already in the Windows form the program sees.
struct LinkTarget {
  std::string path;     // empty: no file target
  std::string uncPath;  // the network form of a shortcut's target, when it has one
  std::string arguments;
  std::string workingDir;
  std::string iconPath;
  int iconIndex = 0;
  DWORD attributes = 0;
  FILETIME creation{}, access{}, write{};
  DWORD size = 0;
};

// A Windows shortcut's bytes; `linkFolder` (Windows form, no trailing '\')
// anchors a relative path. False for anything that is not a well-formed
// shortcut with something to name.
bool ParseShellLink(const void* data, size_t size, const std::string& linkFolder, LinkTarget* out);
// A freedesktop .desktop entry's text. False when it is not one or names
// nothing.
bool ParseDesktopEntry(const std::string& text, LinkTarget* out);

// The keys of a .desktop entry's own group, values unescaped. False when
// the text is no entry.
bool ReadDesktopEntry(const std::string& text, std::map<std::string, std::string>* keys);
// An entry's Exec= line as an argument vector. With `file` the file and URL
// field codes become it (it goes last when there are none); without, they
// are dropped. False for a malformed line.
bool DesktopExecArguments(const std::string& exec, const std::string* file, std::vector<std::string>* args);

// Either kind of link from its file (shelllink.cpp), told apart by content.
bool LoadLinkFile(const std::string& winPath, LinkTarget* out);
// A new shell link object (shelllink.cpp), asked for riid.
HRESULT CreateShellLink(REFIID riid, void** ppv);

// ---------------------------------------------------------------------------
// Small helpers (shellutil.cpp).
namespace shell {

// POSIX path parts: the folder ("/" for "/x"), the last name, a name in a folder.
std::string Parent(const std::string& path);
std::string Leaf(const std::string& path);
std::string Child(const std::string& folder, const std::string& name);
bool IsDots(const char* name);  // "." or ".."
std::string Lower(std::string s);  // ASCII letters only, so UTF-8 passes unchanged
// Text into a caller's buffer of `size` bytes, cut at a character boundary.
void CopyCut(const std::string& text, char* buffer, size_t size);
// A Windows drive path ("X:\...") as the POSIX path a Linux program
// understands; any other argument stays as it is.
std::string ArgumentForLinux(const std::string& arg);

}  // namespace shell
}  // namespace bfwin
