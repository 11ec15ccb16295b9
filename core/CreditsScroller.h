// The about box's surface: a short credits text scrolling upwards over a
// background picture, one pixel every 40 ms, over and over.
#pragma once

#include "afxwin.h"

class CCreditsScrollStatic : public CStatic {
public:
  CCreditsScrollStatic() = default;
  ~CCreditsScrollStatic() override;

  // One line per line feed. A leading tab makes a large bold line, a
  // leading carriage return a small bold one.
  CString m_strCredits;

  // The text picture's size.
  enum { kTextWidth = 220, kTextHeight = 300 };
  enum { kTimerId = 1, kTickMs = 40 };

  // The top of the text in client coordinates; it starts at the bottom
  // edge.
  int GetTextTop() const { return m_nTextY; }

protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

private:
  void Start();
  void RenderText(CDC* pDC);
  void Tick();

  CDC m_dcBack, m_dcText, m_dcFrame;
  CBitmap m_bmpBack, m_bmpText, m_bmpFrame;
  CBitmap* m_pOldBack = nullptr;
  CBitmap* m_pOldText = nullptr;
  CBitmap* m_pOldFrame = nullptr;
  CSize m_sizeBack;
  int m_nTextY = 0;
};
