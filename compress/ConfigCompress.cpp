/*
 * The page keeps the paths of the three archiver programs and checks each one with
 * CheckArchiverPath on init, on every edit change and on OK. The result of each check is shown as
 * a set or not-set label, painted in colour by OnCtlColor. LoadSettings can fill the paths before
 * the window exists, and CheckAll then sets only the flags. OnOK searches PATH for a missing rar
 * or 7z program, writes any found path back into its edit and checks again before the base OK
 * runs. The link statics open download pages through the shell.
 */
#include "ConfigCompress.h"

#include <shellapi.h>
#include <sys/stat.h>

#include "AppSettings.h"
#include "ExternalArchiver.h"
#include "../res/resource.h"
#include "win/paths.h"
#include "UiText.h"

namespace {

// These are the string ids of the state labels. CheckAll picks one per program, and OnCtlColor
// paints it blue when set and red when not.
const UINT kSet = IDS_ARCPATH_SET;
const UINT kNotSet = IDS_ARCPATH_NOT_SET;

// OnInitDialog gives each of these statics the underlined link font. The message map sends clicks
// for the whole id range between the first and last link to OnOpenDownloadPage.
const int kLinks[] = {IDC_ARCPATH_RAR_LINK, IDC_ARCPATH_RAR_LINK2, IDC_ARCPATH_GCA_LINK, IDC_ARCPATH_7Z_LINK,
                      IDC_ARCPATH_7Z_LINK2};

// Where each program is to be had.
const char* LinkAddress(UINT nID) {
  // Any id other than the five links gives NULL, so a click on another control in the mapped range
  // opens nothing.
  switch (nID) {
    case IDC_ARCPATH_RAR_LINK: return "https://www.winrarjapan.com/download";
    case IDC_ARCPATH_RAR_LINK2: return "https://www.rarlab.com/download.htm";
    case IDC_ARCPATH_GCA_LINK: return "https://www.vector.co.jp/";
    case IDC_ARCPATH_7Z_LINK: return "https://7-zip.opensource.jp/";
    case IDC_ARCPATH_7Z_LINK2: return "https://www.7-zip.org/download.html";
    default: return NULL;
  }
}

// An empty path, or one that does not convert to a POSIX path, is rejected. Otherwise the file
// must exist, be a regular file and carry at least one execute bit (owner, group or other), so a
// directory fails.
bool IsExecutableFile(const CString& strPath) {
  std::string posix;
  if (strPath.IsEmpty() || !bfwin::WinToPosix(strPath, &posix)) return false;
  struct stat st;
  return stat(posix.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// Only a backslash counts as a separator. For example, "C:\\bin\\7zz" gives "7zz", and a path with
// no backslash comes back whole.
CString FileNameOf(const CString& strPath) {
  const int nSlash = strPath.ReverseFind('\\');
  return nSlash >= 0 ? strPath.Mid(nSlash + 1) : strPath;
}

}  // namespace

BEGIN_MESSAGE_MAP(CConfigCompress, CPropertyPage)
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_ARCPATH_RAR_BROWSE, OnBrowseRar)
  ON_BN_CLICKED(IDC_ARCPATH_GCA_BROWSE, OnBrowseGcac)
  ON_BN_CLICKED(IDC_ARCPATH_7Z_BROWSE, OnBrowse7z)
  ON_EN_CHANGE(IDC_ARCPATH_RAR_PATH, OnPathChange)
  ON_EN_CHANGE(IDC_ARCPATH_GCA_PATH, OnPathChange)
  ON_EN_CHANGE(IDC_ARCPATH_7Z_PATH, OnPathChange)
  ON_CONTROL_RANGE(STN_CLICKED, IDC_ARCPATH_RAR_LINK, IDC_ARCPATH_7Z_LINK2, OnOpenDownloadPage)
END_MESSAGE_MAP()

CConfigCompress::CConfigCompress() : CPropertyPage(IDD), m_bRar(FALSE), m_bGca(FALSE), m_b7z(FALSE) {}

void CConfigCompress::LoadSettings(const CAppSettings& s) {
  m_strRarPath = s.m_strRarPath;
  m_strGcacPath = s.m_strGcacPath;
  m_str7zPath = s.m_str7zPath;
}

void CConfigCompress::StoreSettings(CAppSettings& s) const {
  s.m_strRarPath = m_strRarPath;
  s.m_strGcacPath = m_strGcacPath;
  s.m_str7zPath = m_str7zPath;
  s.m_bWinRAR = m_bRar;
  s.m_bGcac = m_bGca;
  s.m_b7z = m_b7z;
}

// The name comparison is exact and case-sensitive. A path ending in "\\rar" passes, while "Rar" or
// "rar.exe" fails. Any executable file passes for GCA.
BOOL CConfigCompress::CheckArchiverPath(Kind kind, const CString& strPath) {
  if (!IsExecutableFile(strPath)) return FALSE;
  const CString strName = FileNameOf(strPath);
  switch (kind) {
    case kRar: return strName == "rar";
    case kGca: return TRUE;
    case k7z: return strName == "7zz" || strName == "7za" || strName == "7z";
  }
  // This is reached only for a kind outside the three enumerators.
  return FALSE;
}

void CConfigCompress::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ARCPATH_RAR_PATH, m_strRarPath);
  DDX_Text(pDX, IDC_ARCPATH_GCA_PATH, m_strGcacPath);
  DDX_Text(pDX, IDC_ARCPATH_7Z_PATH, m_str7zPath);
}

BOOL CConfigCompress::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The font is a member because the controls use it without owning it, so it must live as long as
  // the page.
  m_linkFont.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
  for (int nID : kLinks) GetDlgItem(nID)->SetFont(&m_linkFont);
  // The path edits' tips start with the loaded paths, and OnPathChange keeps them current.
  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_ARCPATH_RAR_LINK, UiText(IDS_ARCPATH_TIP_HOME_SITE));
  m_tips.Add(IDC_ARCPATH_7Z_LINK, UiText(IDS_ARCPATH_TIP_HOME_SITE));
  m_tips.Add(IDC_ARCPATH_RAR_LINK2, UiText(IDS_ARCPATH_TIP_ABROAD_SITE));
  m_tips.Add(IDC_ARCPATH_7Z_LINK2, UiText(IDS_ARCPATH_TIP_ABROAD_SITE));
  m_tips.Add(IDC_ARCPATH_GCA_LINK, UiText(IDS_ARCPATH_TIP_SITE));
  m_tips.Add(IDC_ARCPATH_RAR_PATH, m_strRarPath);
  m_tips.Add(IDC_ARCPATH_GCA_PATH, m_strGcacPath);
  m_tips.Add(IDC_ARCPATH_7Z_PATH, m_str7zPath);
  for (int nID : {IDC_ARCPATH_RAR_BROWSE, IDC_ARCPATH_GCA_BROWSE, IDC_ARCPATH_7Z_BROWSE})
    m_tips.Add(nID, UiText(IDS_COMP_TIP_BROWSE));
  // Checking here makes the state labels match the loaded paths before the page is first seen.
  CheckAll();
  return TRUE;
}

BOOL CConfigCompress::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

void CConfigCompress::CheckAll() {
  // With a window, the edits are read into the members first. Without one, the paths from
  // LoadSettings are checked as they stand and only the flags change.
  if (GetSafeHwnd()) UpdateData(TRUE);
  m_bRar = CheckArchiverPath(kRar, m_strRarPath);
  m_bGca = CheckArchiverPath(kGca, m_strGcacPath);
  m_b7z = CheckArchiverPath(k7z, m_str7zPath);
  if (!GetSafeHwnd()) return;
  SetDlgItemText(IDC_ARCPATH_RAR_STATE, UiText(m_bRar ? kSet : kNotSet));
  SetDlgItemText(IDC_ARCPATH_GCA_STATE, UiText(m_bGca ? kSet : kNotSet));
  SetDlgItemText(IDC_ARCPATH_7Z_STATE, UiText(m_b7z ? kSet : kNotSet));
}

HBRUSH CConfigCompress::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base brush is returned unchanged; only the text colour depends on the control.
  HBRUSH hBrush = CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
  switch (pWnd->GetDlgCtrlID()) {
    case IDC_ARCPATH_RAR_LINK:
    case IDC_ARCPATH_RAR_LINK2:
    case IDC_ARCPATH_GCA_LINK:
    case IDC_ARCPATH_7Z_LINK:
    case IDC_ARCPATH_7Z_LINK2:
      pDC->SetTextColor(RGB(128, 128, 128));
      break;
    case IDC_ARCPATH_RAR_STATE:
      pDC->SetTextColor(m_bRar ? RGB(0, 0, 255) : RGB(255, 0, 0));
      break;
    case IDC_ARCPATH_GCA_STATE:
      pDC->SetTextColor(m_bGca ? RGB(0, 0, 255) : RGB(255, 0, 0));
      break;
    case IDC_ARCPATH_7Z_STATE:
      pDC->SetTextColor(m_b7z ? RGB(0, 0, 255) : RGB(255, 0, 0));
      break;
    default:
      break;
  }
  return hBrush;
}

void CConfigCompress::Browse(int nEditID, LPCTSTR lpszFilter) {
  // The dialog accepts only existing files, and Cancel leaves the edit as it was.
  CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, lpszFilter, this);
  if (dlg.DoModal() != IDOK) return;
  // Checking right after filling the edit makes the state label and tip follow the chosen path.
  SetDlgItemText(nEditID, dlg.GetPathName());
  OnPathChange();
}

// The filter pattern "rar" matches only a file named exactly rar, the same name CheckArchiverPath
// accepts.
void CConfigCompress::OnBrowseRar() { Browse(IDC_ARCPATH_RAR_PATH, "rar (rar)|rar|"); }
void CConfigCompress::OnBrowseGcac() { Browse(IDC_ARCPATH_GCA_PATH, UiText(IDS_ARCPATH_GCAC_FILTER)); }
void CConfigCompress::OnBrowse7z() { Browse(IDC_ARCPATH_7Z_PATH, "7zz, 7za, 7z|7zz;7za;7z|"); }

// CheckAll sets the flags and texts, and the labels are then invalidated so they repaint through
// OnCtlColor in the new colours.
void CConfigCompress::OnPathChange() {
  CheckAll();
  m_tips.Update(IDC_ARCPATH_RAR_PATH, m_strRarPath);
  m_tips.Update(IDC_ARCPATH_GCA_PATH, m_strGcacPath);
  m_tips.Update(IDC_ARCPATH_7Z_PATH, m_str7zPath);
  for (int nID : {IDC_ARCPATH_RAR_STATE, IDC_ARCPATH_GCA_STATE, IDC_ARCPATH_7Z_STATE})
    if (CWnd* pState = GetDlgItem(nID)) pState->Invalidate();
}

void CConfigCompress::OnOpenDownloadPage(UINT nID) {
  if (const char* pszAddress = LinkAddress(nID)) ::ShellExecute(GetSafeHwnd(), "open", pszAddress, NULL, NULL, SW_SHOWNORMAL);
}

// A program not set is looked for where this system keeps its programs: on PATH.
void CConfigCompress::OnOK() {
  // The first check reads the edits and sets the flags, so only programs not yet set are searched
  // for. GCA is never searched.
  CheckAll();
  if (!m_bRar) {
    const CString strFound = CExternalArchiver::FindOnPath("rar");
    if (!strFound.IsEmpty()) m_strRarPath = strFound;
  }
  if (!m_b7z) {
    // The names are tried in this order, and the first one found wins.
    for (const char* pszName : {"7zz", "7za", "7z"}) {
      const CString strFound = CExternalArchiver::FindOnPath(pszName);
      if (!strFound.IsEmpty()) {
        m_str7zPath = strFound;
        break;
      }
    }
  }
  // Found paths are pushed into the edits. CheckAll then reads them back, so a found path still
  // has to pass CheckArchiverPath before its flag becomes TRUE.
  UpdateData(FALSE);
  CheckAll();
  CPropertyPage::OnOK();
}
