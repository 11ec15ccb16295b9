/*
 * Runs the compression option sheet. Each page is first preset from the application settings, then
 * the sheet is shown modally, and only an OK copies the pages back and saves their sections. The
 * standard page's members are copied here field by field. The archiver page loads and stores
 * itself. The text encode page goes through the local helpers, which split its three-digit modes
 * into single digits and join them again.
 */
#include "CompressOptionSheet.h"

#include <afxdlgs.h>

#include "BrineFarrowApp.h"
#include "ConfigCompOpt.h"
#include "ConfigCompOptEx.h"
#include "ConfigTextEncode.h"
#include "UiText.h"
#include "resource.h"

namespace {

// A mode number such as 644 as the page shows it: its "%03d" digits, hundreds first.
void SplitMode(short nMode, short& nOwner, short& nGroup, short& nOther) {
  // For 644 the digits are "644", giving 6, 4 and 4; 7 gives "007", so 0, 0 and 7. Only the first
  // three characters are used, and a character that is not a digit, such as a minus sign, counts
  // as 0.
  CString strDigits;
  strDigits.Format("%03d", nMode);
  short* const digits[] = {&nOwner, &nGroup, &nOther};
  for (int i = 0; i < 3; ++i) {
    const char c = i < strDigits.GetLength() ? strDigits[i] : '0';
    *digits[i] = static_cast<short>(c >= '0' && c <= '9' ? c - '0' : 0);
  }
}

// The inverse of SplitMode for values 0 to 999: 6, 4 and 4 give 644.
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

// Saves only the text encode section; the caller writes it after the compress sections.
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
  s.Save(SettingSection::TextEncodeOption);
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
  // The text encode page is loaded even when it is not added, but its values are read back only
  // under the same flag, so without the page its settings stay untouched.
  if (bTextEncodePage) sheet.AddPage(&textEncode);
  const INT_PTR nResult = sheet.DoModal();
  // Cancel, or -1 when the sheet could not be made, leaves the settings and the INI file as they
  // were, and the pages' edits are dropped.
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

  // Each section is written from the values just copied into the shared settings object, which
  // other readers of theApp.m_settings then see.
  s.Save(SettingSection::CompressOption);
  // The "...Password" keys hold whether archives are made with a password, never a password.
  s.Save(SettingSection::CompressOption2);

  // The 7z mode decides the label and the extension of one format.
  if (pOwner) pOwner->RebuildFormatList();
  if (bTextEncodePage) StoreTextEncodePage(textEncode, s);
  return nResult;
}
