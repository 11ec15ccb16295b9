// The pattern lists of the settings pages (file filters, files stored without
// compression): one string in which every wildcard pattern is followed by '/',
// shown as the list of a simple combo box whose edit field takes a new pattern.
// Text after the last '/' is no pattern.
#pragma once

#include <afxwin.h>

constexpr char PATTERN_SEPARATOR = '/';
// The longest pattern a page adds: what the list file's reader takes back whole.
enum { MAX_PATTERN = 1039 };

// Empties the combo box, edit field included, and lists the patterns in stored
// order (inserted at their places, so a sorted style does not reorder them).
void ShowPatterns(CComboBox& combo, const CString& strList);
// The listed entries in their order, each followed by the separator.
CString PatternsOf(const CComboBox& combo);
// Whether a typed pattern may join the list: it is not listed already in any
// letter case, holds no separator (which would split it) and is not longer than
// MAX_PATTERN (the list file would give it back cut).
BOOL IsNewPattern(const CComboBox& combo, const CString& strText);
