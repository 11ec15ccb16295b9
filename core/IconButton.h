// An owner-drawn flat push button with an icon at the left of its caption
// (or centred without one), a border while the mouse is over it, an
// optional check-box behaviour and a tooltip of its own. The button owns
// the icons given to it.
#pragma once

#include "afxwin.h"

class CIconButton : public CButton {
public:
  CIconButton();
  ~CIconButton() override;

  // 0, or 1 when the icon cannot be read. Icons held before are destroyed;
  // the second icon shows while the button is neither hovered nor pressed.
  DWORD SetIcon(HICON hIcon, HICON hIcon2 = nullptr);
  // Only for a button whose resource style is a check box; 0.
  DWORD SetCheck(int nCheck, BOOL bRepaint = TRUE);
  int GetCheck() const { return m_nCheck; }
  // Ignored for a null text.
  void SetTooltipText(LPCTSTR lpszText, BOOL bActivate = TRUE);

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Colour pairs: background and text for each state.
  enum {
    kBkHover = 0,  // hovered or pressed
    kFgHover,
    kBkNormal,
    kFgNormal,
    kBkFocus,
    kFgFocus,
    kColorCount
  };

protected:
  void PreSubclassWindow() override;

  virtual void DrawBackground(CDC* pDC, const CRect& rcItem);
  virtual void DrawBorder(CDC* pDC, const CRect& rcItem);
  // Moves the caption rectangle's left edge past the image when there is a
  // caption.
  virtual void DrawIconImage(CDC* pDC, BOOL bHasCaption, const CRect& rcItem, CRect& rcCaption, BOOL bPressed,
                             BOOL bDisabled);
  virtual void DrawBitmapImage(CDC* pDC, BOOL bHasCaption, const CRect& rcItem, CRect& rcCaption, BOOL bPressed,
                               BOOL bDisabled);
  virtual void DrawCaption(CDC* pDC, CRect rcCaption, const CString& strCaption);

  CRect ImageRect(BOOL bHasCaption, const CRect& rcItem, CRect& rcCaption, CSize size, BOOL bPressed) const;
  void LeaveHover();
  void ResetColors();
  void FreeImages();
  void CreateTooltip();

  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnCancelMode();
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg BOOL OnClicked();
  afx_msg UINT OnGetDlgCode();
  afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg void OnSysColorChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // State of the paint under way.
  BOOL m_bIsPressed = FALSE;
  BOOL m_bIsFocused = FALSE;
  BOOL m_bIsDisabled = FALSE;
  // The mouse is over the button; kept between messages.
  BOOL m_bMouseOnButton = FALSE;
  // The focus was taken from the button because it was being disabled.
  BOOL m_bFocusLostToDisable = FALSE;

  BOOL m_bIsFlat = TRUE;
  BOOL m_bDrawBorder = TRUE;
  BOOL m_bIsDefault = FALSE;
  BOOL m_bIsCheckBox = FALSE;
  int m_nCheck = 0;
  CPoint m_ptImageOrg{3, 3};
  CPoint m_ptPressedOffset{1, 1};

  HICON m_hIcon = nullptr;
  CSize m_sizeIcon;
  HICON m_hIcon2 = nullptr;
  CSize m_sizeIcon2;
  // A bitmap face with its mask, drawn instead of an icon.
  HBITMAP m_hBitmap = nullptr;
  HBITMAP m_hBitmapMask = nullptr;
  CSize m_sizeBitmap;

  COLORREF m_crColors[kColorCount];
  HWND m_hTooltip = nullptr;
};
