// The main window's geometry as a part: where the bars, the information pane,
// the view pane and the lists sit, computed once from the fixed window size and
// then changed only by the splitters, their presets on the window bar and the
// maximised view pane. The window offers it the splitters' and the presets'
// messages; what differs between the one-pane and two-pane filers is
// FilerLayout.h's.
#pragma once

#include <afxwin.h>

class CMainFilerDlg;
class CSplitterBar;

class CWindowLayout {
public:
  explicit CWindowLayout(CMainFilerDlg& dlg) : m_dlg(dlg) {}
  CWindowLayout(const CWindowLayout&) = delete;
  CWindowLayout& operator=(const CWindowLayout&) = delete;

  // The bars, the information pane and line, the status bar, the path lines and
  // the folder list made and placed at the start.
  void LayoutWindow();
  // Each rectangle measured again from the splitters.
  void CalcViewPaneRect();
  void CalcListRects();
  // Leaves the maximised view pane: every part of the layout shown again.
  void ShowAllPanes();
  // The splitters' moves, the window bar's presets and the maximised view
  // pane's toggle (MainMessages.h); FALSE for any other message.
  BOOL OnLayoutMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  // ---- Geometry (client coordinates but the start window rectangle) ----
  CRect m_viewSplitRect, m_listSplitRect;
  CRect m_rightListRect, m_leftListRect, m_leftEditRect, m_rightEditRect;
  CRect m_viewRect, m_zoomRect, m_zoomInfoRect;
  CRect m_startWindowRect;

private:
  void SplitterMoved(UINT nSplitter);
  void MoveSplitterTo(CSplitterBar& bar, const CRect& startRect, int nPreset);
  void SplitPreset(UINT nMessage);
  void ShowLayoutWindows(int nShow);
  void PlaceInfoLine(const CRect& rc);
  void ToggleZoom();

  CMainFilerDlg& m_dlg;
};
