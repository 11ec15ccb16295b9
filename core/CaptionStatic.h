// The title strip of the settings dialog: the window text on a picture that
// runs from black at the left to bright blue at the right. The picture is
// made once, at the first erase, in the control's size at that time.
#pragma once

#include "afxwin.h"

class CCaptionStatic : public CStatic {
public:
  CCaptionStatic();

  // Set by the owner before the first paint. Without a face name the
  // parent's font is used.
  CString m_strFaceName;
  int m_nFontHeight = 12;
  int m_nFontWeight = FW_NORMAL;
  COLORREF m_crText;
  // Drawn right-aligned into the picture itself.
  CString m_strBackText;

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void BuildPicture(CDC* pDC);

  CFont m_fontCaption;
  CFont m_fontBack;
  CBitmap m_bmpPicture;
};
