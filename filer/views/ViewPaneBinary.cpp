// The binary view in the preview's place while the window bar's dump box is
// checked.
#include "views/ViewPane.h"

#include "window/ButtonBars.h"
#include "window/SplitterBar.h"

#include "AppSettings.h"
#include "resource.h"
#include "UiText.h"

LRESULT CViewPane::OnBinaryView(WPARAM, LPARAM) {
  CButton* pBox = static_cast<CButton*>(m_windowBar.GetDlgItem(IDC_WB_BINARY_VIEW));
  // A missing box counts as unchecked.
  if (pBox != NULL && pBox->GetCheck() == BST_CHECKED) {
    // The previews are destroyed each time the box is checked. The dump is made only once, because
    // m_bDumpShown guards it.
    DestroyPreviewViews();
    if (!m_bDumpShown) ShowBinaryView();
    if (m_infoLine.m_hWnd != NULL) m_infoLine.SetWindowText(UiTextPtr(IDS_FILER_INFO_BINARY_DATA));
  } else {
    if (m_bDumpShown) HideBinaryView();
    // Once the dump is gone, the selected file is identified again so its ordinary preview comes
    // back.
    m_host.IdentifySelectedFile();
  }
  m_folder.CheckCurrentFolder();
  if (m_host.IsViewZoomed()) m_host.ShowAllPanes();
  return 0;
}

void CViewPane::ShowBinaryView() {
  m_host.CalcViewPaneRect();
  m_bDumpShown = 1;
  DumpSource source;
  source.font = &m_viewFont;
  source.useFont = m_bViewFontCreated != 0;
  source.path = m_folder.CurrentFolder() + m_host.SelectedName();
  // The setting counts kilobytes, so 64 reads at most 65536 bytes.
  source.maxBytes = m_pSettings->m_nBinaryReadSize * 1024;
  m_dumpView.Create(CDumpDlg::IDD, &m_parent);
  m_dumpView.SetDlgCtrlID(IDD_DUMP_VIEW);
  m_dumpView.SetSource(source);
  m_dumpView.Refresh();
  m_dumpView.MoveWindow(&m_viewRect);
  m_dumpView.ShowWindow(SW_SHOW);
  m_splitter.AddRightControl(IDD_DUMP_VIEW);
}

void CViewPane::HideBinaryView() {
  if (m_dumpView.m_hWnd != NULL) {
    m_dumpView.ShowWindow(SW_HIDE);
    m_dumpView.DestroyWindow();
  }
  m_bDumpShown = 0;
  // The splitter is reset to its base pair, the information pane on the left and the info line on
  // the right. This drops the dump's id along with every other id added since.
  m_splitter.ClearControls();
  m_splitter.AddLeftControl(IDD_INFO_PANE);
  m_splitter.AddRightControl(IDC_INFOLINE);
}
