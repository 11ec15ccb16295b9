// A progress bar painted from a strip of nine picture frames instead of the
// system's bar. It lies over a target control of its parent, follows that
// control's rectangle, and paints through an off-screen bitmap so that it
// never flickers.
#pragma once

#include "afxwin.h"
#include "afxcmn.h"

class CBitmapProgressCtrl : public CStatic {
public:
  // Creates the window at once over pTarget, with the range 0..nUpper, step
  // 1 and the position at 0. Without a skin the built-in one is used.
  CBitmapProgressCtrl(CWnd* pTarget, int nUpper, CBitmap* pSkin = nullptr);
  ~CBitmapProgressCtrl() override;

  // With bRescale the position keeps its place in proportion to the range.
  void SetRange(int nLower, int nUpper, int nStep = 1, BOOL bRescale = FALSE, BOOL bRedraw = TRUE);
  // Clamped to the range; gives the position before the call (0 without a
  // window).
  int SetPos(int nPos, BOOL bRedraw = TRUE);
  int SetStep(int nStep);

  // The frames of the strip, by where they are drawn.
  enum Frame {
    kTrackStart = 0,  // left (or top) end of the track
    kTrackBefore,     // the track just before the bar
    kBarStart,        // the bar's start cap
    kBarMiddle,       // the bar's middle
    kBarBody,         // the bar, tiled
    kBarEnd,          // the bar's end cap
    kTrackAfter,      // the track just after the bar
    kTrack,           // the empty track, tiled
    kTrackEnd,        // right (or bottom) end of the track
    kFrameCount
  };

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnRefresh(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  struct Layout {
    int right = -1;  // where the right (or bottom) end frame goes
    int start = -1;  // the bar's start
    int end = -1;    // the bar's end
    bool operator==(const Layout&) const = default;
  };

  BOOL CreateOver();
  void BuildSkin(CBitmap* pSkin);
  // The frames stretched across the control, from the skin.
  void BuildStrip();
  Layout ComputeLayout() const;
  // The client length along the bar.
  int Length(const CRect& client) const { return m_bVertical ? client.Height() : client.Width(); }
  void Refresh();
  void PaintFull(CDC& dc, const Layout& layout);
  void PaintChange(CDC& dc, const Layout& layout);
  void DrawBarEnds(CDC& dc, const Layout& layout);
  void DrawFrame(CDC& dc, int frame, int pos);
  CRect TargetRect() const;

  CWnd* m_pTarget;
  BOOL m_bTargetClipped = FALSE;  // the target clips the bar out while it lives
  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nStep = 1;
  int m_nPos = 0;
  int m_nPrevPos = 0;
  // Stays at the lower bound unless a rescaling range change moves it.
  int m_nStartPos = 0;
  BOOL m_bVertical = FALSE;

  BOOL m_bBuiltInSkinDue = FALSE;  // the built-in skin is made at the first paint seen
  CBitmap m_bmpSkin;       // the source frames, in the screen's depth
  CBitmap m_bmpStrip;      // stretched (and turned) to the control's size
  HIMAGELIST m_hFrames = nullptr;
  CSize m_sizeFrame;       // one frame
  int m_nFrameLength = 0;  // one frame along the bar

  Layout m_painted;        // the layout of the last paint
  CSize m_sizePainted;     // the client size of the last paint
  CBitmap m_bmpOffscreen;
};
