/*
 * Holds what the organise dialogs share: the base OnInitDialog binds the list control and the
 * button tips, after which a derived dialog adds its columns, appends its rows and selects the
 * first. The delete and move buttons act on the list through the ListRows helpers, and the derived
 * OnOK reads the rows back through RowText and RowCount.
 */
#include "ListEditDlg.h"

#include <commctrl.h>

#include "ListRows.h"
#include "UiText.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CListEditDlg, CDialog)
  ON_BN_CLICKED(IDC_LIST_DELETE, OnDeleteRows)
  ON_BN_CLICKED(IDC_LIST_UP, OnMoveUp)
  ON_BN_CLICKED(IDC_LIST_DOWN, OnMoveDown)
END_MESSAGE_MAP()

CListEditDlg::CListEditDlg(UINT nIDTemplate, CImageList* pImages, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_pImages(pImages) {}

BOOL CListEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Binding must come first: every later call on m_list, here and in derived dialogs, needs the
  // template's control behind it.
  m_list.SubclassDlgItem(IDC_LIST_ROWS, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (m_pImages != NULL) m_list.SetImageList(m_pImages, LVSIL_SMALL);
  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_LIST_UP, UiText(IDS_LIST_TIP_UP));
  m_tips.Add(IDC_LIST_DOWN, UiText(IDS_LIST_TIP_DOWN));
  m_tips.Add(IDC_LIST_DELETE, UiText(IDS_LIST_TIP_DELETE));
  m_tips.Add(IDOK, UiText(IDS_LIST_TIP_OK));
  m_tips.Add(IDCANCEL, UiText(IDS_LIST_TIP_CANCEL));
  return TRUE;
}

BOOL CListEditDlg::PreTranslateMessage(MSG* pMsg) {
  // The tips see the dialog's mouse messages only through this relay.
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CListEditDlg::AddColumns(const Column* pColumns, int nCount) {
  CRect rect;
  m_list.GetClientRect(&rect);
  // Widths truncate: on a 397-pixel list a share of 4 twentieths gives 79 pixels.
  for (int i = 0; i < nCount; i++)
    m_list.InsertColumn(i, pColumns[i].lpszTitle, LVCFMT_LEFT, rect.Width() * pColumns[i].nTwentieths / 20, i);
}

void CListEditDlg::AppendRow(const CString* pTexts, int nTexts, int nImage) {
  // The first text is the item's label, shown with image nImage; the rest go to the following
  // columns in order.
  const int nRow = m_list.InsertItem(m_list.GetItemCount(), pTexts[0], nImage);
  for (int c = 1; c < nTexts; c++) m_list.SetItemText(nRow, c, pTexts[c]);
}

void CListEditDlg::SelectFirstRow() {
  if (m_list.GetItemCount() > 0) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CListEditDlg::OnDeleteRows() { ListDeleteSelected(m_list); }

void CListEditDlg::OnMoveUp() { ListMoveUp(m_list); }

void CListEditDlg::OnMoveDown() { ListMoveDown(m_list); }
