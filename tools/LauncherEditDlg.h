// The dialog that organises the launcher (241): each row an entry's name,
// kind and path with the entry's own icon.
#pragma once

#include "ListEditDlg.h"
#include "resource.h"

class CAppSettings;

class CLauncherEditDlg : public CListEditDlg {
public:
  enum { IDD = IDD_LAUNCHER_EDIT };

  // pLauncherIcons: image i is entry i's icon.
  CLauncherEditDlg(CAppSettings* pSettings, CImageList* pLauncherIcons, CWnd* pParent = NULL);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CAppSettings* m_pSettings;
};
