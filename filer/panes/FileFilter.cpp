/*
 * Holds the filter tables and builds the status-bar text from the ten flags. kFilterGroups ties
 * each group to its flag index, check box, label and settings member. kFilterCheckIds is indexed
 * by flag. FilterStatusText walks the groups in table order and joins the labels of those whose
 * flags are set.
 */
#include "panes/FileFilter.h"

#include "AppSettings.h"
#include "resource.h"
#include "UiText.h"

// Table order differs from flag order: movie, music and exe (flags 7 to 9) come before text (flag
// 3).
const FilterGroup kFilterGroups[9] = {
    {1, IDC_FILTER_ARCHIVE, IDS_FILER_STATUS_ARCHIVE, &CAppSettings::m_strEncodeFilter},
    {2, IDC_FILTER_IMAGE, IDS_FILER_STATUS_IMAGE, &CAppSettings::m_strImageFilter},
    {7, IDC_FILTER_MOVIE, IDS_FILER_STATUS_MOVIE, &CAppSettings::m_strMovieFilter},
    {8, IDC_FILTER_MUSIC, IDS_FILER_STATUS_MUSIC, &CAppSettings::m_strMusicFilter},
    {9, IDC_FILTER_EXE, IDS_FILER_STATUS_EXE, &CAppSettings::m_strExeFilter},
    {3, IDC_FILTER_TEXT, IDS_FILER_STATUS_TEXT, &CAppSettings::m_strTextFilter},
    {4, IDC_FILTER_USER1, IDS_FILER_STATUS_USER1, &CAppSettings::m_strUser1Filter},
    {5, IDC_FILTER_USER2, IDS_FILER_STATUS_USER2, &CAppSettings::m_strUser2Filter},
    {6, IDC_FILTER_USER3, IDS_FILER_STATUS_USER3, &CAppSettings::m_strUser3Filter},
};

const UINT kFilterCheckIds[kFilterFlagCount] = {IDC_FILTER_ALL,   IDC_FILTER_ARCHIVE, IDC_FILTER_IMAGE, IDC_FILTER_TEXT,
                                               IDC_FILTER_USER1, IDC_FILTER_USER2,   IDC_FILTER_USER3, IDC_FILTER_MOVIE,
                                               IDC_FILTER_MUSIC, IDC_FILTER_EXE};

CString FilterStatusText(const int* pFlags) {
  // "All files" wins whatever other flags are set.
  if (pFlags[kFilterAll]) return UiTextPtr(IDS_FILER_FILTER_STATUS_ALL);
  CString strText;
  for (const FilterGroup& group : kFilterGroups)
    if (pFlags[group.nFlag]) strText += UiText(group.nLabel);
  // Drops the final character, the "/" that ends the last label.
  if (!strText.IsEmpty()) strText.Delete(strText.GetLength() - 1);
  return strText + UiTextPtr(IDS_FILER_FILTER_STATUS_TAIL);
}
