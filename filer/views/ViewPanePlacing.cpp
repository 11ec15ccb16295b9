// Where the view pane's windows go when the pane moves: after a splitter
// moved, and into the maximised pane and back.
#include "views/ViewPane.h"

#include <commctrl.h>

#include "PictureLoad.h"
#include "resource.h"

void CViewPane::SplitterMoved(BOOL bViewSplitter) {
  CWnd* pWeb = m_parent.GetDlgItem(IDC_WEBVIEW);
  CWnd* pAudio = m_parent.GetDlgItem(IDC_REALAUDIO);
  auto replace = [this](CWnd* pWnd) {
    pWnd->ShowWindow(SW_HIDE);
    pWnd->MoveWindow(m_viewRect);
    pWnd->ShowWindow(SW_SHOW);
  };
  if (bViewSplitter) {
    // The views that follow the splitter by themselves need nothing more; the
    // others are placed again here.
    if (m_bRealAudioShown && pAudio != NULL)
      replace(pAudio);
    else if (m_bWebShown && pWeb != NULL)
      replace(pWeb);
    PlaceUntrackedViews();
    return;
  }
  if (m_bWebShown && pWeb != NULL)
    replace(pWeb);
  else if (m_bRealAudioShown && pAudio != NULL)
    replace(pAudio);
}

namespace {

// The view windows that may occupy the view pane, moved whole with it.
const UINT kPlainViews[] = {IDC_DRIVELIST,       IDC_SUMMARYLIST, IDC_TEXTVIEW, 297,
                            IDC_ARCHIVELISTBOX, IDC_ARCHIVELISTVIEW, IDC_WEBVIEW, IDC_REALAUDIO,
                            IDC_MEDIAPLAYER,    IDC_FLASHPLAYER};

}  // namespace

void CViewPane::PlaceViews(const CRect& rc) {
  for (UINT id : kPlainViews) {
    CWnd* pView = m_parent.GetDlgItem(id);
    if (pView == NULL) continue;
    pView->ShowWindow(SW_HIDE);
    pView->MoveWindow(&rc, TRUE);
    pView->ShowWindow(SW_SHOW);
  }
  if (m_bVersionShown && m_versionList.m_hWnd != NULL) {
    // The file's icon at the corner, the list beside it with its values filling the width.
    if (m_bPictureShown && m_imageView.m_hWnd != NULL)
      m_imageView.SetWindowPos(NULL, rc.left, rc.top, 32, 32, SWP_NOZORDER);
    m_versionList.MoveWindow(rc.left + 32, rc.top, rc.Width() - 32, rc.Height());
    CRect client;
    m_versionList.GetClientRect(&client);
    ListView_SetColumnWidth(m_versionList.m_hWnd, 0, 50);
    ListView_SetColumnWidth(m_versionList.m_hWnd, 1, client.Width() - 50);
  } else if (m_bPictureShown && m_imageView.m_hWnd != NULL &&
             (m_imageView.GetStyle() & SS_TYPEMASK) == SS_BITMAP) {
    // The picture is drawn again for its new room; the information pane keeps
    // the preview's figures.
    m_imageView.ShowWindow(SW_HIDE);
    m_imageView.MoveWindow(&rc, TRUE);
    int nPercent = 0;
    FitPicture(m_nPictureFormat, m_folder.CurrentFolder() + m_host.SelectedName(), rc, &nPercent);
    m_imageView.ShowWindow(SW_SHOW);
  }
}
