/*
 * Chooses which files of a folder the filer lists, from the filter flags. kFilterGroups ties each
 * flag index to its check box, its status label and the settings string holding that group's
 * "/"-terminated patterns. ActivePatterns flattens the patterns of the set groups in table order.
 * EnumerateFilteredFiles hands the matching files to a callback, and FilterStatusText describes
 * the current setting.
 */
#include "FileFilter.h"

#include <vector>

#include "AppSettings.h"
#include "resource.h"
#include "win/file.h"

// The table's order, not the flag numbers, decides the order in which patterns are tried and
// labels are shown; for example, movie (flag 7) comes before text (flag 3).
const FilterGroup kFilterGroups[9] = {
    {1, IDC_FILTER_ARCHIVE, "圧縮/", &CAppSettings::m_strEncodeFilter},
    {2, IDC_FILTER_IMAGE, "画像/", &CAppSettings::m_strImageFilter},
    {7, IDC_FILTER_MOVIE, "動画/", &CAppSettings::m_strMovieFilter},
    {8, IDC_FILTER_MUSIC, "ｻｳﾝﾄﾞ/", &CAppSettings::m_strMusicFilter},
    {9, IDC_FILTER_EXE, "実行/", &CAppSettings::m_strExeFilter},
    {3, IDC_FILTER_TEXT, "ﾃｷｽﾄ/", &CAppSettings::m_strTextFilter},
    {4, IDC_FILTER_USER1, "定義1/", &CAppSettings::m_strUser1Filter},
    {5, IDC_FILTER_USER2, "定義2/", &CAppSettings::m_strUser2Filter},
    {6, IDC_FILTER_USER3, "定義3/", &CAppSettings::m_strUser3Filter},
};

// Indexed by flag number, like kFilterKeys: index 0 is the all flag, and each other index matches
// a group's nFlag.
const UINT kFilterCheckIds[kFilterFlagCount] = {IDC_FILTER_ALL,   IDC_FILTER_ARCHIVE, IDC_FILTER_IMAGE, IDC_FILTER_TEXT,
                                               IDC_FILTER_USER1, IDC_FILTER_USER2,   IDC_FILTER_USER3, IDC_FILTER_MOVIE,
                                               IDC_FILTER_MUSIC, IDC_FILTER_EXE};

const char* const kFilterKeys[kFilterFlagCount] = {"AllMode",   "EncodeMode", "ImageMode", "TextMode",  "UserMode1",
                                                   "UserMode2", "UserMode3",  "MovieMode", "MusicMode", "ExeMode"};

namespace {

BOOL IsFileEntry(const WIN32_FIND_DATA& data) { return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY); }

// The patterns of the set groups in the order they are applied. Text after
// the last "/" is no pattern.
std::vector<CString> ActivePatterns(const int* pFlags, const CAppSettings& settings) {
  std::vector<CString> patterns;
  for (const FilterGroup& group : kFilterGroups) {
    if (!pFlags[group.nFlag]) continue;
    const CString& strList = settings.*group.pPatterns;
    int nStart = 0;
    for (int nSlash; (nSlash = strList.Find('/', nStart)) >= 0; nStart = nSlash + 1)
      if (nSlash > nStart) patterns.push_back(strList.Mid(nStart, nSlash - nStart));
  }
  return patterns;
}

}  // namespace

// One pass over the folder, each file put under the first pattern that takes
// it, gives the order of a search per pattern without searching the folder
// once for every pattern.
void EnumerateFilteredFiles(LPCTSTR lpszFolder, const int* pFlags, const CAppSettings& settings,
                            BOOL (*pfnFile)(const WIN32_FIND_DATA& data, void* pContext), void* pContext) {
  const BOOL bAll = pFlags[kFilterAll] != 0;
  const std::vector<CString> patterns = bAll ? std::vector<CString>() : ActivePatterns(pFlags, settings);
  // When no group is set and the all flag is off, the callback is never called.
  if (!bAll && patterns.empty()) return;
  std::vector<std::vector<WIN32_FIND_DATA>> matched(patterns.size());
  WIN32_FIND_DATA data;
  // lpszFolder must already end with '\' for this pattern to name its contents.
  HANDLE hFind = ::FindFirstFile(CString(lpszFolder) + "*.*", &data);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    // Folders are skipped in both modes.
    if (!IsFileEntry(data)) continue;
    if (bAll) {
      // In all mode, files go to the callback at once, in the order they are found; a FALSE return
      // stops the search.
      if (!pfnFile(data, pContext)) break;
      continue;
    }
    for (size_t i = 0; i < patterns.size(); i++) {
      if (!bfwin::WildcardMatch(patterns[i], data.cFileName)) continue;
      matched[i].push_back(data);
      // Only the first matching pattern takes a file, so a file that fits two patterns is
      // delivered once.
      break;
    }
  } while (::FindNextFile(hFind, &data));
  ::FindClose(hFind);
  // Files are delivered grouped by pattern in pattern order, and within a group in the order they
  // were found; a FALSE return stops delivery.
  for (const auto& files : matched)
    for (const WIN32_FIND_DATA& file : files)
      if (!pfnFile(file, pContext)) return;
}

CString FilterStatusText(const int* pFlags) {
  if (pFlags[kFilterAll]) return "全てのﾌｧｲﾙを表示";
  CString strText;
  for (const FilterGroup& group : kFilterGroups)
    if (pFlags[group.nFlag]) strText += group.pszLabel;
  // Drops the last label's trailing "/". With no group set, only the suffix remains.
  if (!strText.IsEmpty()) strText.Delete(strText.GetLength() - 1);
  return strText + "ﾌｧｲﾙを表示";
}
