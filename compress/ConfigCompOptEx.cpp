/*
 * Runs the archiver page for RAR, GCA and 7z: the sheet calls LoadSettings before showing it and
 * StoreSettings after OK. Combo boxes hold 1-based members, filled by FillCombo and written back
 * by the selection handlers, since DDX exchanges only the checkboxes and edits. Build7zCommand
 * assembles the 7z command from the chosen template of the current format plus switches from the
 * 7z checkboxes, and Rebuild7zCommand reruns it whenever the format, the template or a checkbox
 * changes. Templates are the built-in lists followed by those kept in the settings, and the RAR
 * detail dialog and the add-command dialogs save to the settings at once.
 */
#include "ConfigCompOptEx.h"

#include "CommandTemplateDlg.h"
#include "RarOptionDlg.h"

#include <commctrl.h>

#include <iterator>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "resource.h"
#include "UiText.h"

namespace {

// A built-in template: its command and the string id of its name.
struct BuiltInTemplate {
  const char* pszCommand;
  UINT nName;
};

// The order gives the 7z method numbers: 1 is "a -mx", and with nine built-ins the templates from
// the settings are numbered from 10.
const BuiltInTemplate k7zTemplates[] = {
    {"a -mx", IDS_COMPOPT_7Z_LZMA_MAX},
    {"a", IDS_COMPOPT_7Z_LZMA_NORMAL},
    // "-m0" alone names no method to the 7-Zip of today, which refuses it; the
    // fastest level is what the name promises.
    {"a -mx1", IDS_COMPOPT_7Z_LZMA_FASTEST},
    {"a -m0=PPMd", IDS_COMPOPT_7Z_PPMD_NORMAL},
    {"a -m0=BCJ -m1=LZMA:d=21", IDS_COMPOPT_7Z_BCJ_NORMAL},
    {"a -m0=BCJ2 -m1=LZMA:d23 -m2=LZMA:d19 -m3=LZMA:d19 -mb0:1 -mb0s1:2 -mb0s2:3", IDS_COMPOPT_7Z_BCJ2_NORMAL},
    {"a -m0=BZip2", IDS_COMPOPT_7Z_BZIP2_NORMAL},
    {"a -m0=Deflate", IDS_COMPOPT_7Z_DEFLATE_NORMAL},
    {"a -m0=Copy", IDS_COMPOPT_7Z_COPY},
};
// There are three built-ins, so ZIP templates from the settings start at 4.
const BuiltInTemplate kZipTemplates[] = {
    {"a -tzip -mx", IDS_COMPOPT_7Z_DEFLATE_MAX},
    {"a -tzip", IDS_COMPOPT_7Z_DEFLATE_NORMAL},
    {"a -tzip -mm=Copy", IDS_COMPOPT_7Z_COPY},
};

// Each of these lists is indexed by its 1-based member through FillCombo: m_nRarLevel 1 to 6 here,
// and m_nRarMultiUnit 1 to 3 and m_nGcaMode 1 to 3 below.
const UINT kRarLevels[] = {IDS_COMPOPT_STORED,     IDS_COMPOPT_RAR_FASTEST,  IDS_COMPOPT_FAST,
                           IDS_COMPOPT_RAR_NORMAL, IDS_COMPOPT_HIGH_RATIO, IDS_COMPOPT_RAR_BEST};
const char* const kRarUnits[] = {"Byte", "KB", "MB"};
const UINT kGcaModes[] = {IDS_COMPOPT_STORED, IDS_COMPOPT_GCA_PER_FILE, IDS_COMPOPT_GCA_SOLID};
// m_n7zMode 1 is 7z and 2 is ZIP; the rest of the page treats any value other than 1 as ZIP.
const char* const k7zFormats[] = {".7z", ".zip"};

// The options only the 7z format has.
const int k7zOnlyOptions[] = {IDC_7Z_SOLID, IDC_7Z_PASSWORD, IDC_7Z_HEADER_COMPRESS, IDC_7Z_HEADER_ENCRYPT,
                              IDC_7Z_HEADER_FULL, IDC_7Z_THREAD};

// These overloads let FillCombo take either literal texts or string ids.
CString ItemText(const char* pszText) { return pszText; }
CString ItemText(UINT nText) { return UiText(nText); }

// With nValue 3, kRarUnits selects index 2, "MB".
template <typename Item, size_t N>
void FillCombo(CWnd* pPage, int nID, const Item (&items)[N], int nValue) {
  pPage->SendDlgItemMessage(nID, CB_RESETCONTENT);
  for (const Item& item : items) {
    const CString strItem = ItemText(item);
    pPage->SendDlgItemMessage(nID, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(strItem)));
  }
  // A value from the INI file outside the list selects nothing.
  pPage->SendDlgItemMessage(nID, CB_SETCURSEL, nValue >= 1 && nValue <= static_cast<int>(N) ? nValue - 1 : -1);
}

template <size_t N>
void AddBuiltIn(const BuiltInTemplate (&builtIn)[N], std::vector<CommandTemplate>& templates) {
  for (const BuiltInTemplate& t : builtIn) templates.push_back({t.pszCommand, UiText(t.nName)});
}

// CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, so the result is then 0, the same
// out-of-range value for which FillCombo selects nothing.
short SelectionOf(CWnd* pPage, int nID) {
  return static_cast<short>(pPage->SendDlgItemMessage(nID, CB_GETCURSEL) + 1);
}

}  // namespace

IMPLEMENT_DYNCREATE(CConfigCompOptEx, CPropertyPage)

BEGIN_MESSAGE_MAP(CConfigCompOptEx, CPropertyPage)
  ON_CBN_SELCHANGE(IDC_7Z_FORMAT, OnFormatChange)
  ON_CBN_SELCHANGE(IDC_7Z_TEMPLATE, OnTemplateChange)
  ON_CBN_SELCHANGE(IDC_RAR_LEVEL, OnRarLevelChange)
  ON_CBN_SELCHANGE(IDC_RAR_UNIT, OnRarUnitChange)
  ON_CBN_SELCHANGE(IDC_GCA_MODE, OnGcaModeChange)
  ON_BN_CLICKED(IDC_7Z_SOLID, On7zOption)
  ON_BN_CLICKED(IDC_7Z_HEADER_COMPRESS, On7zOption)
  ON_BN_CLICKED(IDC_7Z_HEADER_ENCRYPT, On7zOption)
  ON_BN_CLICKED(IDC_7Z_HEADER_FULL, On7zOption)
  ON_BN_CLICKED(IDC_7Z_THREAD, On7zOption)
  ON_BN_CLICKED(IDC_RAR_MULTI, OnRarMulti)
  ON_BN_CLICKED(IDC_RAR_DETAIL, OnRarDetail)
  ON_BN_CLICKED(IDC_ADD_COMMAND, OnAddCommand)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CConfigCompOptEx::CConfigCompOptEx()
    : CPropertyPage(IDD), m_nRarLevel(0), m_bRarRecovery(FALSE), m_bRarSolid(FALSE), m_bRarPassword(FALSE),
      m_bRarLock(FALSE), m_bRarMulti(FALSE), m_nRarMultiSize(0), m_nRarMultiUnit(0), m_bRarFileNameCrypt(FALSE),
      m_nGcaMode(0), m_bGcaOptimize(FALSE), m_bGcaHeader(FALSE), m_bGcaPassword(FALSE), m_n7zMode(0),
      m_n7zMethod7z(0), m_n7zMethodZip(0), m_b7zSolid(FALSE), m_b7zPassword(FALSE), m_b7zHeaderEncrypt(FALSE),
      m_b7zHeaderCompress(FALSE), m_b7zHeaderFullCompress(FALSE), m_b7zThread(FALSE) {}

// Copies the stored values before the page window exists; the controls get them in OnInitDialog.
void CConfigCompOptEx::LoadSettings(const CAppSettings& s) {
  m_nRarLevel = s.m_nRarLevel;
  m_bRarRecovery = s.m_bRarRecovery;
  m_bRarSolid = s.m_bRarSolid;
  m_bRarPassword = s.m_bRarPassword;
  m_bRarLock = s.m_bRarLock;
  m_bRarMulti = s.m_bRarMulti;
  m_nRarMultiSize = s.m_nRarMultiSize;
  m_nRarMultiUnit = s.m_nRarMultiUnit;
  m_bRarFileNameCrypt = s.m_bRarFileNameCrypt;
  m_nGcaMode = s.m_nGcaMode;
  m_bGcaOptimize = s.m_bGcaOptimize;
  m_bGcaHeader = s.m_bGcaHeader;
  m_bGcaPassword = s.m_bGcaPassword;
  m_str7zCommand = s.m_str7zCommand;
  m_n7zMode = s.m_n7zMode;
  m_n7zMethod7z = s.m_n7zMethod7z;
  m_n7zMethodZip = s.m_n7zMethodZip;
  m_b7zSolid = s.m_b7zSolid;
  m_b7zPassword = s.m_b7zPassword;
  m_b7zHeaderEncrypt = s.m_b7zHeaderEncrypt;
  m_b7zHeaderCompress = s.m_b7zHeaderCompress;
  m_b7zHeaderFullCompress = s.m_b7zHeaderFullCompress;
  m_b7zThread = s.m_b7zThread;
}

// The combo members come from the selection handlers and the rest from DDX on leaving;
// m_str7zCommand is whatever the command edit held at that moment.
void CConfigCompOptEx::StoreSettings(CAppSettings& s) const {
  s.m_nRarLevel = m_nRarLevel;
  s.m_bRarRecovery = m_bRarRecovery;
  s.m_bRarSolid = m_bRarSolid;
  s.m_bRarPassword = m_bRarPassword;
  s.m_bRarLock = m_bRarLock;
  s.m_bRarMulti = m_bRarMulti;
  s.m_nRarMultiSize = m_nRarMultiSize;
  s.m_nRarMultiUnit = m_nRarMultiUnit;
  s.m_bRarFileNameCrypt = m_bRarFileNameCrypt;
  s.m_nGcaMode = m_nGcaMode;
  s.m_bGcaOptimize = m_bGcaOptimize;
  s.m_bGcaHeader = m_bGcaHeader;
  s.m_bGcaPassword = m_bGcaPassword;
  s.m_str7zCommand = m_str7zCommand;
  s.m_n7zMode = m_n7zMode;
  s.m_n7zMethod7z = m_n7zMethod7z;
  s.m_n7zMethodZip = m_n7zMethodZip;
  s.m_b7zSolid = m_b7zSolid;
  s.m_b7zPassword = m_b7zPassword;
  s.m_b7zHeaderEncrypt = m_b7zHeaderEncrypt;
  s.m_b7zHeaderCompress = m_b7zHeaderCompress;
  s.m_b7zHeaderFullCompress = m_b7zHeaderFullCompress;
  s.m_b7zThread = m_b7zThread;
}

// Mode 1 lists the 7z templates and any other mode the ZIP ones; a NULL list in the settings adds
// nothing after the built-ins.
std::vector<CommandTemplate> CConfigCompOptEx::CommandTemplatesOf(int n7zMode, const CAppSettings& s) {
  std::vector<CommandTemplate> templates;
  if (n7zMode == 1) {
    AddBuiltIn(k7zTemplates, templates);
    if (s.m_p7zCommands) templates.insert(templates.end(), s.m_p7zCommands, s.m_p7zCommands + s.m_n7zCommandCount);
  } else {
    AddBuiltIn(kZipTemplates, templates);
    if (s.m_pZipCommands)
      templates.insert(templates.end(), s.m_pZipCommands, s.m_pZipCommands + s.m_nZipCommandCount);
  }
  return templates;
}

CString CConfigCompOptEx::Build7zCommand() const {
  const std::vector<CommandTemplate>& templates = m_n7zMode == 1 ? m_templates7z : m_templatesZip;
  // Method numbers are 1-based, so 0 or a number past the list gives an empty base command.
  const int nIndex = (m_n7zMode == 1 ? m_n7zMethod7z : m_n7zMethodZip) - 1;
  CString strCommand =
      nIndex >= 0 && nIndex < static_cast<int>(templates.size()) ? templates[nIndex].strCommand : CString();
  // Only the 7z format takes the switches below; a ZIP command is the template alone.
  if (m_n7zMode != 1) return strCommand;
  // With template 2 ("a"), solid off, header compression on and threads on, the result is "a
  // -ms=off -mmt".
  if (!m_b7zSolid) strCommand += " -ms=off";
  if (!m_b7zHeaderCompress) strCommand += " -mhc=off";
  if (m_b7zHeaderFullCompress) strCommand += " -mhcf";
  if (m_b7zHeaderEncrypt) strCommand += " -mhe";
  if (m_b7zThread) strCommand += " -mmt";
  return strCommand;
}

// Combo boxes are not exchanged here, because their handlers keep their members. The RAR size is
// checked against 1 to 1024 on leaving even while multi-volume is off.
void CConfigCompOptEx::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_RAR_RECOVERY, m_bRarRecovery);
  DDX_Check(pDX, IDC_RAR_SOLID, m_bRarSolid);
  DDX_Check(pDX, IDC_RAR_PASSWORD, m_bRarPassword);
  DDX_Check(pDX, IDC_RAR_LOCK, m_bRarLock);
  DDX_Check(pDX, IDC_RAR_MULTI, m_bRarMulti);
  DDX_Text(pDX, IDC_RAR_SIZE, m_nRarMultiSize);
  DDV_MinMaxInt(pDX, m_nRarMultiSize, 1, 1024);
  DDX_Check(pDX, IDC_RAR_NAME_CRYPT, m_bRarFileNameCrypt);
  DDX_Check(pDX, IDC_GCA_OPTIMIZE, m_bGcaOptimize);
  DDX_Check(pDX, IDC_GCA_HEADER, m_bGcaHeader);
  DDX_Check(pDX, IDC_GCA_ENCRYPT, m_bGcaPassword);
  DDX_Text(pDX, IDC_7Z_COMMAND, m_str7zCommand);
  DDX_Check(pDX, IDC_7Z_SOLID, m_b7zSolid);
  DDX_Check(pDX, IDC_7Z_PASSWORD, m_b7zPassword);
  DDX_Check(pDX, IDC_7Z_HEADER_ENCRYPT, m_b7zHeaderEncrypt);
  DDX_Check(pDX, IDC_7Z_HEADER_COMPRESS, m_b7zHeaderCompress);
  DDX_Check(pDX, IDC_7Z_HEADER_FULL, m_b7zHeaderFullCompress);
  DDX_Check(pDX, IDC_7Z_THREAD, m_b7zThread);
}

// The base call's DDX first sets the checkboxes from the members, so the command built here
// reflects the stored options. Templates must be loaded before FillTemplates, which may reset the
// stored index that Rebuild7zCommand then uses.
BOOL CConfigCompOptEx::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  LoadCommandTemplates();
  FillCombo(this, IDC_RAR_LEVEL, kRarLevels, m_nRarLevel);
  FillCombo(this, IDC_GCA_MODE, kGcaModes, m_nGcaMode);
  FillCombo(this, IDC_RAR_UNIT, kRarUnits, m_nRarMultiUnit);
  FillCombo(this, IDC_7Z_FORMAT, k7zFormats, m_n7zMode);
  // The spin range matches the DDV range of the size edit.
  SendDlgItemMessage(IDC_SPIN_RAR_SIZE, UDM_SETRANGE32, 1, 1024);
  FillTemplates();
  Rebuild7zCommand();
  Enable7zOptions();
  EnableRarMulti();

  m_tips.Create(this, FALSE);
  for (int nID : {IDC_RAR_LEVEL, IDC_GCA_MODE, IDC_7Z_TEMPLATE}) m_tips.Add(nID, UiText(IDS_COMPOPT_TIP_METHOD));
  m_tips.Add(IDC_RAR_RECOVERY, UiText(IDS_COMPOPT_TIP_RAR_RECOVERY));
  m_tips.Add(IDC_RAR_DETAIL, UiText(IDS_COMPOPT_TIP_RAR_DETAIL));
  for (int nID : {IDC_RAR_SOLID, IDC_7Z_SOLID}) m_tips.Add(nID, UiText(IDS_COMPOPT_TIP_SOLID));
  for (int nID : {IDC_RAR_PASSWORD, IDC_GCA_ENCRYPT, IDC_7Z_PASSWORD}) m_tips.Add(nID, UiText(IDS_COMPOPT_TIP_ENCRYPT));
  m_tips.Add(IDC_RAR_LOCK, UiText(IDS_COMPOPT_TIP_RAR_LOCK));
  m_tips.Add(IDC_RAR_MULTI, UiText(IDS_COMPOPT_TIP_RAR_MULTI));
  m_tips.Add(IDC_RAR_SIZE, UiText(IDS_COMPOPT_TIP_RAR_SIZE));
  for (int nID : {IDC_RAR_NAME_CRYPT, IDC_7Z_HEADER_ENCRYPT}) m_tips.Add(nID, UiText(IDS_COMPOPT_TIP_HEADER_ENCRYPT));
  m_tips.Add(IDC_GCA_OPTIMIZE, UiText(IDS_COMPOPT_TIP_GCA_OPTIMIZE));
  for (int nID : {IDC_GCA_HEADER, IDC_7Z_HEADER_COMPRESS}) m_tips.Add(nID, UiText(IDS_COMPOPT_TIP_HEADER_COMPRESS));
  m_tips.Add(IDC_7Z_FORMAT, UiText(IDS_COMPOPT_TIP_7Z_FORMAT));
  m_tips.Add(IDC_ADD_COMMAND, UiText(IDS_COMPOPT_TIP_ADD_COMMAND));
  m_tips.Add(IDC_7Z_HEADER_FULL, UiText(IDS_COMPOPT_TIP_7Z_HEADER_FULL));
  m_tips.Add(IDC_7Z_THREAD, UiText(IDS_COMPOPT_TIP_7Z_THREAD));
  // The command tooltip shows the full command text, and Rebuild7zCommand keeps it current.
  m_tips.Add(IDC_7Z_COMMAND, m_str7zCommand);
  return TRUE;
}

BOOL CConfigCompOptEx::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

// Read from the settings each time, so templates added through the add dialogs appear after a
// reload.
void CConfigCompOptEx::LoadCommandTemplates() {
  const CAppSettings& s = theApp.m_settings;
  m_templates7z = CommandTemplatesOf(1, s);
  m_templatesZip = CommandTemplatesOf(2, s);
}

// The current format's templates in IDC_7Z_TEMPLATE, its stored one selected; a stored
// index past the list takes the first, which is then what is stored.
void CConfigCompOptEx::FillTemplates() {
  const std::vector<CommandTemplate>& templates = m_n7zMode == 1 ? m_templates7z : m_templatesZip;
  SendDlgItemMessage(IDC_7Z_TEMPLATE, CB_RESETCONTENT);
  for (const CommandTemplate& t : templates)
    SendDlgItemMessage(IDC_7Z_TEMPLATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(t.strName)));
  short& nStored = StoredTemplate();
  // A value below 1, such as 0, also becomes 1.
  if (nStored < 1 || nStored > static_cast<int>(templates.size())) nStored = 1;
  SendDlgItemMessage(IDC_7Z_TEMPLATE, CB_SETCURSEL, nStored - 1);
  SetDlgItemText(IDC_7Z_GROUP, UiText(m_n7zMode == 1 ? IDS_COMPOPT_7Z_GROUP : IDS_COMPOPT_ZIP7Z_GROUP));
}

void CConfigCompOptEx::Rebuild7zCommand() {
  // Before the window exists the members stand for the checkboxes; after that the checkboxes are
  // read, so a click shows in the command before any DDX runs.
  if (GetSafeHwnd()) {
    m_b7zSolid = IsDlgButtonChecked(IDC_7Z_SOLID) == BST_CHECKED;
    m_b7zHeaderCompress = IsDlgButtonChecked(IDC_7Z_HEADER_COMPRESS) == BST_CHECKED;
    m_b7zHeaderFullCompress = IsDlgButtonChecked(IDC_7Z_HEADER_FULL) == BST_CHECKED;
    m_b7zHeaderEncrypt = IsDlgButtonChecked(IDC_7Z_HEADER_ENCRYPT) == BST_CHECKED;
    m_b7zThread = IsDlgButtonChecked(IDC_7Z_THREAD) == BST_CHECKED;
  }
  m_str7zCommand = Build7zCommand();
  if (!GetSafeHwnd()) return;
  SetDlgItemText(IDC_7Z_COMMAND, m_str7zCommand);
  m_tips.Update(IDC_7Z_COMMAND, m_str7zCommand);
}

void CConfigCompOptEx::Enable7zOptions() {
  // In ZIP mode the 7z-only checkboxes are disabled but keep their state, and Build7zCommand
  // ignores them there.
  for (int nID : k7zOnlyOptions) GetDlgItem(nID)->EnableWindow(m_n7zMode == 1);
}

void CConfigCompOptEx::EnableRarMulti() {
  // Reads the checkbox rather than m_bRarMulti, which DDX fills only on leaving, so the controls
  // follow a click at once.
  const BOOL bMulti = IsDlgButtonChecked(IDC_RAR_MULTI) == BST_CHECKED;
  for (int nID : {IDC_RAR_UNIT, IDC_RAR_SIZE, IDC_SPIN_RAR_SIZE}) GetDlgItem(nID)->EnableWindow(bMulti);
}

// The detail dialog's values are settings of their own: OK stores them at once,
// whatever becomes of the sheet.
void CConfigCompOptEx::OnRarDetail() {
  CAppSettings& s = theApp.m_settings;
  CRarOptionDlg dlg(this);
  dlg.m_nRecMode = s.m_nRarRecMode;
  dlg.m_nDicMode = s.m_nRarDicMode;
  dlg.m_nRecPer = s.m_nRarRecPer;
  if (dlg.DoModal() != IDOK) return;
  // The dialog's values are narrowed to the shorts the settings keep.
  s.m_nRarRecMode = static_cast<short>(dlg.m_nRecMode);
  s.m_nRarDicMode = static_cast<short>(dlg.m_nDicMode);
  s.m_nRarRecPer = static_cast<short>(dlg.m_nRecPer);
  s.Save(SettingSection::RarDetail);
}

void CConfigCompOptEx::OnAddCommand() {
  INT_PTR nResult;
  if (m_n7zMode == 1) {
    CAdd7zCommandDlg dlg(&theApp.m_settings, this);
    nResult = dlg.DoModal();
  } else {
    CAddZipCommandDlg dlg(&theApp.m_settings, this);
    nResult = dlg.DoModal();
  }
  // On OK the templates are read again from the settings, the list is refilled and the command
  // rebuilt, so whatever the dialog changed shows on the page. The stored method number is kept
  // unless it falls past the new list.
  if (nResult != IDOK) return;
  LoadCommandTemplates();
  FillTemplates();
  Rebuild7zCommand();
  Enable7zOptions();
}

void CConfigCompOptEx::OnFormatChange() {
  // SelectionOf gives 1 or 2 here, and the templates are refilled first so the command is built
  // from the new format's list.
  m_n7zMode = SelectionOf(this, IDC_7Z_FORMAT);
  FillTemplates();
  Rebuild7zCommand();
  Enable7zOptions();
}

void CConfigCompOptEx::OnTemplateChange() {
  StoredTemplate() = SelectionOf(this, IDC_7Z_TEMPLATE);
  Rebuild7zCommand();
}

// Every 7z checkbox shares this handler, so any change rebuilds the command from the current
// checkbox states.
void CConfigCompOptEx::On7zOption() { Rebuild7zCommand(); }

// The combo members are kept here because DDX does not exchange them.
void CConfigCompOptEx::OnRarLevelChange() { m_nRarLevel = SelectionOf(this, IDC_RAR_LEVEL); }

void CConfigCompOptEx::OnRarUnitChange() { m_nRarMultiUnit = SelectionOf(this, IDC_RAR_UNIT); }

void CConfigCompOptEx::OnGcaModeChange() { m_nGcaMode = SelectionOf(this, IDC_GCA_MODE); }

void CConfigCompOptEx::OnRarMulti() { EnableRarMulti(); }

// OnInitDialog builds the template lists again, so clearing them here loses nothing if the page is
// created anew.
void CConfigCompOptEx::OnDestroy() {
  m_templates7z.clear();
  m_templatesZip.clear();
  CPropertyPage::OnDestroy();
}
