// The orders of the sort buttons: a list of names put in order by name,
// extension, size or date, or shuffled.
#pragma once

#include <afxwin.h>

class CAppSettings;

enum NameSortKey : short { kSortByName = 1, kSortByExt = 2, kSortBySize = 3, kSortByDate = 4, kSortRandom = 5 };

// nDirection 1 ascending, 2 descending. Names and extensions compare as CP932
// text (letters alike when the settings say so), sizes and dates as the files'
// in strFolder; equal keys keep no particular order.
void SortNames(CString* pNames, int nCount, short nDirection, short nKey, const CAppSettings& settings,
               const CString& strFolder);
// Every order equally likely.
void ShuffleNames(CString* pNames, int nCount);
