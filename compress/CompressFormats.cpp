/*
 * Maps a format type to its combo label, file extension and menu tag from one table kept in file
 * order. A list built in the folder order first turns its type into the file-order one through
 * FormatOfFolderType. The texts depend on the settings record: an archiver that is not configured
 * gets a notice label, and the 7z entry follows the 7z mode. Free helpers rename a tool-menu
 * entry, detect the two-pane main window, and find the folder that a whole-folder compress lands
 * in.
 */
#include "CompressFormats.h"

#include <afxwin.h>

#include "AppSettings.h"
#include "JobCodes.h"
#include "PathNames.h"
#include "resource.h"
#include "UiText.h"

namespace {

enum { TOOL_MENU_POSITION = 5 };

struct Format {
  LPCTSTR pszLabel;
  LPCTSTR pszExtension;
  LPCTSTR pszTag;
};

// In the file order, which is the CompressFormat order.
const Format kFormats[FILE_FORMAT_COUNT] = {
    {"ZIP(*.zip)", ".zip", "ZIP"},         {"LZH(*.lzh)", ".lzh", "LZH"},
    {"CAB(*.cab)", ".cab", "CAB"},         {"TGZ(*.tar.gz)", ".tar.gz", "TGZ"},
    {"TBZ(*.tar.bz2)", ".tar.bz2", "TBZ"}, {"TAR(*.tar)", ".tar", "TAR"},
    {"GZ(*.gz)", ".gz", "GZ"},             {"BZ2(*.bz2)", ".bz2", "BZ2"},
    {"RAR(*.rar)", ".rar", "RAR"},         {"GCA(*.gca)", ".gca", "GCA"},
    {"7z(*.7z)", ".7z", "7z"},             {"Base64(*.b64)", ".b64", "B64"},
    {"UUE(*.uue)", ".uue", "UUE"},         {"XXE(*.xxe)", ".xxe", "XXE"},
    {"BinHex(*.hqx)", ".hqx", "HQX"},
};

}  // namespace

CCompressFormats::CCompressFormats(const CAppSettings& settings, int nCount)
    : m_settings(settings), m_nCount(nCount == FILE_FORMAT_COUNT ? FILE_FORMAT_COUNT : FOLDER_FORMAT_COUNT) {}

int CCompressFormats::FileType(int nType) const {
  if (!IsValid(nType)) return 0;
  // Type 0 means invalid, and every text getter turns it into an empty string.
  return m_nCount == FILE_FORMAT_COUNT ? nType : FormatOfFolderType(nType);
}

CString CCompressFormats::Label(int nType) const {
  const int nFile = FileType(nType);
  if (!nFile) return CString();
  const BOOL b7zMode = m_settings.m_n7zMode == 1;
  switch (nFile) {
  case kFormat7z:
    if (!m_settings.m_b7z) return UiText(b7zMode ? IDS_COMP_FORMAT_7Z_UNSET : IDS_COMP_FORMAT_ZIP7Z_UNSET);
    return b7zMode ? "7z(*.7z)" : "ZIP[7z](*.zip)";
  case kFormatRar:
    if (!m_settings.m_bWinRAR) return UiText(IDS_COMP_FORMAT_RAR_UNSET);
    break;
  case kFormatGca:
    if (!m_settings.m_bGcac) return UiText(IDS_COMP_FORMAT_GCA_UNSET);
    break;
  }
  // The table is indexed by type minus one: file type 3 reads kFormats[2], CAB.
  return kFormats[nFile - 1].pszLabel;
}

CString CCompressFormats::Extension(int nType) const {
  const int nFile = FileType(nType);
  if (!nFile) return CString();
  // Mode 1 writes .7z; any other mode makes ZIP archives with the 7z program.
  if (nFile == kFormat7z && m_settings.m_n7zMode != 1) return ".zip";
  return kFormats[nFile - 1].pszExtension;
}

CString CCompressFormats::MenuTag(int nType) const {
  const int nFile = FileType(nType);
  if (!nFile) return CString();
  if (nFile == kFormat7z && m_settings.m_n7zMode != 1) return "ZIP<7z>";
  return kFormats[nFile - 1].pszTag;
}

void CCompressFormats::Fill(CComboBox& combo, int nType) const {
  combo.ResetContent();
  for (int i = 0; i < m_nCount; i++) combo.InsertString(i, Label(i + 1));
  combo.SetCurSel(nType - 1);
}

BOOL MainWindowShowsTwoPanes() {
  CWnd* pMain = AfxGetMainWnd();
  return pMain != NULL && pMain->GetSafeHwnd() != NULL && pMain->GetDlgItem(IDC_RIGHTPANE) != NULL;
}

void SetToolMenuCaption(int nPosition, const CString& strCaption) {
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain || !pMain->GetSafeHwnd()) return;
  // GetSubMenu counts from zero, and a position with no submenu gives NULL, so the function
  // returns without renaming.
  HMENU hTools = ::GetSubMenu(::GetMenu(pMain->GetSafeHwnd()), TOOL_MENU_POSITION);
  if (!hTools || nPosition >= ::GetMenuItemCount(hTools)) return;
  // Only the text changes: the entry keeps its command, or its submenu.
  MENUITEMINFO mii = {};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STRING;
  // With MIIM_STRING, SetMenuItemInfo only reads dwTypeData, so the cast does not let the caption
  // be written.
  mii.dwTypeData = const_cast<LPTSTR>(static_cast<LPCTSTR>(strCaption));
  ::SetMenuItemInfo(hTools, nPosition, TRUE, &mii);
  ::DrawMenuBar(pMain->GetSafeHwnd());
}

CString FolderCompressSameFolder(const CString& strCurrent) {
  CString strParent, strName;
  SplitPath(strCurrent, strParent, strName, 2);
  // The current folder is kept in three cases: there is no parent, the parent has no trailing
  // backslash, or the parent is not shorter than the path, as for a root.
  if (strParent.IsEmpty() || strParent.Right(1) != "\\" || strParent.GetLength() >= strCurrent.GetLength())
    return strCurrent;
  return strParent;
}
