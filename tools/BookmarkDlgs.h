// The name dialog that adds a bookmark or a launcher entry (198) and the
// dialog that organises the bookmarks (197).
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "ListEditDlg.h"
#include "resource.h"

class CAppSettings;

class CBookmarkAddDlg : public CDialog {
public:
  enum { IDD = IDD_BOOKMARK_ADD };
  enum { kBookmark = 1, kLauncher = 2 };

  explicit CBookmarkAddDlg(CWnd* pParent = NULL);

  short m_nMode = kBookmark;
  CString m_strName;  // preset before DoModal, the name given after OK

protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  afx_msg void OnNameChange();
  DECLARE_MESSAGE_MAP()

private:
  CDialogTips m_tips;
};

class CBookmarkEditDlg : public CListEditDlg {
public:
  enum { IDD = IDD_BOOKMARK_EDIT };

  // pFolderIcons: image 0 is the closed folder every row shows.
  CBookmarkEditDlg(CAppSettings* pSettings, CImageList* pFolderIcons, CWnd* pParent = NULL);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CAppSettings* m_pSettings;
};
