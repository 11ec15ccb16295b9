// Shell namespace calls: special folders and their item ID lists, the shell's
// allocator, and shell links (shortcuts).
#pragma once

#include "objbase.h"
#include "win/base.h"
#include "win/file.h"

// An item ID list. The layer's lists hold one item naming a folder; callers
// treat them as opaque, pass them back to the shell and free them with the
// shell's allocator (IMalloc::Free) or CoTaskMemFree.
typedef struct _SHITEMID {
  USHORT cb;
  BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
  SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

// Special folders. Each value the program asks for resolves as follows
// (XDG_CONFIG_HOME and XDG_DATA_HOME default to ~/.config and ~/.local/share;
// the user directories come from $XDG_CONFIG_HOME/user-dirs.dirs):
//
// | CSIDL                          | folder on Linux                                              |
// |--------------------------------|--------------------------------------------------------------|
// | DESKTOP, DESKTOPDIRECTORY      | XDG_DESKTOP_DIR (default ~/Desktop); the home folder when    |
// |                                | that folder does not exist, as xdg-user-dirs does            |
// | PERSONAL (My Documents)        | XDG_DOCUMENTS_DIR (default ~/Documents); likewise home       |
// | FAVORITES                      | $XDG_CONFIG_HOME/BrineFarrow/Favorites, made when missing    |
// | SENDTO                         | $XDG_CONFIG_HOME/BrineFarrow/SendTo, made when missing       |
// | STARTMENU, PROGRAMS            | $XDG_DATA_HOME/applications (the desktop's menu entries)    |
// | FONTS                          | /usr/share/fonts                                             |
// | WINDOWS                        | /usr                                                         |
// | SYSTEM                         | /usr/bin                                                     |
// | PROGRAM_FILES                  | /opt                                                         |
// | DRIVES (My Computer)           | virtual: no path; opening it shows / (drive C:)              |
// | BITBUCKET (recycle bin)        | virtual: no path; opening it shows the trash's files folder  |
// | INTERNET_CACHE                 | XDG_CACHE_HOME (default ~/.cache), where browsers keep theirs |
// | RECENT, NETWORK, CONTROLS,     | no folder on Linux stands for them: the calls fail           |
// | PRINTERS, CONNECTIONS,         |                                                              |
// | COOKIES, HISTORY               |                                                              |
//
// A folder of the right-hand column that does not exist (and is not made)
// fails the call, so no caller ever gets a path to nothing.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_CONTROLS 0x0003
#define CSIDL_PRINTERS 0x0004
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_RECENT 0x0008
#define CSIDL_SENDTO 0x0009
#define CSIDL_BITBUCKET 0x000a
#define CSIDL_STARTMENU 0x000b
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_DRIVES 0x0011
#define CSIDL_NETWORK 0x0012
#define CSIDL_FONTS 0x0014
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COOKIES 0x0021
#define CSIDL_HISTORY 0x0022
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_CONNECTIONS 0x0031

// The shell's allocator (the task allocator); release it when done.
HRESULT SHGetMalloc(LPMALLOC* ppMalloc);
// S_OK and a new list, or E_FAIL (E_INVALIDARG for a value the layer does not
// know) with *ppidl NULL.
HRESULT SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, LPITEMIDLIST* ppidl);
// The folder's Windows path without a trailing backslash into a buffer of
// MAX_PATH; FALSE for a virtual folder, an unknown list, or a path too long
// for the buffer (pszPath is then the empty string).
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR pszPath);
// The same by value: fCreate makes a missing folder of the table above (the
// virtual ones and those Linux lacks still fail).
BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPSTR lpszPath, int nFolder, BOOL fCreate);
#define SHGetPathFromIDListA SHGetPathFromIDList
#define SHGetSpecialFolderPathA SHGetSpecialFolderPath

// The desktop folder object. It parses full Windows paths ("C:\...") of
// files and folders that exist into new item ID lists; pchEaten, when given,
// gets the whole length, and *pdwAttributes, when given, 0 (no attributes
// are reported). A relative or network name fails with E_INVALIDARG, an
// unknown drive or a name no Windows path may hold with the Win32 error as
// an HRESULT, a missing item with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
struct IBindCtx;
typedef IBindCtx* LPBC;
extern const IID IID_IShellFolder;

struct IShellFolder : IUnknown {
  STDMETHOD(ParseDisplayName)(HWND hwnd, LPBC pbc, LPOLESTR pszDisplayName, ULONG* pchEaten,
                              LPITEMIDLIST* ppidl, ULONG* pdwAttributes) PURE;

protected:
  ~IShellFolder() = default;
};
typedef IShellFolder* LPSHELLFOLDER;

// The desktop folder object; release it when done.
HRESULT SHGetDesktopFolder(IShellFolder** ppshf);

// The folder browse box: a modal dialog over hwndOwner with lpszTitle above
// a tree of folders. The tree's root is the desktop (pidlRoot NULL or the
// desktop's list; another folder's list roots it there); below it come the
// home folder, the drives and the desktop folder's own sub-folders, each
// opened on demand. Hidden folders (names starting with '.') are not listed.
// BIF_EDITBOX adds an edit box that shows the selected folder's name and
// takes a typed path, full or relative to the selected folder; a typed path
// that is not an existing folder is refused with a message and the box
// stays open. BIF_NEWDIALOGSTYLE makes the box resizable.
// BIF_RETURNONLYFSDIRS is accepted: every folder the box offers is one.
//
// lpfn, when given, is called with BFFM_INITIALIZED once the box is made;
// it may then send the box BFFM_SETSELECTION (wParam TRUE: lParam is a
// Windows path; FALSE: an item ID list) and set its caption.
//
// Gives the chosen folder as a new item ID list for SHGetPathFromIDList,
// which the caller frees with the shell's allocator, and its name in
// pszDisplayName (MAX_PATH bytes) when given; NULL when the box is
// cancelled. Nobody to answer (no presenter, no test script) cancels it.
typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

typedef struct _browseinfoA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;  // the chosen folder's index in the small system image list
} BROWSEINFOA, *PBROWSEINFOA, *LPBROWSEINFOA, BROWSEINFO, *PBROWSEINFO, *LPBROWSEINFO;

#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_EDITBOX 0x0010
#define BIF_NEWDIALOGSTYLE 0x0040

#define BFFM_INITIALIZED 1
#define BFFM_SETSELECTIONA (0x0400 + 102)  // WM_USER + 102
#define BFFM_SETSELECTION BFFM_SETSELECTIONA

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFOA lpbi);
#define SHBrowseForFolderA SHBrowseForFolder

// Shell links. A link loads from a Windows shortcut (.lnk, read by the
// layer's own parser) or from a freedesktop .desktop entry (Exec=, Path=,
// Icon=; its program found on PATH, field codes dropped).
extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkA;
#define IID_IShellLink IID_IShellLinkA

#define SLR_NO_UI 0x0001
#define SLR_ANY_MATCH 0x0002
#define SLR_UPDATE 0x0004
#define SLR_NOUPDATE 0x0008

#define SLGP_SHORTPATH 0x0001
#define SLGP_UNCPRIORITY 0x0002
#define SLGP_RAWPATH 0x0004

struct IShellLinkA : IUnknown {
  // The target's Windows path (a .desktop program as the path the program
  // sees), cut to cch - 1 bytes at a character boundary. pfd, when given,
  // gets the target's name, attributes, times and size as the link recorded
  // them. S_FALSE and an empty string for a link without a file target.
  STDMETHOD(GetPath)(LPSTR pszFile, int cch, WIN32_FIND_DATA* pfd, DWORD fFlags) PURE;
  // The target's arguments as one Windows command-line text.
  STDMETHOD(GetArguments)(LPSTR pszArgs, int cch) PURE;
  STDMETHOD(GetWorkingDirectory)(LPSTR pszDir, int cch) PURE;
  STDMETHOD(GetIconLocation)(LPSTR pszIconPath, int cch, int* piIcon) PURE;
  // Nothing is searched for: S_OK once a link with a target has loaded, so
  // that a moved target shows as missing to the caller's own check.
  STDMETHOD(Resolve)(HWND hwnd, DWORD fFlags) PURE;

protected:
  ~IShellLinkA() = default;
};
typedef IShellLinkA IShellLink;
