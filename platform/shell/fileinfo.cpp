// SHGetFileInfo: display names, the type names of Japanese Windows, icons
// and the system image lists, and the executable type (exetype.cpp).
#include <cstring>
#include <string>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "shell_private.h"
#include "win/uidraw.h"
#include "winreg.h"

namespace bfwin {
namespace {

// Answers SHGetFileInfo by first describing the item as an Item, with display name, type name,
// icon and folder flag, and then copying only the fields the flags ask for. The description comes
// from one of three places: an item ID list read by ReadIdList, the caller's name and attributes
// alone under SHGFI_USEFILEATTRIBUTES, or the file system, where drive roots, folders, files,
// shortcuts and extensionless programs are told apart. File type names come from kTypes, and an
// unknown extension becomes its capitalised form with a suffix. SHGFI_EXETYPE goes apart to
// ExecutableType, and RegEnumKeyEx lists the kTypes extensions as subkeys of HKEY_CLASSES_ROOT.
struct TypeOfExtension {
  const char* ext;  // lower case, with its dot
  const char* typeName;
  ShellIcon icon;
};

// The type names Japanese Windows shows for the extensions it knows itself.
const TypeOfExtension kTypes[] = {
    {".txt", "テキスト ドキュメント", kIconText},
    {".log", "テキスト ドキュメント", kIconText},
    {".ini", "構成設定", kIconText},
    {".inf", "セットアップ情報", kIconText},
    {".exe", "アプリケーション", kIconApplication},
    {".com", "MS-DOS アプリケーション", kIconApplication},
    {".bat", "MS-DOS バッチ ファイル", kIconApplication},
    {".cmd", "Windows NT コマンド スクリプト", kIconApplication},
    {".dll", "アプリケーション拡張", kIconDocument},
    {".sys", "システム ファイル", kIconDocument},
    {".zip", "圧縮 (zip 形式) フォルダ", kIconZipFolder},
    {".cab", "キャビネット ファイル", kIconArchive},
    {".bmp", "ビットマップ イメージ", kIconImage},
    {".jpg", "JPEG イメージ", kIconImage},
    {".jpeg", "JPEG イメージ", kIconImage},
    {".jpe", "JPEG イメージ", kIconImage},
    {".gif", "GIF イメージ", kIconImage},
    {".png", "PNG イメージ", kIconImage},
    {".tif", "TIF イメージ", kIconImage},
    {".tiff", "TIF イメージ", kIconImage},
    {".ico", "アイコン", kIconImage},
    {".htm", "HTML ドキュメント", kIconHtml},
    {".html", "HTML ドキュメント", kIconHtml},
    {".xml", "XML ドキュメント", kIconDocument},
    {".css", "カスケード スタイル シート ドキュメント", kIconDocument},
    {".lnk", "ショートカット", kIconDocument},
    {".url", "インターネット ショートカット", kIconHtml},
    {".wav", "Wave サウンド", kIconDocument},
    {".mid", "MIDI シーケンス", kIconDocument},
    {".mp3", "MP3 形式サウンド", kIconDocument},
    {".avi", "ビデオ クリップ", kIconDocument},
    {".mpg", "ムービー クリップ", kIconDocument},
    {".mpeg", "ムービー クリップ", kIconDocument},
    {".ttf", "TrueType フォント ファイル", kIconDocument},
    {".hlp", "ヘルプ ファイル", kIconDocument},
    {".chm", "コンパイルされた HTML ヘルプ ファイル", kIconDocument},
    {".rtf", "リッチ テキスト形式", kIconDocument},
    {".reg", "登録エントリ", kIconDocument},
    {".js", "JScript Script ファイル", kIconDocument},
    {".vbs", "VBScript Script ファイル", kIconDocument},
};

// Archives that Windows has no type of its own for: named as any type nobody
// registered, drawn as archives so that a list shows them apart from documents.
const char* const kArchiveExtensions[] = {".lzh", ".lha", ".tar", ".tgz", ".gz", ".tbz", ".tbz2",
                                          ".bz2", ".7z",  ".rar", ".gca"};

const char kFolderType[] = "ファイル フォルダ";
const char kSystemFolderType[] = "システム フォルダ";
const char kApplicationType[] = "アプリケーション";

// Only a–z change, so bytes of multibyte characters pass through untouched.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// What the answer is about.
struct Item {
  std::string displayName;
  std::string typeName;
  // Defaults for an item nothing more specific is found for: a document icon, not a folder.
  ShellIcon icon = kIconDocument;
  bool isFolder = false;
};

std::string LastComponent(const std::string& winPath) {
  // Trailing separators go first, so "C:\a\b\" gives "b" and "C:\" gives "C:"; a name with no
  // separator comes back whole.
  size_t end = winPath.size();
  while (end > 0 && (winPath[end - 1] == '\\' || winPath[end - 1] == '/')) --end;
  size_t start = winPath.find_last_of("\\/", end ? end - 1 : 0);
  start = (start == std::string::npos || start >= end) ? 0 : start + 1;
  return winPath.substr(start, end - start);
}

// From the last dot of the name, lower-cased; empty without one.
std::string ExtensionOf(const std::string& name) {
  // Only the last dot counts: "x.tar.gz" gives ".gz" and ".profile" gives the whole name.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  return shell::Lower(name.substr(dot));
}

void DescribeFile(const std::string& name, Item* item) {
  item->displayName = name;
  const std::string ext = ExtensionOf(name);
  // A name with no dot gets the generic type name and keeps the document icon.
  if (ext.empty()) {
    item->typeName = "ファイル";
    return;
  }
  for (const TypeOfExtension& t : kTypes) {
    if (ext == t.ext) {
      item->typeName = t.typeName;
      item->icon = t.icon;
      return;
    }
  }
  // Listed archives change only the icon; the type name is still built from the extension, so
  // "data.lzh" gives "LZH" with the suffix.
  for (const char* archive : kArchiveExtensions)
    if (ext == archive) item->icon = kIconArchive;
  // As Windows names a type nobody registered: the extension in capitals.
  std::string upper = ext.substr(1);
  for (char& c : upper) c = UpperAscii(c);
  item->typeName = upper + " ファイル";
}

void DescribeFolder(const std::string& name, Item* item) {
  item->displayName = name;
  item->typeName = kFolderType;
  item->icon = kIconFolder;
  item->isFolder = true;
}

bool DescribeSpecialFolder(LPCITEMIDLIST pidl, Item* item) {
  ShellFolder f;
  // Fails only when the ID list cannot be read; other folders are described as ordinary ones by
  // the last part of their POSIX path.
  if (!ReadIdList(pidl, &f)) return false;
  DescribeFolder(LastComponent(f.posix), item);
  // Desktop, computer and recycle bin replace name, type and icon with system folder ones.
  switch (f.csidl) {
    case CSIDL_DESKTOP:
      item->displayName = "デスクトップ";
      item->typeName = kSystemFolderType;
      item->icon = kIconDesktop;
      break;
    case CSIDL_DRIVES:
      item->displayName = "マイ コンピュータ";
      item->typeName = kSystemFolderType;
      item->icon = kIconComputer;
      break;
    case CSIDL_BITBUCKET:
      item->displayName = "ごみ箱";
      item->typeName = kSystemFolderType;
      item->icon = kIconRecycleBin;
      break;
  }
  return true;
}

// "X:\" or "X:".
bool IsDriveRoot(const std::string& p) {
  // Accepts "C:", "c:\" or "C:/" in either case, but nothing longer such as "C:\x".
  return (p.size() == 2 || (p.size() == 3 && (p[2] == '\\' || p[2] == '/'))) && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

bool DescribeDrive(const std::string& path, Item* item) {
  // The letter is upper-cased, so "d:" is described as "D:\".
  std::string root = std::string(1, UpperAscii(path[0])) + ":\\";
  struct Kind {
    UINT type;
    const char* name;
    ShellIcon icon;
  } const kinds[] = {
      {DRIVE_FIXED, "ローカル ディスク", kIconDriveFixed},
      {DRIVE_REMOVABLE, "リムーバブル ディスク", kIconDriveRemovable},
      {DRIVE_CDROM, "CD ドライブ", kIconDriveCdrom},
      {DRIVE_REMOTE, "ネットワーク ドライブ", kIconDriveNetwork},
      {DRIVE_RAMDISK, "RAM ディスク", kIconDriveFixed},
  };
  // A drive type not in the table makes this fail.
  const UINT type = GetDriveType(root.c_str());
  for (const Kind& k : kinds) {
    if (k.type != type) continue;
    char label[MAX_PATH] = "";
    if (!GetVolumeInformation(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0))
      label[0] = '\0';
    // With no label, or one that cannot be read, the kind's name is used, followed by the drive as
    // in "(C:)".
    item->displayName = std::string(label[0] ? label : k.name) + " (" + root.substr(0, 2) + ")";
    item->typeName = k.name;
    item->icon = k.icon;
    item->isFolder = true;
    return true;
  }
  return false;
}

// A shortcut shows its target's icon, as in a folder window.
ShellIcon IconOfShortcut(const std::string& winPath) {
  LinkTarget target;
  // A link that cannot be loaded or has no target path keeps the document icon.
  if (!LoadLinkFile(winPath, &target) || target.path.empty()) return kIconDocument;
  const DWORD attr = GetFileAttributes(target.path.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return kIconFolder;
  Item item;
  // The target is described by name alone, so a shortcut to a shortcut gets the .lnk entry's icon
  // and is not followed further.
  DescribeFile(LastComponent(target.path), &item);
  return item.icon;
}

bool DescribePath(const std::string& winPath, Item* item) {
  // Drive roots are checked before attributes, so they are described by drive type and label.
  if (IsDriveRoot(winPath)) return DescribeDrive(winPath, item);
  const DWORD attr = GetFileAttributes(winPath.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return false;
  const std::string name = LastComponent(winPath);
  if (attr & FILE_ATTRIBUTE_DIRECTORY) {
    DescribeFolder(name, item);
    return true;
  }
  DescribeFile(name, item);
  std::string posix;
  if (ExtensionOf(name) == ".lnk") {
    item->icon = IconOfShortcut(winPath);
  } else if (ExtensionOf(name).empty() && WinToPosix(winPath.c_str(), &posix) && IsLinuxProgram(posix)) {
    item->typeName = kApplicationType;
    item->icon = kIconApplication;
  }
  return true;
}

}  // namespace
}  // namespace bfwin

using namespace bfwin;

DWORD_PTR SHGetFileInfo(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFO* psfi, UINT cbFileInfo, UINT uFlags) {
  // Answered only when SHGFI_EXETYPE is the sole flag and a path is given; with any other flag the
  // result is 0.
  if (uFlags & SHGFI_EXETYPE) return (uFlags == SHGFI_EXETYPE && pszPath) ? ExecutableType(pszPath) : 0;
  if (!pszPath) return 0;
  const bool wantsRecord = uFlags & (SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_SYSICONINDEX);
  // Any text or icon request needs a full-sized SHFILEINFO to write into.
  if (wantsRecord && (!psfi || cbFileInfo < sizeof(SHFILEINFO))) return 0;

  Item item;
  if (uFlags & SHGFI_PIDL) {
    if (!DescribeSpecialFolder(reinterpret_cast<LPCITEMIDLIST>(pszPath), &item)) return 0;
  } else if (uFlags & SHGFI_USEFILEATTRIBUTES) {
    // Nothing is read: the name and the attributes the caller gives are all there is.
    if (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      DescribeFolder(LastComponent(pszPath), &item);
    else
      DescribeFile(LastComponent(pszPath), &item);
  } else if (!DescribePath(pszPath, &item)) {
    return 0;
  }

  const bool small = uFlags & SHGFI_SMALLICON;
  // SHGFI_OPENICON affects only the plain folder icon.
  const ShellIcon icon = (item.icon == kIconFolder && (uFlags & SHGFI_OPENICON)) ? kIconFolderOpen : item.icon;
  if (uFlags & SHGFI_DISPLAYNAME) shell::CopyCut(item.displayName, psfi->szDisplayName, sizeof psfi->szDisplayName);
  if (uFlags & SHGFI_TYPENAME) shell::CopyCut(item.typeName, psfi->szTypeName, sizeof psfi->szTypeName);
  // iIcon is the ShellIcon value itself, the same for small and large icons.
  if (uFlags & (SHGFI_ICON | SHGFI_SYSICONINDEX)) psfi->iIcon = icon;
  if (uFlags & SHGFI_ICON) {
    psfi->hIcon = NewShellIcon(icon, small);
    // A failed icon makes the call return 0, after the text fields were written.
    if (!psfi->hIcon) return 0;
  }
  // With SHGFI_SYSICONINDEX the image list handle is returned; otherwise success is 1.
  if (uFlags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(SystemImageList(small));
  return 1;
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR, LPDWORD, FILETIME*) {
  const size_t nTypes = sizeof(bfwin::kTypes) / sizeof(bfwin::kTypes[0]);
  // Only HKEY_CLASSES_ROOT is listed, one subkey per kTypes entry in table order; an index past
  // the end reports no more items.
  if (hKey != HKEY_CLASSES_ROOT || dwIndex >= nTypes) return ERROR_NO_MORE_ITEMS;
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  const char* pszExt = bfwin::kTypes[dwIndex].ext;
  const size_t nLength = strlen(pszExt);
  // *lpcchName holds the capacity with terminator on entry and the length without it on return:
  // ".txt" needs 5 and returns 4.
  if (nLength + 1 > *lpcchName) return ERROR_MORE_DATA;
  memcpy(lpName, pszExt, nLength + 1);
  *lpcchName = static_cast<DWORD>(nLength);
  return ERROR_SUCCESS;
}
