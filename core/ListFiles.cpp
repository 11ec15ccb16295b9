#include "AppSettings.h"

void CAppSettings::LoadListFiles() {}
BOOL CAppSettings::AddBookmark(CString, CString) { return FALSE; }
BOOL CAppSettings::SaveBookmarkList() { return FALSE; }
void CAppSettings::PruneBookmarks() {}
BOOL CAppSettings::AddLauncher(CString, CString, short) { return FALSE; }
BOOL CAppSettings::SaveLauncherList() { return FALSE; }
void CAppSettings::PruneLaunchers() {}
BOOL CAppSettings::SaveUrlList() { return FALSE; }
BOOL CAppSettings::Save7zCommandList() { return FALSE; }
BOOL CAppSettings::SaveZipCommandList() { return FALSE; }
BOOL CAppSettings::SaveFilterList() { return FALSE; }
BOOL CAppSettings::SaveNonCompressList() { return FALSE; }
BOOL CAppSettings::SaveArchiverList() { return FALSE; }
BOOL CAppSettings::SaveOpenFileList() { return FALSE; }
