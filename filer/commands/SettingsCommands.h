// The 設定 menu's commands: the settings dialog, built with its pages on the
// command, each page preset from the settings record, and on OK every page
// taken back and written in a fixed order before the dialog goes; and the
// extended settings sheet.
#pragma once

#include "commands/CommandGroup.h"

class CSettingsDlg;
class CDragAndDropDlg;
class CBaseFilterDlg;
class CSortDlg;
class CUnCompressOptDlg;
class CNonCompressDlg;
class CDefOutputDlg;
class CEtcSettingDlg;
class CTempFolderDlg;

class CSettingsCommands : public CCommandGroup {
public:
  explicit CSettingsCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_menus(parts.menus), m_workFolder(parts.workFolder),
        m_pSettings(parts.settings) {}
  ~CSettingsCommands() override;

  afx_msg void OnBasicSettings();
  afx_msg void OnExtendedSettings();
  // The settings dialog's end (wParam 1 OK, 2 cancel), which it posts to the
  // main window; -1 when no dialog is open.
  LRESULT OnSettingsClosed(WPARAM wParam);
  // The open dialog shut or opened with the main window: while a job runs its
  // worker reads the settings record and the work folder, which the dialog's
  // OK would rewrite.
  void EnableSettingsDialog(BOOL bEnable);
  // The open dialog gone without its OK, when the main window closes.
  void CloseSettingsDialog();

  // Open while the pointer is set; the page pointers are valid only while it is.
  CSettingsDlg* m_pSettingsDlg = NULL;
  CDragAndDropDlg* m_pDragAndDropPage = NULL;
  CBaseFilterDlg* m_pFilterPage = NULL;
  CSortDlg* m_pSortPage = NULL;
  CUnCompressOptDlg* m_pUnCompressOptPage = NULL;
  CNonCompressDlg* m_pNonCompressPage = NULL;
  CDefOutputDlg* m_pDefOutputPage = NULL;
  CEtcSettingDlg* m_pEtcSettingPage = NULL;
  CTempFolderDlg* m_pTempFolderPage = NULL;

  DECLARE_MESSAGE_MAP()

private:
  // Every page's values into the settings record and the INI file, in the
  // dialog's order.
  void SaveSettingsPages();
  void ForgetPages();

  ICommandMenus& m_menus;
  IWorkFolder& m_workFolder;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
