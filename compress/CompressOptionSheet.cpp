#include "CompressOptionSheet.h"

#include <afxdlgs.h>

#include "BrineFarrowApp.h"
#include "ConfigCompOpt.h"
#include "ConfigCompOptEx.h"
#include "ConfigTextEncode.h"
#include "UiText.h"
#include "resource.h"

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

// A mode number such as 644 as the page shows it: its "%03d" digits, hundreds first.
void SplitMode(short nMode, short& nOwner, short& nGroup, short& nOther) {
  CString strDigits;
  strDigits.Format("%03d", nMode);
  short* const digits[] = {&nOwner, &nGroup, &nOther};
  for (int i = 0; i < 3; ++i) {
    const char c = i < strDigits.GetLength() ? strDigits[i] : '0';
    *digits[i] = static_cast<short>(c >= '0' && c <= '9' ? c - '0' : 0);
  }
}

short JoinMode(short nOwner, short nGroup, short nOther) {
  return static_cast<short>(nOwner * 100 + nGroup * 10 + nOther);
}

void LoadTextEncodePage(const CAppSettings& s, CConfigTextEncode& page) {
  page.m_bBase64Jis = s.m_bBase64Jis;
  page.m_nLineLength = s.m_nBase64LineLength;
  page.m_nBase64Header = s.m_nBase64Header;
  page.m_bUueSize = s.m_bUueSize;
  page.m_bXxeSize = s.m_bXxeSize;
  page.m_nBinHexSign = s.m_nBinHexSign;
  SplitMode(s.m_nBase64Attribution, page.m_nBase64Owner, page.m_nBase64Group, page.m_nBase64Other);
  SplitMode(s.m_nUueAttribution, page.m_nUueOwner, page.m_nUueGroup, page.m_nUueOther);
  SplitMode(s.m_nXxeAttribution, page.m_nXxeOwner, page.m_nXxeGroup, page.m_nXxeOther);
}

void StoreTextEncodePage(const CConfigTextEncode& page, CAppSettings& s) {
  s.m_bBase64Jis = page.m_bBase64Jis;
  s.m_nBase64LineLength = page.m_nLineLength;
  s.m_nBase64Header = page.m_nBase64Header;
  s.m_bUueSize = page.m_bUueSize;
  s.m_bXxeSize = page.m_bXxeSize;
  s.m_nBinHexSign = page.m_nBinHexSign;
  s.m_nBase64Attribution = JoinMode(page.m_nBase64Owner, page.m_nBase64Group, page.m_nBase64Other);
  s.m_nUueAttribution = JoinMode(page.m_nUueOwner, page.m_nUueGroup, page.m_nUueOther);
  s.m_nXxeAttribution = JoinMode(page.m_nXxeOwner, page.m_nXxeGroup, page.m_nXxeOther);

  const LPCTSTR kSection = "TextEncodeOption";
  WriteInt(kSection, "Base64JIS", s.m_bBase64Jis);
  WriteInt(kSection, "Base64LF", s.m_nBase64LineLength);
  WriteInt(kSection, "Base64Header", s.m_nBase64Header);
  WriteInt(kSection, "UUESize", s.m_bUueSize);
  WriteInt(kSection, "XXESize", s.m_bXxeSize);
  WriteInt(kSection, "Base64Attribution", s.m_nBase64Attribution);
  WriteInt(kSection, "UUEAttribution", s.m_nUueAttribution);
  WriteInt(kSection, "XXEAttribution", s.m_nXxeAttribution);
  WriteInt(kSection, "BinHexSign", s.m_nBinHexSign);
}

}  // namespace

INT_PTR ShowCompressOptionSheet(CCompressFormatOwner* pOwner, BOOL bTextEncodePage) {
  CAppSettings& s = theApp.m_settings;
  CPropertySheet sheet(UiText(IDS_COMPOPT_SHEET_CAPTION));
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

  CConfigTextEncode textEncode;
  LoadTextEncodePage(s, textEncode);

  // No Help button: the program has no help file.
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  standard.m_psp.dwFlags &= ~PSP_HASHELP;
  archivers.m_psp.dwFlags &= ~PSP_HASHELP;
  textEncode.m_psp.dwFlags &= ~PSP_HASHELP;
  sheet.AddPage(&standard);
  sheet.AddPage(&archivers);
  if (bTextEncodePage) sheet.AddPage(&textEncode);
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
  if (bTextEncodePage) StoreTextEncodePage(textEncode, s);
  return nResult;
}
