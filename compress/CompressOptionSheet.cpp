#include "CompressOptionSheet.h"

#include <afxdlgs.h>

#include "BrineFarrowApp.h"
#include "ConfigCompOpt.h"
#include "ConfigCompOptEx.h"

namespace {

void WriteInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nValue) { theApp.WriteProfileInt(lpszSection, lpszKey, nValue); }

// [CompressOption2] as it stands; the "...Password" keys hold whether archives are
// made with a password, never a password.
void WriteArchiverOptions(const CAppSettings& s) {
  const LPCTSTR kSection = "CompressOption2";
  WriteInt(kSection, "RarLock", s.m_bRarLock);
  WriteInt(kSection, "RarSolid", s.m_bRarSolid);
  WriteInt(kSection, "RarFileNameCrypt", s.m_bRarFileNameCrypt);
  WriteInt(kSection, "RarRecovery", s.m_bRarRecovery);
  WriteInt(kSection, "RarPassword", s.m_bRarPassword);
  WriteInt(kSection, "RarLevel", s.m_nRarLevel);
  WriteInt(kSection, "RarMulti", s.m_bRarMulti);
  WriteInt(kSection, "RarMultiSize", s.m_nRarMultiSize);
  WriteInt(kSection, "RarMultiUnit", s.m_nRarMultiUnit);
  WriteInt(kSection, "GcaPassword", s.m_bGcaPassword);
  WriteInt(kSection, "GcaMode", s.m_nGcaMode);
  WriteInt(kSection, "GcaOptimize", s.m_bGcaOptimize);
  WriteInt(kSection, "GcaHeader", s.m_bGcaHeader);
  WriteInt(kSection, "7zMode", s.m_n7zMode);
  WriteInt(kSection, "7z_Method_7z", s.m_n7zMethod7z);
  WriteInt(kSection, "7z_Method_Zip", s.m_n7zMethodZip);
  theApp.WriteProfileString(kSection, "7zCommand", s.m_str7zCommand);
  WriteInt(kSection, "7zHeaderCompress", s.m_b7zHeaderCompress);
  WriteInt(kSection, "7zSolid", s.m_b7zSolid);
  WriteInt(kSection, "7zHeaderFullCompress", s.m_b7zHeaderFullCompress);
  WriteInt(kSection, "7zHeaderEncrypt", s.m_b7zHeaderEncrypt);
  WriteInt(kSection, "7zPassword", s.m_b7zPassword);
  WriteInt(kSection, "7zThread", s.m_b7zThread);
}

}  // namespace

INT_PTR ShowCompressOptionSheet(CCompressFormatOwner* pOwner) {
  CAppSettings& s = theApp.m_settings;
  CPropertySheet sheet("圧縮 ｵﾌﾟｼｮﾝ");
  CConfigCompOpt standard;
  standard.m_nZipLevel = static_cast<UINT>(s.m_nZipLevel);
  standard.m_bZipPassword = s.m_bZipPassword;
  standard.m_nLzhLevel = s.m_nLzhLevel;
  standard.m_nLzhHeader = s.m_nLzhHeader;
  standard.m_nCabKind = s.m_nCabKind;
  standard.m_nLzxLevel = static_cast<UINT>(s.m_nLzxLevel);
  standard.m_nGZipLevel = s.m_nGZipLevel;
  standard.m_nBZip2Block = s.m_nBZip2Block;

  CConfigCompOptEx archivers;
  archivers.LoadSettings(s);

  // No Help button: the program has no help file.
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  standard.m_psp.dwFlags &= ~PSP_HASHELP;
  archivers.m_psp.dwFlags &= ~PSP_HASHELP;
  sheet.AddPage(&standard);
  sheet.AddPage(&archivers);
  const INT_PTR nResult = sheet.DoModal();
  if (nResult != IDOK) return nResult;

  // The page refused to close with a value out of its range, so these fit.
  s.m_nZipLevel = static_cast<short>(standard.m_nZipLevel);
  s.m_bZipPassword = standard.m_bZipPassword;
  s.m_nLzhLevel = standard.m_nLzhLevel;
  s.m_nLzhHeader = standard.m_nLzhHeader;
  s.m_nCabKind = standard.m_nCabKind;
  s.m_nLzxLevel = static_cast<short>(standard.m_nLzxLevel);
  s.m_nGZipLevel = standard.m_nGZipLevel;
  s.m_nBZip2Block = standard.m_nBZip2Block;
  archivers.StoreSettings(s);

  const LPCTSTR kSection = "CompressOption";
  WriteInt(kSection, "GZipLevel", s.m_nGZipLevel);
  WriteInt(kSection, "BZip2Block", s.m_nBZip2Block);
  WriteInt(kSection, "ZipPassword", s.m_bZipPassword);
  WriteInt(kSection, "ZipLevel", s.m_nZipLevel);
  WriteInt(kSection, "LzhLevel", s.m_nLzhLevel);
  WriteInt(kSection, "LzhHeader", s.m_nLzhHeader);
  WriteInt(kSection, "CabKind", s.m_nCabKind);
  WriteInt(kSection, "LzxLevel", s.m_nLzxLevel);
  WriteArchiverOptions(s);

  // The 7z mode decides the label and the extension of one format.
  if (pOwner) pOwner->RebuildFormatList();
  return nResult;
}
