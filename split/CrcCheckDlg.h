// The window of a verification: one row per listed file (mark, name, listed
// and computed checksum, verdict) and the summary rows after them. Besides
// writing the rows it can delete the selected files that were found.
#pragma once

#include "CrcListDlg.h"
#include "UiText.h"
#include "resource.h"

class CCrcCheckDlg : public CCrcListDlg {
public:
  enum { IDD = IDD_CRC_CHECK };

  // Which marked rows WriteResult takes; the summary rows always go with them.
  enum Filter { kAllRows = 0, kGoodRows = 1, kBadRows = 2, kMissingRows = 3, kSelectedRows = 4 };

  CCrcCheckDlg();

  void WriteResult(int nFilter, BOOL bClipboard);
  // The selected "◎" and "▲" rows' files to the recycle bin (for good with Shift
  // held), after the shell's own question.
  void OnDeleteFiles();

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  const Column* GetColumns(int* pnCount, int* pnShareUnits) const override;
  void FillContextMenu(CMenu& menu, UINT nGrayed) override;
  LPCTSTR GetSortRefusal() const override { return UiTextPtr(IDS_CRC_CHECK_SORT_REFUSED); }
  std::vector<int> GetRowPlaces(const std::vector<Row>& rows) const override;
  int CompareRows(const Row& a, const Row& b, int nColumn) const override;

private:
  static UINT CrcCheckDlgThreadProc(LPVOID pParam);
};
