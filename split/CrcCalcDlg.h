// The window of a computed CRC list: one row per file (name, checksum, size)
// between a header row of dashes and the closing and total rows.
#pragma once

#include "CrcListDlg.h"
#include "UiText.h"
#include "resource.h"

class CCrcCalcDlg : public CCrcListDlg {
public:
  enum { IDD = IDD_CRC_CALC };

  CCrcCalcDlg();

  // The rows from the first after the header up to the closing row, all or the
  // selected ones, as a .crc list to the clipboard or to a file.
  void WriteList(BOOL bSelectedOnly, BOOL bClipboard);

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  const Column* GetColumns(int* pnCount, int* pnShareUnits) const override;
  void FillContextMenu(CMenu& menu, UINT nGrayed) override;
  LPCTSTR GetSortRefusal() const override { return UiTextPtr(IDS_CRC_CALC_SORT_REFUSED); }
  std::vector<int> GetRowPlaces(const std::vector<Row>& rows) const override;
  int CompareRows(const Row& a, const Row& b, int nColumn) const override;

private:
  static UINT CrcCalcDlgThreadProc(LPVOID pParam);
};
