// The lists' rectangles from the layout (WindowLayout.h) and the window bar's
// pictures.
#include "window/MainFilerDlg.h"

#include <commctrl.h>

#include <initializer_list>

#include "AppSettings.h"
#include "window/MainMessages.h"
#include "resource.h"

CRect CMainFilerDlg::ListRect(ListPlace nPlace, BOOL bMeasure) {
  // With bMeasure the layout recomputes every rectangle first; otherwise the rectangles from the
  // last calculation are returned.
  if (bMeasure) m_layout.CalcListRects();
  // Indexed by nPlace, so the ListPlace values must run 0 to 3 in this order: left list, right
  // list, left edit, right edit.
  const CRect* const rects[] = {&m_layout.m_leftListRect, &m_layout.m_rightListRect, &m_layout.m_leftEditRect,
                                &m_layout.m_rightEditRect};
  return *rects[nPlace];
}

void CMainFilerDlg::UpdateAllData(BOOL bSave) {
  UpdateData(bSave);
  // The information pane takes part in the exchange only once its window exists.
  if (m_infoPane.m_hWnd != NULL) m_infoPane.UpdateData(bSave);
}

void CMainFilerDlg::SetWindowBarIcon(UINT nButton, int nImage) {
  CShadeButton* pButton = m_windowBar.Button(nButton);
  // Nothing happens while the button or its window is missing.
  if (pButton != NULL && pButton->m_hWnd != NULL) pButton->SetIcon(m_imageList.ExtractIcon(nImage));
}

// The style buttons switch whichever list the view pane shows; each picture
// tells the style of that list.
void CMainFilerDlg::EnableListStyleButtons(BOOL bWide) {
  for (UINT id : {IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_SWITCH, IDC_WB_LISTSTYLE_ZOOM})
    if (CWnd* pButton = m_windowBar.GetDlgItem(id)) pButton->EnableWindow(TRUE);
  // Each button's image-list index differs for a wide and a narrow list.
  SetWindowBarIcon(IDC_WB_LISTSTYLE_SHIFT, bWide ? 22 : 21);
  SetWindowBarIcon(IDC_WB_LISTSTYLE_SWITCH, bWide ? 28 : 29);
  SetWindowBarIcon(IDC_WB_LISTSTYLE_ZOOM, bWide ? 68 : 67);
}

void CMainFilerDlg::DisableListStyleButtons() {
  // Before the window bar is created there are no buttons to disable.
  if (m_windowBar.m_hWnd == NULL) return;
  for (UINT id : {IDC_WB_LISTSTYLE_SWITCH, IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_ZOOM})
    if (CWnd* pButton = m_windowBar.GetDlgItem(id)) pButton->EnableWindow(FALSE);
}

void CMainFilerDlg::DisableListStyleButtonsWithoutList() {
  // Returns while the drive list or either archive list exists; only with none of them are the
  // shift and switch buttons disabled, and the zoom button is left as it is.
  if (GetDlgItem(IDC_DRIVELIST) != NULL || GetDlgItem(IDC_ARCHIVELISTBOX) != NULL ||
      GetDlgItem(IDC_ARCHIVELISTVIEW) != NULL)
    return;
  for (UINT id : {IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_SWITCH}) m_windowBar.GetDlgItem(id)->EnableWindow(FALSE);
}
