#include "panes/FileFilter.h"

#include "AppSettings.h"
#include "resource.h"
#include "UiText.h"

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

const UINT kFilterCheckIds[kFilterFlagCount] = {IDC_FILTER_ALL,   IDC_FILTER_ARCHIVE, IDC_FILTER_IMAGE, IDC_FILTER_TEXT,
                                               IDC_FILTER_USER1, IDC_FILTER_USER2,   IDC_FILTER_USER3, IDC_FILTER_MOVIE,
                                               IDC_FILTER_MUSIC, IDC_FILTER_EXE};

const char* const kFilterKeys[kFilterFlagCount] = {"AllMode",   "EncodeMode", "ImageMode", "TextMode",  "UserMode1",
                                                   "UserMode2", "UserMode3",  "MovieMode", "MusicMode", "ExeMode"};

CString FilterStatusText(const int* pFlags) {
  if (pFlags[kFilterAll]) return UiTextPtr(IDS_FILER_FILEFILTER_42);
  CString strText;
  for (const FilterGroup& group : kFilterGroups)
    if (pFlags[group.nFlag]) strText += group.pszLabel;
  if (!strText.IsEmpty()) strText.Delete(strText.GetLength() - 1);
  return strText + UiTextPtr(IDS_FILER_FILEFILTER_43);
}
