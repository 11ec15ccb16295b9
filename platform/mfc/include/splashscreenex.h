// CSplashScreenEx: a window with a picture that shows while a program starts,
// with one line of text over the picture that the program changes as it goes.
// It sits in the middle of the screen above other windows and takes no input.
// The picture's transparent colour shows the face colour.
#pragma once

#include <afxwin.h>

// Style bits. The fades are accepted and draw nothing of their own: the
// window comes and goes at once.
#define CSS_FADEIN 0x0001
#define CSS_FADEOUT 0x0002
#define CSS_SHADOW 0x0004
#define CSS_CENTERSCREEN 0x0008

class CSplashScreenEx : public CWnd {
public:
  CSplashScreenEx();
  ~CSplashScreenEx() override;

  // dwTimeout: milliseconds after Show until it hides itself; 0 never.
  BOOL Create(CWnd* pWndParent, LPCTSTR lpszText = NULL, DWORD dwTimeout = 0, DWORD dwStyle = CSS_CENTERSCREEN);
  // The picture from the resources; red, green and blue name its
  // transparent colour (-1: none). The window takes its size.
  BOOL SetBitmap(UINT nBitmapID, short red = -1, short green = -1, short blue = -1);
  // nSize in tenths of a point; nStyle bit 0 bold, bit 1 italic.
  void SetTextFont(LPCTSTR lpszFont, int nSize, int nStyle);
  void SetTextRect(const CRect& rect);
  void SetTextColor(COLORREF crTextColor);
  void SetTextFormat(UINT uTextFormat);
  // Shown and painted at once, also while the caller keeps its thread busy.
  void Show();
  void Hide();
  void SetText(LPCTSTR lpszText);
  const CString& GetText() const { return m_strText; }

protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

private:
  void PaintNow();
  CBitmap m_bitmap;
  CFont m_font;
  CString m_strText;
  CRect m_textRect;
  COLORREF m_textColor = RGB(0, 0, 0);
  COLORREF m_transparent = 0;
  BOOL m_bTransparent = FALSE;
  UINT m_textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  DWORD m_dwTimeout = 0;
  DWORD m_dwStyle = 0;
  CSize m_size;
};
