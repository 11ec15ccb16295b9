/*
 * Adapts the extract dialog for selected entries. It adds the not-folder check and overrides the
 * caption, history list, settings fields and saved section. It also reads the checks before the
 * folder box rather than after it.
 */
#include "UnitUnCompressDlg.h"

#include "BrineFarrowApp.h"
#include "resource.h"
#include "UiText.h"

BEGIN_MESSAGE_MAP(CUnitUnCompressDlg, CUnCompressDlg)
END_MESSAGE_MAP()

CUnitUnCompressDlg::CUnitUnCompressDlg(CWnd* pParent) : CUnCompressDlg(IDD, pParent), m_bNotFolder(1) {}

void CUnitUnCompressDlg::DoDataExchange(CDataExchange* pDX) {
  CUnCompressDlg::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_NOT_FOLDER, m_bNotFolder);
}

BOOL CUnitUnCompressDlg::OnInitDialog() {
  // The base runs first: it creates m_tips and exchanges data, IDC_NOT_FOLDER included, before the
  // tip is added and the check is disabled.
  CUnCompressDlg::OnInitDialog();
  m_tips.Add(IDC_NOT_FOLDER, UiText(IDS_UNCOMP_TIP_NOT_FOLDER));
  // GCA and 7z archives are read whole by their archivers, which keep the folders.
  if (m_bKeepsFolders) GetDlgItem(IDC_NOT_FOLDER)->EnableWindow(FALSE);
  return TRUE;
}

CString CUnitUnCompressDlg::MakeCaption() const {
  CString strCaption;
  strCaption.Format(IDS_UNITUNCOMP_CAPTION, m_nCount);
  return strCaption;
}

HistoryList& CUnitUnCompressDlg::History() const { return theApp.m_settings.m_UnitUnCompPaths; }

void CUnitUnCompressDlg::AddToHistory(const CString& strFolder) { theApp.m_settings.AddUnitUnCompPath(strFolder); }

void CUnitUnCompressDlg::StoreChecks() {
  CAppSettings& s = theApp.m_settings;
  s.m_bUnitUnCompressSamePath = m_bSamePath;
  s.m_bUnitUnCompressAutoFolder = m_bAutoFolder;
  // Unlike the extract dialog, the not-folder check is stored too.
  s.m_bUnitUnCompressNotFolder = m_bNotFolder;
  s.m_bUnitUnCompressAfterOpen = m_bAfterOpen;
}

void CUnitUnCompressDlg::WriteChecks() {
  theApp.m_settings.Save(SettingSection::UnitUnCompress);
}
