// Closing, minimising and restoring other programs' windows: all of them at
// once, or those the user picks in a list. The operable windows are collected
// by one walk over the top-level windows, under the rules of WindowEnumProc.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>

#include "DialogTips.h"
#include "WindowIconListBox.h"
#include "resource.h"

// What the window commands do: 1 close all, 2 minimise all, 3 restore all,
// 4 close selected, 5 minimise selected, 6 restore selected.
extern short WindowOpMode;

class CWindowOpDlg : public CDialog {
public:
  enum { IDD = IDD_WINDOWOP };

  explicit CWindowOpDlg(CWnd* pParent = NULL);

  // The window whose own windows are never listed (the dialog's parent).
  HWND m_hMainWnd = NULL;
  // Where the icon comes from for a window that has none of its own.
  CImageList* m_pFallbackImages = NULL;
  int m_nFallbackImage = 82;

  // Modes 1 to 3: collects the windows beside hMainWnd and applies the mode's
  // action to each.
  static void ApplyToAll(HWND hMainWnd);

  // The collection, one at a time for the whole program: the windows, the
  // row texts ("%02d" and the title), their icons, the last window accepted
  // and the row counter.
  static void ResetList();
  static void FreeList();
  // EnumWindows's callback; lParam is the main window.
  static BOOL CALLBACK WindowEnumProc(HWND hWnd, LPARAM lParam);
  // Ends the walk: the rows as the list shows them.
  static void FinishRows();
  // The mode's action on one window: a close request, minimise or restore.
  static void Apply(HWND hWnd, short nMode);

  static CArray<HWND, HWND> s_windows;
  static CStringArray s_titles;
  static CStringList s_rows;
  static CImageList s_icons;
  static HWND s_hLastAccepted;
  static int s_nRowCounter;
  static int s_nIndexWidth;

  CWindowIconListBox m_list;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void BuildIconList();
  void ApplyToSelected();

  CDialogTips m_tips;
};
