// The pages of the sheet "ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰの整理": which tool commands the popup menus
// of the file list, the folder list and the two-pane filer offer, and in which
// order. Each page edits one tool order of the settings record in place and
// writes its section on the sheet's OK, only when the page was shown.
#pragma once

#include <afxdlgs.h>

#include "DialogTips.h"
#include "resource.h"

class CAppSettings;
struct ToolOrder;

// What tells the three pages apart.
struct ToolPageKind {
  const UINT* pTexts;  // the text of each command number, from 0
  int nTextCount;
  ToolOrder* CAppSettings::*pOrder;  // the settings record's order and its count
  int CAppSettings::*pCount;
};

class CConfigToolPage : public CPropertyPage {
  DECLARE_DYNAMIC(CConfigToolPage)
public:
  enum { MODE_UNREGISTERED = 1, MODE_REGISTERED = 2 };

  CDialogTips m_tooltip;
  CListBox m_lstRegistered;    // IDC_TOOL_REGISTERED, in menu order
  CListBox m_lstUnregistered;  // IDC_TOOL_UNREGISTERED

protected:
  CConfigToolPage(UINT nIDTemplate, const ToolPageKind& kind);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  afx_msg void OnRegister();
  afx_msg void OnUnregister();
  afx_msg void OnUnregisteredSelChange();
  afx_msg void OnRegisteredSelChange();

  DECLARE_MESSAGE_MAP()

private:
  CListBox* SelectedList();
  void MoveSelected(CListBox& from, CListBox& to);
  void MoveBlock(int nStep);

  const ToolPageKind& m_kind;
};

class CConfigToolFile : public CConfigToolPage {
  DECLARE_DYNCREATE(CConfigToolFile)
public:
  enum { IDD = IDD_CONFIG_TOOL_FILE };
  CConfigToolFile();
};

class CConfigToolFolder : public CConfigToolPage {
  DECLARE_DYNCREATE(CConfigToolFolder)
public:
  enum { IDD = IDD_CONFIG_TOOL_FOLDER };
  CConfigToolFolder();
};

class CConfigToolItem : public CConfigToolPage {
  DECLARE_DYNCREATE(CConfigToolItem)
public:
  enum { IDD = IDD_CONFIG_TOOL_ITEM };
  CConfigToolItem();
};
