// A list of windows, each row with the window's small icon and its title.
// A row's text is the row's image index as a number of fixed width followed
// by the title; the list draws the icon of that index and the title after it.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

class CWindowIconListBox : public CListBox {
public:
  void SetImageList(CImageList* pImages) { m_pImages = pImages; }
  // Digits before the title in every row (2 as long as the rows stay below 100).
  void SetIndexWidth(int nWidth) { m_nIndexWidth = nWidth; }
  // The title of row nIndex, without its image index.
  CString GetTitle(int nIndex) const;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

private:
  CImageList* m_pImages = NULL;
  int m_nIndexWidth = 2;
};
