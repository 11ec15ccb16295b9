// The filter page "ﾌｧｲﾙﾌｨﾙﾀ" of the settings dialog: the wildcard patterns behind
// the nine filter buttons of the file list, one category shown at a time. Each
// category is one string in which every pattern is followed by '/'. The settings
// dialog presets the members before the window exists and takes them back on OK.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

class CAppSettings;
class CImageList;

class CBaseFilterDlg : public CDialog {
  DECLARE_DYNCREATE(CBaseFilterDlg)
public:
  enum { IDD = IDD_BASE_FILTER };
  enum { CATEGORY_COUNT = 9 };

  CBaseFilterDlg();

  HICON m_hIcon[CATEGORY_COUNT];  // the category buttons' icons, in category order
  CDialogTips m_tooltip;
  short m_nFilterMode;  // the category shown, 1-9; any other value shows none
  CString m_strEncodeFilter;
  CString m_strImageFilter;
  CString m_strTextFilter;
  CString m_strUser1Filter;
  CString m_strMovieFilter;
  CString m_strMusicFilter;
  CString m_strExeFilter;
  CString m_strUser2Filter;
  CString m_strUser3Filter;
  CButton m_btnCategory[CATEGORY_COUNT];  // in category order
  CComboBox m_cmbPatterns;
  // The main window's 16 x 16 images, where the category icons come from; set
  // by whoever adds the page (without it the buttons show no icons).
  CImageList* m_pImageList;

  void LoadSettings(const CAppSettings& s);
  // Takes the values back into the record, writes "FilterMode" and rewrites the
  // filter list file.
  void SaveSettings(CAppSettings& s) const;

  // Fills the pattern list with the shown category's patterns in stored order.
  void ShowCategoryList();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnCategory(UINT nID);
  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  afx_msg void OnAddPattern();
  afx_msg void OnDeletePattern();
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

private:
  CString* ShownList();
  void RebuildShownList(int nSelect);
  void SwapWithNeighbour(int nStep);
};
