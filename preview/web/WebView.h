// The web view of the preview pane: the page a local file or an Internet
// shortcut's address holds, laid out by litehtml and drawn with the GDI.
// Local pages show their own pictures and style sheets; a web address is
// fetched on a worker thread with those its server has for it; nothing a page
// names is run, and links open in the desktop's browser.
// The window's text is the page's title, or the line shown in place of a page.
#pragma once

#include <afxwin.h>

#include <memory>

namespace web {
class CPageResources;
}

class CWebView : public CWnd {
public:
  CWebView();
  ~CWebView() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // What the browser control's navigate does here: a Windows path shows that
  // local page (a page saved whole as a MIME message with what it was saved
  // with, an XML document as its indented text), as does a file: address of a
  // local page; an http or https address is fetched and shown when it comes;
  // anything else shows a line saying why it is not shown, and an empty
  // address an empty page.
  void Navigate(LPCTSTR lpszUrl);

  // The page's title ("" when it has none or no page is shown).
  CString GetTitle() const;
  // The one line shown in place of a page (a fetch under way, or why no page).
  CString GetStatusText() const;
  // Whether a fetch is under way.
  BOOL IsBusy() const;
  // The page's height in pixels at the view's width, and how far it is scrolled.
  int GetPageHeight() const;
  int GetScrollTop() const;

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPageFetched(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  struct Impl;
  // A page longer than a preview lays out shows its beginning, and says so
  // where it was cut.
  void ShowPage(std::string utf8, web::CPageResources resources, const std::string& pageFolder,
                const std::string& pageUrl);
  // The document of the page's text, within the preview's bounds.
  void BuildPage(const std::string& page);
  // A page from this machine: a web page, a page saved whole, or an XML document.
  void ShowLocalPage(const std::string& path);
  void ShowStatus(const CString& strText);
  void Layout();
  void ScrollTo(int y);
  void OpenLink(const std::string& href);

  std::unique_ptr<Impl> m_p;
};
