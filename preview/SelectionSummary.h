// The tally of a selection of several files by kind: the rows of the summary
// list and the extract command's label for an archive.
#pragma once

#include <afx.h>

#include "FileType.h"

// One row of the summary: its "ﾌｧｲﾙ" and "種類" texts, the FileTypeCode that
// counts for it when one file is classified by content and the ExtensionKind
// that counts for it among several (-1 where none does).
struct SelectionKindRow {
  LPCTSTR lpszKind;
  LPCTSTR lpszCategory;
  int nFileTypeCode;
  int nExtensionKind;
};

class CSelectionTally {
public:
  CSelectionTally();

  static int RowCount();
  static const SelectionKindRow& Row(int nIndex);

  // Counts one file under its row; a code or kind without a row counts as
  // unknown.
  void CountFileTypeCode(int nCode);
  void CountExtensionKind(int nKind);
  int Count(int nRow) const { return m_counts[nRow]; }

  // Archives and encoded files, and CRC lists, by the two classifications.
  static bool IsArchiveCode(int nCode) { return ArchiveKindOfFileType(nCode) != 0; }
  static bool IsArchiveKind(int nKind) { return nKind >= kFormatZip && nKind <= kExtensionSfxCab; }
  static bool IsCrcListCode(int nCode) { return nCode == FT_CRC_LIST; }
  static bool IsCrcListKind(int nKind) { return nKind == kExtensionCrcList; }

private:
  enum { kMaxRows = 80 };
  int m_counts[kMaxRows];
};

// The extract item's text for one archive by its FileTypeCode; empty for a
// code that is no archive.
CString ExtractLabelForCode(int nCode);
