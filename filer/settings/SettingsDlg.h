// The modeless settings dialog: a tree of page names on the left, one page at a
// time on the right under a caption strip. Pages are dialog classes known by
// their run-time class records; each page's window is made when it is first
// shown, so a page never visited keeps the values its owner preset. OK and
// Cancel do not end the dialog: they post WM_SETTINGS_CLOSED to the owner, which
// takes the pages' values back and destroys the dialog from its own loop.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>

#include "CaptionStatic.h"
#include "resource.h"

// One page of the settings dialog, owned by it.
struct SettingsPageInfo {
  BOOL m_bViewClass = FALSE;  // FALSE for a CDialog page, TRUE for any other window class
  UINT m_nDialogId = 0;       // the page's template
  CWnd* m_pWnd = NULL;        // the page object, made from its run-time class
  CWnd* m_pParent = NULL;     // page under whose tree item this one stands, or NULL
  CString m_strCaption;       // the tree item's text and the caption strip's
  CString m_strParentCaption; // a parent page looked up by its caption
};

class CSettingsDlg : public CDialog {
public:
  enum { IDD = IDD_SETTINGS };

  explicit CSettingsDlg(CWnd* pOwner);
  ~CSettingsDlg() override;

  // The new page object; NULL once the dialog's window exists.
  CWnd* AddPage(CRuntimeClass* pClass, LPCTSTR lpszCaption, UINT nDialogId, CWnd* pParent = NULL);
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
  void SetLogoText(LPCTSTR lpszText) { m_strLogoText = lpszText; }
  using CDialog::Create;
  // The modeless window, owned by the owner given at construction.
  BOOL Create();
  // A page that is not a dialog: a visible child with a thin border.
  virtual BOOL CreateWnd(CWnd* pWnd, void* pContext = NULL);

  // The page's window made when needed, then shown or hidden; SW_SHOW also
  // gives it the focus, selects its tree item and puts its caption above it.
  void ShowPage(SettingsPageInfo* pInfo, int nShow);
  // The record of a page object; NULL for none.
  SettingsPageInfo* FindPageInfo(CWnd* pPage) const;
  // The page whose window is shown now; NULL before the window exists.
  SettingsPageInfo* ShownPage() const;
  int GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }
  SettingsPageInfo* GetPageInfo(int nIndex) const { return m_pages[nIndex]; }

  CArray<SettingsPageInfo*, SettingsPageInfo*> m_pages;
  CRect m_rcPage;
  CString m_strTitle;
  CString m_strLogoText;
  CMapPtrToPtr m_itemMap;  // page object -> its tree item
  CWnd* m_pOwner;
  CStatic m_frame;         // 1004, hidden: marks the page area
  CTreeCtrl m_tree;        // 1010
  CCaptionStatic m_caption;  // 1009

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnTreeGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);

  void InitTreeCtrl();
  void ExpandAll();
  void ExpandBranch(HTREEITEM hItem);
  HTREEITEM FindItem(const CString& strText) const;
  HTREEITEM GetNextItemAny(HTREEITEM hItem) const;
  BOOL CreatePage(SettingsPageInfo* pInfo);
  void UpdateAllPages();
  void DestroyPages();
  // TRUE when every page with a window lets OK go on; else that page is shown.
  BOOL CheckPages();
  static BOOL PageAllowsOK(CWnd* pPage);

  DECLARE_MESSAGE_MAP()
};
