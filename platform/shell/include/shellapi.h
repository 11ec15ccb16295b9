// Shell calls: file information and icons, file operations, starting
// documents and programs, the recycle bin, and dropped file lists.
#pragma once

#include "win/base.h"
#include "win/dragdrop.h"

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif
#ifndef ERROR_DDE_FAIL
#define ERROR_DDE_FAIL 1156L
#endif
#ifndef ERROR_DLL_NOT_FOUND
#define ERROR_DLL_NOT_FOUND 1157L
#endif

// ---------------------------------------------------------------------------
// File information

typedef struct _SHFILEINFOA {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  CHAR szDisplayName[MAX_PATH];
  CHAR szTypeName[80];
} SHFILEINFOA, SHFILEINFO;

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_EXETYPE 0x000002000
#define SHGFI_SYSICONINDEX 0x000004000

// pszPath is a Windows path, or with SHGFI_PIDL an item ID list from the
// shell; with SHGFI_USEFILEATTRIBUTES nothing is read and dwFileAttributes
// says whether the name is a folder. The answers:
// - SHGFI_DISPLAYNAME: the name as a folder window shows it ("ローカル ディスク
//   (C:)" for a drive root, "マイ コンピュータ", "ごみ箱" for those lists);
// - SHGFI_TYPENAME: the type name of Japanese Windows: "ファイル フォルダ",
//   "テキスト ドキュメント", "アプリケーション"..., "XYZ ファイル" for another
//   extension, "ファイル" for none;
// - SHGFI_SYSICONINDEX: the index in the system image list, which is returned
//   (the small one with SHGFI_SMALLICON, else the large one; never destroy it);
// - SHGFI_ICON: a new icon (16x16 with SHGFI_SMALLICON, else 32x32) that the
//   caller destroys; SHGFI_OPENICON gives a folder its open form. iIcon is
//   set too. The icons are the layer's own, classic in style: by extension
//   for files, and for folders, drives, the desktop, My Computer and the
//   recycle bin; a shortcut shows its target's icon.
// Non-zero on success, 0 when the file cannot be read.
//
// With SHGFI_EXETYPE alone: the executable type of the file, as Windows
// encodes it (signature "MZ", "PE" or "NE" in the low word, the expected
// Windows version in the high word); 0 when the file is no program. A Linux
// program (an ELF executable or a "#!" script, either with an execute
// permission bit) answers as a console program: "PE" with version 0, so that
// callers open it in a terminal, where its output can be seen.
DWORD_PTR SHGetFileInfo(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFO* psfi, UINT cbFileInfo, UINT uFlags);
#define SHGetFileInfoA SHGetFileInfo

// The icons of a Windows program or DLL (its icon groups, in order) or of
// an .ico file (one icon), by index, or by resource number as -n. The
// Windows files that programs take their pictures from, which Linux does
// not have (shell32.dll, mshtml.dll, Notepad... in the Windows folder or
// under Program Files), give the layer's own pictures of the same things.
// ExtractIcon gives a 32x32 icon; with index -1 it gives the number of
// icons instead. ExtractIconEx fills nIcons large and small icons from
// nIconIndex on and returns how many it found; with index -1 and no arrays
// it returns the number of icons. A missing file, or one with no icons,
// gives NULL (Windows gives 1 for a file that holds none) and 0. The
// caller destroys the icons.
HICON ExtractIcon(HINSTANCE hInst, LPCSTR lpszExeFileName, UINT nIconIndex);
UINT ExtractIconEx(LPCSTR lpszFile, int nIconIndex, HICON* phiconLarge, HICON* phiconSmall, UINT nIcons);
#define ExtractIconA ExtractIcon
#define ExtractIconExA ExtractIconEx

// ---------------------------------------------------------------------------
// File operations

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_NOERRORUI 0x0400
typedef WORD FILEOP_FLAGS;

typedef struct _SHFILEOPSTRUCTA {
  HWND hwnd;
  UINT wFunc;
  LPCSTR pFrom;  // Windows paths, each ended by a NUL, the list by one more
  LPCSTR pTo;    // one folder or name, ended by two NULs
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCSTR lpszProgressTitle;
} SHFILEOPSTRUCTA, SHFILEOPSTRUCT, *LPSHFILEOPSTRUCTA, *LPSHFILEOPSTRUCT;

// Copies, moves, renames or deletes the items of pFrom (the last part of each
// may hold wildcards), asking and reporting with message boxes owned by hwnd
// as Windows does:
// - delete asks first ("ファイルの削除の確認"...) unless FOF_NOCONFIRMATION;
//   FOF_ALLOWUNDO moves the items to the freedesktop trash (the home trash,
//   or on another file system that file system's own trash) with their
//   .trashinfo records. An item no trash can take is never deleted for good
//   behind the caller's back: the user is asked, and with
//   FOF_NOCONFIRMATION it is kept and reported as an error;
// - copy and move into an existing folder, or to a new name for one source
//   (several sources into a missing folder make it). A name already there is
//   asked about ("ファイルの上書きの確認"; a folder is merged when allowed)
//   unless FOF_NOCONFIRMATION replaces it, or FOF_RENAMEONCOLLISION gives the
//   new item a free "コピー ～ name". An item copied onto itself always gets
//   such a name. A replaced file is swapped in only once its copy is
//   complete;
// - folder trees keep their files' modes and times; symbolic links are
//   copied as links and never followed; a folder is never copied or moved
//   into itself; moves between file systems copy, then delete the source
//   only when the whole copy succeeded;
// - rename never replaces an existing item: it fails.
// A progress window with a Cancel button shows once the work has taken a
// moment (not with FOF_SILENT); FOF_NOERRORUI shows no error box.
// Returns 0 when every item that was not declined succeeded, else the
// Windows error of the failure. fAnyOperationsAborted is TRUE when the user
// declined or cancelled any part (the return value is then still 0).
int SHFileOperation(LPSHFILEOPSTRUCT lpFileOp);
#define SHFileOperationA SHFileOperation

// Empties the trash of the drive that holds pszRootPath (NULL: the home
// trash), asking first unless SHERB_NOCONFIRMATION.
#define SHERB_NOCONFIRMATION 0x00000001
#define SHERB_NOPROGRESSUI 0x00000002
#define SHERB_NOSOUND 0x00000004
HRESULT SHEmptyRecycleBin(HWND hwnd, LPCSTR pszRootPath, DWORD dwFlags);
#define SHEmptyRecycleBinA SHEmptyRecycleBin

// ---------------------------------------------------------------------------
// Starting documents and programs

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif

#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_INVOKEIDLIST 0x0000000C
#define SEE_MASK_FLAG_NO_UI 0x00000400

typedef struct _SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
} SHELLEXECUTEINFOA, SHELLEXECUTEINFO, *LPSHELLEXECUTEINFOA, *LPSHELLEXECUTEINFO;

// The verbs "open" (also NULL) and "explore":
// - a folder, a document or an http, https or mailto URL opens with the
//   desktop's default program (xdg-open);
// - a Linux program (see SHGFI_EXETYPE) runs directly, with lpParameters
//   split as Windows splits a command line; an argument that is a Windows
//   path reaches it as the POSIX path;
// - the Windows programs the program names stand for their Linux
//   counterparts (win/outside.h): EXPLORER.EXE, notepad, CMD.EXE and
//   COMMAND.COM, Internet Explorer, and the Open With box of
//   "rundll32.exe shell32.dll,OpenAs_RunDLL".
// Every outside program starts from an argument vector, never a shell
// string. The verb "find" on a folder (or drive root) opens the desktop's
// search tool on it (catfish, else gnome-search-tool, else kfind); with none
// installed, and on anything but a folder, it fails with SE_ERR_NOASSOC
// (ERROR_NO_ASSOCIATION), as does "properties", which has no counterpart.
// Returns a value above 32 once the program has started, or the Windows
// error (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, SE_ERR_ACCESSDENIED,
// SE_ERR_NOASSOC...). Whether the started program then manages to show
// the item is its own affair, as on Windows.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                       INT nShowCmd);
#define ShellExecuteA ShellExecute
// The same from the record; SEE_MASK_IDLIST opens lpIDList (a list of
// SHGetSpecialFolderLocation). FALSE with GetLastError and hInstApp set on
// failure.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* pExecInfo);
#define ShellExecuteExA ShellExecuteEx

// ---------------------------------------------------------------------------
// Task tray icons

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

typedef struct _NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  CHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  CHAR szInfoTitle[64];
  DWORD dwInfoFlags;
} NOTIFYICONDATAA, NOTIFYICONDATA, *PNOTIFYICONDATAA, *PNOTIFYICONDATA;

// An icon in the desktop's system tray (the freedesktop XEmbed tray on X11),
// known by hWnd and uID. NIM_ADD shows it, NIM_MODIFY changes what uFlags
// names, NIM_DELETE removes it. A press or release on it posts
// uCallbackMessage to hWnd with wParam uID and lParam the mouse message
// (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
// WM_RBUTTONUP...); szTip shows when the pointer rests on it. The icon is
// copied. FALSE when there is no display, BF_HEADLESS is set, the desktop
// has no tray, the icon is already there (NIM_ADD) or not there (NIM_MODIFY,
// NIM_DELETE). cbSize is not checked: callers give the size of Windows' record.
BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData);
#define Shell_NotifyIconA Shell_NotifyIcon
