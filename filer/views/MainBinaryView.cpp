// The binary view in the preview's place while the window bar's dump box is
// checked.
#include "window/MainFilerDlg.h"

#include "AppSettings.h"
#include "resource.h"
#include "UiText.h"

// When the dump box is checked, the previews are cleared and the dump is created only if it is not
// already shown. When it is unchecked, the dump goes and the selected file is identified again so
// a preview returns. Either way the current folder is checked again and a zoomed view is restored
// to all panes.
LRESULT CMainFilerDlg::OnBinaryView(WPARAM, LPARAM) {
  CButton* pBox = static_cast<CButton*>(m_windowBar.GetDlgItem(IDC_WB_BINARY_VIEW));
  if (pBox != NULL && pBox->GetCheck() == BST_CHECKED) {
    DestroyPreviewViews();
    if (!m_bDumpShown) ShowBinaryView();
    if (m_infoLine.m_hWnd != NULL) m_infoLine.SetWindowText(UiTextPtr(IDS_FILER_INFO_BINARY_DATA));
  } else {
    if (m_bDumpShown) HideBinaryView();
    IdentifySelectedFile();
  }
  m_panes.CheckCurrentFolder();
  if (m_bViewZoomed) ShowAllPanes();
  return 0;
}

// The rect is calculated first so the dump covers the current view pane. The read limit is the
// setting in KiB: 64 gives 65536 bytes.
void CMainFilerDlg::ShowBinaryView() {
  CalcViewPaneRect();
  m_bDumpShown = 1;
  DumpSource source;
  source.font = &m_viewFont;
  source.useFont = m_bViewFontCreated != 0;
  source.path = m_strCurFolder + m_strSelName;
  source.maxBytes = m_pSettings->m_nBinaryReadSize * 1024;
  m_dumpView.Create(CDumpDlg::IDD, this);
  m_dumpView.SetDlgCtrlID(IDD_DUMP_VIEW);
  m_dumpView.SetSource(source);
  m_dumpView.Refresh();
  m_dumpView.MoveWindow(&m_viewRect);
  m_dumpView.ShowWindow(SW_SHOW);
  m_viewSplitter.AddRightControl(IDD_DUMP_VIEW);
}

// Destroying the dump leaves the splitter tracking only the information pane and the information
// line.
void CMainFilerDlg::HideBinaryView() {
  if (m_dumpView.m_hWnd != NULL) {
    m_dumpView.ShowWindow(SW_HIDE);
    m_dumpView.DestroyWindow();
  }
  m_bDumpShown = 0;
  m_viewSplitter.ClearControls();
  m_viewSplitter.AddLeftControl(IDD_INFO_PANE);
  m_viewSplitter.AddRightControl(IDC_INFOLINE);
}
