/*
 * Draws an owner-drawn list box whose row strings begin with an image index in a field
 * m_nIndexWidth characters wide, followed by the title. DrawItem draws the icon of that index at
 * the left and the title beside it on a white or caption-coloured background. GetTitle returns
 * only the text after the field.
 */
#include "WindowIconListBox.h"

#include <algorithm>
#include <cstdlib>

namespace {

const int kTextLeft = 20;
const int kTextTop = 2;

}  // namespace

CString CWindowIconListBox::GetTitle(int nIndex) const {
  CString strRow;
  if (nIndex >= 0 && nIndex < GetCount()) GetText(nIndex, strRow);
  // Empty for an index out of range or a row no longer than the field.
  return strRow.GetLength() > m_nIndexWidth ? strRow.Mid(m_nIndexWidth) : CString();
}

void CWindowIconListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
  if (nItem < 0 || nItem >= GetCount()) return;
  // Redraws for focus alone are ignored.
  if (!(lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  CString strRow;
  GetText(nItem, strRow);
  // Rows shorter than the field are not painted at all.
  if (strRow.GetLength() < m_nIndexWidth) return;
  // A field with no digits gives image 0.
  const int nImage = atoi(strRow.Left(m_nIndexWidth));
  const CString strTitle = strRow.Mid(m_nIndexWidth);
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  const CRect rc(lpDrawItemStruct->rcItem);
  COLORREF text = RGB(0, 0, 0);
  if (lpDrawItemStruct->itemState & ODS_SELECTED) {
    pDC->FillSolidRect(rc, ::GetSysColor(COLOR_ACTIVECAPTION));
    text = RGB(255, 255, 255);
  } else {
    pDC->FillSolidRect(rc, RGB(255, 255, 255));
  }
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldText = pDC->SetTextColor(text);
  pDC->TextOut(rc.left + kTextLeft, rc.top + kTextTop, strTitle, strTitle.GetLength());
  pDC->SetTextColor(oldText);
  pDC->SetBkMode(nOldMode);
  if (m_pImages != NULL && m_pImages->GetSafeHandle() != NULL && nImage < m_pImages->GetImageCount())
    m_pImages->Draw(pDC, nImage, CPoint(rc.left, rc.top), ILD_TRANSPARENT);
}

void CWindowIconListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // The icon's height, or the font's below the text's top margin when that is more.
  UINT nHeight = 16;
  if (m_hWnd != NULL) {
    CClientDC dc(this);
    CFont* pOld = GetFont() != NULL ? dc.SelectObject(GetFont()) : NULL;
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    if (pOld != NULL) dc.SelectObject(pOld);
    // A 16-pixel font plus the 2-pixel top margin gives 18.
    nHeight = std::max(nHeight, static_cast<UINT>(tm.tmHeight + kTextTop));
  }
  lpMeasureItemStruct->itemHeight = nHeight;
}
