// The list files of the folder "設定": private INI files, one section each, read
// once at start-up and rewritten whole whenever their list changes.
#include <afxwin.h>

#include <vector>

#include "AppSettings.h"
#include "Files.h"
#include "OwnedArray.h"
#include "SettingsProfile.h"
#include "UiText.h"
#include "resource.h"

namespace {

// One stored value holds at most this many bytes less one.
enum { VALUE_BUFFER = 1040 };

// A counted list file: the count key, then per element up to three keys, each
// followed by the element's index.
struct CountedListKeys {
  LPCTSTR pszFile;
  LPCTSTR pszSection;
  LPCTSTR pszCountKey;
  LPCTSTR pszKeys[3];  // in the order they are written; unused ones NULL
};

const CountedListKeys kBookmarkKeys = {
    "bookmark_list.ini", "BookmarkList", "BookmarkCounts", {"BookmarkTitle", "BookmarkPath", nullptr}};
const CountedListKeys kLauncherKeys = {
    "launcher_list.ini", "LauncherList", "LauncherCounts", {"LauncherTitle", "LauncherPath", "LauncherAttribute"}};
const CountedListKeys kUrlKeys = {"url_list.ini", "URLList", "URLCounts", {"URLTitle", "URLPath", nullptr}};
const CountedListKeys k7zCommandKeys = {
    "7z_command_list.ini", "7zCommandList", "Add7zCommandCounts", {"Add7zName", "Add7zCommand", nullptr}};
const CountedListKeys kZipCommandKeys = {
    "zip_command_list.ini", "ZipCommandList", "AddZipCommandCounts", {"AddZipName", "AddZipCommand", nullptr}};

// An element's values in the order of its keys above.
void ValuesOf(const TitledPath& e, CString* pValues) {
  pValues[0] = e.strTitle;
  pValues[1] = e.strPath;
}
void ValuesOf(const LauncherEntry& e, CString* pValues) {
  pValues[0] = e.strTitle;
  pValues[1] = e.strPath;
  pValues[2].Format("%d", e.nAttribute);
}
void ValuesOf(const CommandTemplate& e, CString* pValues) {
  pValues[0] = e.strName;
  pValues[1] = e.strCommand;
}

CString ListFilePath(LPCTSTR pszFile) { return ListFolder() + pszFile; }

CString ReadValue(LPCTSTR pszPath, LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault) {
  char szValue[VALUE_BUFFER];
  GetPrivateProfileString(pszSection, pszKey, pszDefault, szValue, sizeof szValue, pszPath);
  return szValue;
}

CString IndexedKey(LPCTSTR pszKey, int i) {
  CString strKey;
  strKey.Format("%s%d", pszKey, i);
  return strKey;
}

// The list's count as stored; a negative or implausibly large count reads as 0.
int ReadCount(const CString& strPath, const CountedListKeys& keys) {
  const int nCount = (int)GetPrivateProfileInt(keys.pszSection, keys.pszCountKey, 0, strPath);
  return nCount < 0 || nCount > MAX_LIST_COUNT ? 0 : nCount;
}

// An element from its values in the order of its keys.
void FromValues(TitledPath& e, const CString* pValues) {
  e.strTitle = pValues[0];
  e.strPath = pValues[1];
}
void FromValues(LauncherEntry& e, const CString* pValues) {
  e.strTitle = pValues[0];
  e.strPath = pValues[1];
  e.nAttribute = pValues[2].IsEmpty() ? (short)LAUNCHER_FILE : (short)atoi(pValues[2]);
}
void FromValues(CommandTemplate& e, const CString* pValues) {
  e.strName = pValues[0];
  e.strCommand = pValues[1];
}

// Keys numbered at or above the count are not read.
template <class T>
void ReadCountedList(const CountedListKeys& keys, T*& pItems, int& nCount) {
  const CString strPath = ListFilePath(keys.pszFile);
  nCount = ReadCount(strPath, keys);
  pItems = nCount ? new T[nCount] : nullptr;
  for (int i = 0; i < nCount; ++i) {
    CString values[3];
    for (int k = 0; k < 3 && keys.pszKeys[k]; ++k)
      values[k] = ReadValue(strPath, keys.pszSection, IndexedKey(keys.pszKeys[k], i), "");
    FromValues(pItems[i], values);
  }
}

// Writes one list file. The folder "設定" is made on the first write; when it
// cannot be made, the folder's message is shown and nothing is written - unless
// the system still takes the file (the profile functions keep the files of a
// program folder that cannot be written in the user's configuration folder), so
// the first write decides.
class ListFileWriter {
public:
  ListFileWriter(LPCTSTR pszFile, LPCTSTR pszSection, UINT nFolderFailedID)
      : m_strPath(ListFilePath(pszFile)), m_pszSection(pszSection), m_nFolderFailedID(nFolderFailedID) {
    m_bFolderMissing = !EnsureFolder(ListFolder());
  }

  // A failed write of a key with a report name (the key without its index) is
  // shown; the result says whether the key was written.
  BOOL Write(LPCTSTR pszKey, LPCTSTR pszValue, LPCTSTR pszReportName) {
    const BOOL bFirst = m_bFirst;
    m_bFirst = FALSE;
    if (WritePrivateProfileString(m_pszSection, pszKey, pszValue, m_strPath)) return TRUE;
    if (bFirst && m_bFolderMissing)
      AfxMessageBox(m_nFolderFailedID, MB_OK);
    else if (pszReportName)
      AfxMessageBox(CString(pszReportName) + UiText(IDS_LIST_KEY_WRITE_FAILED), MB_OK);
    return FALSE;
  }

  // The values of a single-value file. Failures of single keys are not shown;
  // only a file that cannot be written at all stops the writer.
  BOOL WriteValues(const LPCTSTR* ppszKeys, const CString* pValues, int nCount) {
    BOOL bAll = TRUE;
    for (int i = 0; i < nCount; ++i) {
      if (Write(ppszKeys[i], pValues[i], nullptr)) continue;
      bAll = FALSE;
      if (i == 0 && m_bFolderMissing) break;
    }
    return bAll;
  }

private:
  CString m_strPath;
  LPCTSTR m_pszSection;
  UINT m_nFolderFailedID;  // the message when the folder cannot be made
  BOOL m_bFolderMissing = FALSE;
  BOOL m_bFirst = TRUE;
};

CString CountText(int nCount) {
  CString strCount;
  strCount.Format("%d", nCount);
  return strCount;
}

// The elements' keys, title before path; stops at the first failure. Keys of
// indexes beyond the count, left by a longer list, stay: readers ignore them.
template <class T>
BOOL WriteElements(ListFileWriter& writer, const CountedListKeys& keys, const T* pItems, int nCount) {
  for (int i = 0; i < nCount; ++i) {
    CString values[3];
    ValuesOf(pItems[i], values);
    for (int k = 0; k < 3 && keys.pszKeys[k]; ++k)
      if (!writer.Write(IndexedKey(keys.pszKeys[k], i), values[k], keys.pszKeys[k])) return FALSE;
  }
  return TRUE;
}

template <class T>
BOOL WriteCountedList(const CountedListKeys& keys, const T* pItems, int nCount, UINT nFolderFailedID) {
  ListFileWriter writer(keys.pszFile, keys.pszSection, nFolderFailedID);
  return writer.Write(keys.pszCountKey, CountText(nCount), keys.pszCountKey) &&
         WriteElements(writer, keys, pItems, nCount);
}

// Grows the file's list by one only after its new count is stored, so that a
// file that cannot be written keeps the list as it was.
template <class T>
BOOL AppendToCountedList(const CountedListKeys& keys, T*& pItems, int& nCount, const T& item,
                         UINT nFolderFailedID) {
  ListFileWriter writer(keys.pszFile, keys.pszSection, nFolderFailedID);
  if (!writer.Write(keys.pszCountKey, CountText(nCount + 1), keys.pszCountKey)) return FALSE;
  AppendElement(pItems, nCount, item);
  return WriteElements(writer, keys, pItems, nCount);
}

// Keeps the elements that pass the test, in order; TRUE when any was dropped.
template <class T, class Keep>
BOOL KeepOnly(T*& pItems, int& nCount, Keep keep) {
  int nKept = 0;
  for (int i = 0; i < nCount; ++i)
    if (keep(pItems[i])) ++nKept;
  if (nKept == nCount) return FALSE;
  T* pNew = nKept ? new T[nKept] : nullptr;
  for (int i = 0, j = 0; i < nCount; ++i)
    if (keep(pItems[i])) pNew[j++] = pItems[i];
  delete[] pItems;
  pItems = pNew;
  nCount = nKept;
  return TRUE;
}

const char kDefaultEncodeFilter[] =
    "*.zip/*.lzh/*.cab/*.rar/*.gca/*.tar/*.tgz/*.tbz/*.tb2/*.gz/*.bz2/*.7z/*.b64/*.uue/*.uu/*.xxe/*.xx/*.hqx/";
const char kDefaultImageFilter[] =
    "*.bmp/*.jpg/*.jpeg/*.jpe/*.png/*.ico/*.tga/*.wbmp/*.wmf/*.emf/*.pcx/*.jp2/*.pgx/*.jpc/*.pnm/*.pbm/*.pgm/"
    "*.ppm/*.ras/*.gif/*.tif/*.tiff/";
const char kDefaultMovieFilter[] =
    "*.mpg/*.mpeg/*.mpe/*.m1v/*.avi/*.rm/*.ram/*.ra/*.wmv/*.wm/*.asf/*.mov/*.qt/*.ivf/*.mpv2/*.asx/*.wmx/*.wvx/"
    "*.swf/";
const char kDefaultMusicFilter[] =
    "*.mp3/*.wav/*.wma/*.mid/*.midi/*.rmp/*.rmi/*.aif/*.aiff/*.aifc/*.au/*.snd/*.mpa/*.mp2/*.m3u/*.wax/";
const char kDefaultTextFilter[] =
    "*.txt/*.lst/*.crc/*.ini/*.inf/*.bat/*.log/*.htm/*.html/*.shtml/*.shtm/*.shm/*.xml/*.mht/*.mhtml/";
const char kDefaultExeFilter[] = "*.exe/*.dll/*.ocx/*.scr/*.cpl/";
const char kDefaultNonCompressList[] =
    "*.zip/*.lzh/*.cab/*.rar/*.gca/*.tgz/*.tbz/*.tb2/*.gz/*.bz2/*.7z/*.arj/*.jar/*.ace/*.dgc/*.sqx/*.aiz/*.gif/"
    "*.jpg/*.jpeg/*.jpe/*.png/*.mpg/*.mpeg/*.avi/*.rm/*.ram/*.ra/*.mp3/";


// One value of a single-value list file: the record's field, or an element of
// one of its arrays, and what a missing key gives.
struct ListValue {
  LPCTSTR pszKey;
  CString CAppSettings::*pField;
  CString (CAppSettings::*pArray)[OPEN_WITH_COUNT];
  int nIndex;
  LPCTSTR pszDefault;

  CString& Of(CAppSettings& s) const { return pField ? s.*pField : (s.*pArray)[nIndex]; }
};

constexpr ListValue Value(LPCTSTR pszKey, CString CAppSettings::*pField, LPCTSTR pszDefault = "") {
  return {pszKey, pField, nullptr, 0, pszDefault};
}
constexpr ListValue Element(LPCTSTR pszKey, CString (CAppSettings::*pArray)[OPEN_WITH_COUNT], int nIndex) {
  return {pszKey, nullptr, pArray, nIndex, ""};
}

// A list file of single values, in the order in which they are written.
struct ValueListFile {
  LPCTSTR pszFile;
  LPCTSTR pszSection;
  UINT nFolderFailedID;
  const ListValue* pValues;
  int nCount;
};

const ListValue kArchiverValues[] = {
    Value("WinRAR", &CAppSettings::m_strRarPath),
    Value("gcac", &CAppSettings::m_strGcacPath),
    Value("7z", &CAppSettings::m_str7zPath),
};
const ListValue kOpenFileValues[] = {
    Element("OpenFile1", &CAppSettings::m_strOpenFile, 0),
    Element("OpenFile2", &CAppSettings::m_strOpenFile, 1),
    Element("OpenFile3", &CAppSettings::m_strOpenFile, 2),
    Element("OpenFileTitle1", &CAppSettings::m_strOpenFileTitle, 0),
    Element("OpenFileTitle2", &CAppSettings::m_strOpenFileTitle, 1),
    Element("OpenFileTitle3", &CAppSettings::m_strOpenFileTitle, 2),
};
const ListValue kFilterValues[] = {
    Value("EncodeFilter", &CAppSettings::m_strEncodeFilter, kDefaultEncodeFilter),
    Value("ImageFilter", &CAppSettings::m_strImageFilter, kDefaultImageFilter),
    Value("MovieFilter", &CAppSettings::m_strMovieFilter, kDefaultMovieFilter),
    Value("MusicFilter", &CAppSettings::m_strMusicFilter, kDefaultMusicFilter),
    Value("TextFilter", &CAppSettings::m_strTextFilter, kDefaultTextFilter),
    Value("ExeFilter", &CAppSettings::m_strExeFilter, kDefaultExeFilter),
    Value("User1Filter", &CAppSettings::m_strUser1Filter),
    Value("User2Filter", &CAppSettings::m_strUser2Filter),
    Value("User3Filter", &CAppSettings::m_strUser3Filter),
};
const ListValue kNonCompressValues[] = {
    Value("Filter", &CAppSettings::m_strNonCompressList, kDefaultNonCompressList),
};

template <size_t N>
constexpr ValueListFile ValueList(LPCTSTR pszFile, LPCTSTR pszSection, UINT nFolderFailedID,
                                  const ListValue (&values)[N]) {
  return {pszFile, pszSection, nFolderFailedID, values, static_cast<int>(N)};
}

const ValueListFile kArchiverList =
    ValueList("archiver_list.ini", "ArchiverList", IDS_LIST_ARCHIVER_FILE_FAILED, kArchiverValues);
const ValueListFile kOpenFileList = ValueList("open_file_list.ini", "OpenFileList", IDS_LIST_FOLDER_FAILED, kOpenFileValues);
const ValueListFile kFilterList = ValueList("filter_list.ini", "FilterList", IDS_LIST_FOLDER_FAILED, kFilterValues);
const ValueListFile kNonCompressList =
    ValueList("non_compress_list.ini", "NonCompressList", IDS_LIST_FOLDER_FAILED, kNonCompressValues);

void ReadValueList(CAppSettings& s, const ValueListFile& list) {
  const CString strPath = ListFilePath(list.pszFile);
  for (int i = 0; i < list.nCount; ++i) {
    const ListValue& v = list.pValues[i];
    v.Of(s) = ReadValue(strPath, list.pszSection, v.pszKey, v.pszDefault);
  }
}

BOOL WriteValueList(CAppSettings& s, const ValueListFile& list) {
  ListFileWriter writer(list.pszFile, list.pszSection, list.nFolderFailedID);
  std::vector<CString> values;
  std::vector<LPCTSTR> keys;
  for (int i = 0; i < list.nCount; ++i) {
    values.push_back(list.pValues[i].Of(s));
    keys.push_back(list.pValues[i].pszKey);
  }
  return writer.WriteValues(keys.data(), values.data(), list.nCount);
}

}  // namespace

void CAppSettings::LoadListFiles() {
  ReadCountedList(kBookmarkKeys, m_pBookmarks, m_nBookmarkCount);
  if (m_nBookmarkCount) PruneBookmarks();
  ReadCountedList(kLauncherKeys, m_pLaunchers, m_nLauncherCount);
  if (m_nLauncherCount) PruneLaunchers();
  ReadCountedList(kUrlKeys, m_pUrls, m_nUrlCount);
  ReadCountedList(k7zCommandKeys, m_p7zCommands, m_n7zCommandCount);
  ReadCountedList(kZipCommandKeys, m_pZipCommands, m_nZipCommandCount);

  for (const ValueListFile* pList : {&kArchiverList, &kOpenFileList, &kFilterList, &kNonCompressList})
    ReadValueList(*this, *pList);
}

BOOL CAppSettings::AddBookmark(CString strTitle, CString strPath) {
  TitledPath bookmark;
  bookmark.strPath = strPath;
  bookmark.strTitle = strTitle;
  return AppendToCountedList(kBookmarkKeys, m_pBookmarks, m_nBookmarkCount, bookmark, IDS_LIST_BOOKMARK_FOLDER_FAILED);
}

BOOL CAppSettings::SaveBookmarkList() {
  return WriteCountedList(kBookmarkKeys, m_pBookmarks, m_nBookmarkCount, IDS_LIST_FOLDER_FAILED);
}

void CAppSettings::PruneBookmarks() {
  if (KeepOnly(m_pBookmarks, m_nBookmarkCount, [&](const TitledPath& b) { return IsFolder(b.strPath); }))
    SaveBookmarkList();
}

BOOL CAppSettings::AddLauncher(CString strTitle, CString strPath, short nAttribute) {
  LauncherEntry entry;
  entry.strPath = strPath;
  entry.strTitle = strTitle;
  entry.nAttribute = nAttribute;
  return AppendToCountedList(kLauncherKeys, m_pLaunchers, m_nLauncherCount, entry, IDS_LIST_FOLDER_FAILED);
}

BOOL CAppSettings::SaveLauncherList() {
  return WriteCountedList(kLauncherKeys, m_pLaunchers, m_nLauncherCount, IDS_LIST_FOLDER_FAILED);
}

void CAppSettings::PruneLaunchers() {
  if (KeepOnly(m_pLaunchers, m_nLauncherCount, [&](const LauncherEntry& e) { return Exists(e.strPath); }))
    SaveLauncherList();
}

BOOL CAppSettings::SaveUrlList() { return WriteCountedList(kUrlKeys, m_pUrls, m_nUrlCount, IDS_LIST_FOLDER_FAILED); }

BOOL CAppSettings::Save7zCommandList() {
  return WriteCountedList(k7zCommandKeys, m_p7zCommands, m_n7zCommandCount, IDS_LIST_FOLDER_FAILED);
}

BOOL CAppSettings::SaveZipCommandList() {
  return WriteCountedList(kZipCommandKeys, m_pZipCommands, m_nZipCommandCount, IDS_LIST_FOLDER_FAILED);
}

BOOL CAppSettings::SaveFilterList() { return WriteValueList(*this, kFilterList); }

BOOL CAppSettings::SaveNonCompressList() { return WriteValueList(*this, kNonCompressList); }

BOOL CAppSettings::SaveArchiverList() { return WriteValueList(*this, kArchiverList); }

BOOL CAppSettings::SaveOpenFileList() { return WriteValueList(*this, kOpenFileList); }
