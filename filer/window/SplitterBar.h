// A one-pixel static of a dialog turned into a bar the user drags: the controls
// registered left of it follow it with their right edge, those right of it with
// their left edge, and the parent hears WM_SPLITTER_MOVED after a drag.
#pragma once

#include <afxwin.h>

#include <vector>

class CSplitterBar : public CWnd {
public:
  CSplitterBar() = default;
  ~CSplitterBar() override;

  BOOL Attach(CWnd* pParent, UINT nStaticId);
  // Gives the static its own procedure back, with both lists emptied.
  void Detach();
  void SetMargins(int nLeft, int nRight) {
    m_nLeftMargin = nLeft;
    m_nRightMargin = nRight;
  }
  BOOL AddLeftControl(UINT nId);
  BOOL AddRightControl(UINT nId);
  BOOL ClearControls();
  const std::vector<UINT>& LeftControls() const { return m_left; }
  const std::vector<UINT>& RightControls() const { return m_right; }
  // Moves the registered controls' inner edges to the bar.
  void Relayout();
  // The screen rectangle the cursor is held in while the bar is dragged from x
  // (bar coordinates); FALSE when there is no room to move.
  BOOL GetDragLimits(RECT* pLimits, int x);

protected:
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  CWnd* m_pParent = NULL;
  std::vector<UINT> m_left;
  std::vector<UINT> m_right;
  int m_nLeftMargin = 10;
  int m_nRightMargin = 10;
};
