// The boxes of the File menu's new-folder and new-file commands: a name
// proposed that is free in the folder, checked on OK and created there, and
// the new item opened afterwards when the box says so.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

class CNewItemDlg : public CDialog {
public:
  // What tells the two boxes apart.
  struct Texts {
    UINT nNameId;
    UINT nOpenId;
    UINT nStem;
    LPCTSTR lpszExt;
    UINT nOpenTip;
    UINT nCancelTip;
    UINT nOkTip;
    UINT nEmptyName;
    UINT nOpenFailed;
  };

  // The folder to create in, with its trailing '\'.
  void SetFolder(CString folder);
  // 0 when m_strName may be created; otherwise -1 after telling the user why
  // not (empty, not a plain name, already taken).
  virtual int Validate();

  // What the creation gives besides 0 and -1: the name was free when it was
  // checked and taken when the item was made. Nothing of the other item is
  // touched, and the box stays open for another name.
  enum { kNameTaken = 1 };

  // A plain name: neither empty, "." nor "..", and without a separator.
  static BOOL IsPlainName(const CString& strName);
  // The first of "<stem><ext>", "<stem> (2)<ext>", "<stem> (3)<ext>"... that
  // names nothing in the folder.
  static CString ProposeName(const CString& strFolder, LPCTSTR lpszStem, LPCTSTR lpszExt);

  CString m_strName;
  CString m_strFolder;
  BOOL m_bOpenAfter = FALSE;
  CDialogTips m_tooltip;

protected:
  CNewItemDlg(UINT nIDTemplate, const Texts& texts, CWnd* pParent);

  // 0 created, -1 failed (after telling the user), or kNameTaken.
  virtual int CreateItem() = 0;
  // ShellExecute's result for opening the made item.
  virtual HINSTANCE OpenItem(const CString& strPath) = 0;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;

  const Texts& m_texts;
};

class CNewFolderDlg : public CNewItemDlg {
public:
  enum { IDD = IDD_NEW_FOLDER };
  explicit CNewFolderDlg(CWnd* pParent = NULL);
  int CreateTheFolder();

protected:
  int CreateItem() override { return CreateTheFolder(); }
  HINSTANCE OpenItem(const CString& strPath) override;
};

class CNewFileDlg : public CNewItemDlg {
public:
  enum { IDD = IDD_NEW_FILE };
  explicit CNewFileDlg(CWnd* pParent = NULL);
  // An empty file, made only where nothing of that name exists: an existing
  // file is never opened, let alone emptied.
  int CreateTheFile();

protected:
  int CreateItem() override { return CreateTheFile(); }
  HINSTANCE OpenItem(const CString& strPath) override;
};
