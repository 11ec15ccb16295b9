// The rows of the version list: the texts of an executable's version block
// under the first language and code page it names, in a fixed order.
#pragma once

#include <afx.h>

#include <utility>
#include <vector>

// (label, value) for each text that is present and not empty; empty for a file
// without a readable version block or without a translation.
std::vector<std::pair<CString, CString>> ReadVersionRows(LPCTSTR lpszPath);
