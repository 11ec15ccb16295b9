/*
 * Wraps the application's profile reads and writes so that they work without an application
 * object, and names the folder of the list files. When AfxGetApp gives NULL, reads give the
 * caller's default and writes give FALSE; the range variants also give the default for a stored
 * value out of bounds.
 */
#include "SettingsProfile.h"

#include "BrineFarrowApp.h"

namespace {

const char kListFolderName[] = "設定";

CWinApp* App() { return AfxGetApp(); }

CString FolderOf(LPCTSTR pszPath) {
  CString strPath(pszPath);
  // ReverseFind gives -1 for a path without a backslash, so Left(0) yields an empty folder;
  // "C:\App\x.ini" gives "C:\App\".
  return strPath.Left(strPath.ReverseFind('\\') + 1);
}

}  // namespace

int ProfileInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault) {
  CWinApp* pApp = App();
  return pApp ? (int)pApp->GetProfileInt(pszSection, pszKey, nDefault) : nDefault;
}

short ProfileShort(LPCTSTR pszSection, LPCTSTR pszKey, short nDefault) {
  return (short)ProfileInt(pszSection, pszKey, nDefault);
}

int ProfileIntInRange(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault, int nMin, int nMax) {
  const int nValue = ProfileInt(pszSection, pszKey, nDefault);
  return nValue < nMin || nValue > nMax ? nDefault : nValue;
}

short ProfileShortInRange(LPCTSTR pszSection, LPCTSTR pszKey, short nDefault, short nMin, short nMax) {
  const short nValue = ProfileShort(pszSection, pszKey, nDefault);
  return nValue < nMin || nValue > nMax ? nDefault : nValue;
}

CString ProfileString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault) {
  CWinApp* pApp = App();
  return pApp ? pApp->GetProfileString(pszSection, pszKey, pszDefault) : CString(pszDefault);
}

BOOL WriteProfileNumber(LPCTSTR pszSection, LPCTSTR pszKey, int nValue) {
  CWinApp* pApp = App();
  return pApp && pApp->WriteProfileInt(pszSection, pszKey, nValue);
}

BOOL WriteProfileText(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue) {
  CWinApp* pApp = App();
  return pApp && pApp->WriteProfileString(pszSection, pszKey, pszValue);
}

CString ListFolder() {
  CWinApp* pApp = App();
  const CString strBase =
      pApp && pApp->m_pszProfileName ? FolderOf(pApp->m_pszProfileName) : theApp.GetProgramFolder();
  return strBase + kListFolderName + "\\";
}
