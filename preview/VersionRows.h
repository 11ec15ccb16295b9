// The rows of the version list for an executable or DLL: the strings of its
// version resource under the first language and code page of its translation
// table, in the order and with the labels the list shows them. Read without
// loading the file; a file without a version resource, or a damaged one,
// gives no rows.
#pragma once

#include <afx.h>

#include <vector>

struct VersionRow {
  CString strLabel;
  CString strValue;
};

// From the file (GetFileVersionInfoSize, GetFileVersionInfo, VerQueryValue).
std::vector<VersionRow> ReadVersionRows(LPCTSTR lpszPath);
// From a block GetFileVersionInfo filled.
std::vector<VersionRow> VersionRowsFromBlock(const void* pBlock);
// The file's first icon at the size nearest the system icon size (32 x 32),
// or NULL; the caller destroys it.
HICON ExtractVersionIcon(LPCTSTR lpszPath);
