// CPropertySheet and CPropertyPage over the layer's property sheets.
//
// A page is a CDialog made from its template the first time its tab is
// shown; the sheet's notifications reach it as virtual calls:
//   PSN_SETACTIVE   -> OnSetActive (the data is shown again from the
//                      members on every visit but the first)
//   PSN_KILLACTIVE  -> OnKillActive (default: UpdateData(TRUE); FALSE keeps
//                      the page, and stops OK and Apply)
//   PSN_APPLY       -> OnApply (default: OnOK, TRUE) for every page made
//   PSN_RESET       -> OnReset (default: OnCancel)
//   PSN_QUERYCANCEL -> OnQueryCancel (FALSE keeps the sheet open)
// DoModal gives IDOK or IDCANCEL for the button that ended the sheet; a
// page that was never shown is never told anything and keeps its members.
#pragma once

#include <vector>

#include "mfc/dialog.h"
#include "win/ctl_propsheet.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
public:
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

  // The page's description; the sheet copies it when it starts.
  PROPSHEETPAGE m_psp{};

  // Enables (or, when no page has changes left, disables) the sheet's Apply.
  void SetModified(BOOL bChanged = TRUE);

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  // Called for OK and Apply (from OnApply) and for Cancel (from OnReset);
  // neither ends anything: the sheet does.
  void OnOK() override;
  void OnCancel() override;

  // Keys go on to the sheet (Tab, Enter, Escape, Ctrl+Tab) rather than to
  // the page's own dialog handling.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The sheet the page is shown in, while it is.
  CPropertySheet* GetParentSheet() const;

protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CString m_strCaption;
  BOOL m_bFirstSetActive = TRUE;

private:
  friend class CPropertySheet;
  void CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption);
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  // The sheet's description; DoModal fills in the pages, caption and owner.
  PROPSHEETHEADER m_psh{};

  // Pages are added before DoModal and stay the caller's.
  void AddPage(CPropertyPage* pPage);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage) const;
  // While the sheet is up: the page shown; before: the one it starts with.
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // FALSE when the page shown refuses to be left.
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCTSTR lpszText);
  CWnd* GetTabControl() const;

  // IDOK or IDCANCEL; -1 when the sheet could not be made.
  virtual INT_PTR DoModal();

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL ContinueModal() override;

  CWnd* m_pParentWnd = nullptr;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  std::vector<CPropertyPage*> m_pages;
  CString m_strCaption;

private:
  BOOL m_bAnnounce = FALSE;  // the modal sheet still has to meet the dialog script
};
