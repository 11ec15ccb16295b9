// What the organise dialogs of the bookmark, launcher and URL lists share: a
// report list (1222) with one icon per row, the delete, up and down buttons
// and the tooltips of the buttons they all have.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "DialogTips.h"

class CListEditDlg : public CDialog {
public:
  // The rows' texts, column by column, as the list shows them now.
  CString RowText(int nRow, int nColumn) const { return m_list.GetItemText(nRow, nColumn); }
  int RowCount() const { return m_list.GetItemCount(); }

  CListCtrl m_list;

protected:
  // pImages: the pictures the rows' images index (not owned).
  CListEditDlg(UINT nIDTemplate, CImageList* pImages, CWnd* pParent);

  struct Column {
    LPCTSTR lpszTitle;
    int nTwentieths;  // share of the list's width
  };
  void AddColumns(const Column* pColumns, int nCount);
  void AppendRow(const CString* pTexts, int nTexts, int nImage);
  // The list's first row selected, as every organise dialog opens.
  void SelectFirstRow();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnDeleteRows();
  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  DECLARE_MESSAGE_MAP()

  CDialogTips m_tips;
  CImageList* m_pImages;
};
