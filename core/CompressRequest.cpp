/*
 * Turns the settings record into a compression job's request. CompressOptionsOf copies each
 * format's options field by field. CompressRequestOf sets the sources' folder, the format and the
 * source, then the per-item choices of the command that chose the sources, then those options. The
 * output folder and name are left empty.
 */
#include "CompressRequest.h"

#include "AppSettings.h"

// A plain copy with no range checks, so values are passed on as the settings hold them.
CompressOptions CompressOptionsOf(const CAppSettings& s) {
  CompressOptions o;
  o.zip.bPassword = s.m_bZipPassword;
  o.zip.nLevel = s.m_nZipLevel;
  o.lzh.nLevel = s.m_nLzhLevel;
  o.lzh.nHeader = s.m_nLzhHeader;
  o.cab.nKind = s.m_nCabKind;
  o.cab.nLzxLevel = s.m_nLzxLevel;
  o.gzip.nLevel = s.m_nGZipLevel;
  o.bzip2.nBlock = s.m_nBZip2Block;

  // The references shorten the RAR, gca and 7z blocks; they write straight into o.
  RarOptions& rar = o.rar;
  rar.strProgram = s.m_strRarPath;
  rar.bLock = s.m_bRarLock;
  rar.bSolid = s.m_bRarSolid;
  rar.bFileNameCrypt = s.m_bRarFileNameCrypt;
  rar.bRecovery = s.m_bRarRecovery;
  rar.bPassword = s.m_bRarPassword;
  rar.nLevel = s.m_nRarLevel;
  rar.bMulti = s.m_bRarMulti;
  rar.nMultiSize = s.m_nRarMultiSize;
  rar.nMultiUnit = s.m_nRarMultiUnit;
  rar.nRecMode = s.m_nRarRecMode;
  rar.nDicMode = s.m_nRarDicMode;
  rar.nRecPer = s.m_nRarRecPer;

  GcaOptions& gca = o.gca;
  gca.strProgram = s.m_strGcacPath;
  gca.bPassword = s.m_bGcaPassword;
  gca.nMode = s.m_nGcaMode;
  gca.bOptimize = s.m_bGcaOptimize;
  gca.bHeader = s.m_bGcaHeader;

  SevenZipOptions& sz = o.sevenZip;
  sz.strProgram = s.m_str7zPath;
  sz.nMode = s.m_n7zMode;
  sz.nMethod7z = s.m_n7zMethod7z;
  sz.nMethodZip = s.m_n7zMethodZip;
  sz.strCommand = s.m_str7zCommand;
  sz.bHeaderCompress = s.m_b7zHeaderCompress;
  sz.bSolid = s.m_b7zSolid;
  sz.bHeaderFullCompress = s.m_b7zHeaderFullCompress;
  sz.bHeaderEncrypt = s.m_b7zHeaderEncrypt;
  sz.bPassword = s.m_b7zPassword;
  sz.bThread = s.m_b7zThread;

  TextEncodeOptions& t = o.text;
  t.bBase64Jis = s.m_bBase64Jis;
  t.nBase64LineLength = s.m_nBase64LineLength;
  t.nBase64Header = s.m_nBase64Header;
  t.nBase64Attribution = s.m_nBase64Attribution;
  t.bUueSize = s.m_bUueSize;
  t.nUueAttribution = s.m_nUueAttribution;
  t.bXxeSize = s.m_bXxeSize;
  t.nXxeAttribution = s.m_nXxeAttribution;
  t.nBinHexSign = s.m_nBinHexSign;
  return o;
}

CompressRequest CompressRequestOf(const CAppSettings& s, const CString& strCurFolder, short nSource, short nFormat) {
  CompressRequest r;
  r.sources.strFolder = strCurFolder;
  r.nFormat = static_cast<CompressFormat>(nFormat);
  r.nSource = static_cast<CompressSource>(nSource);
  // The gzip and bzip2 formats and every format from kFormatBase64 on take the file compress
  // branch whatever the source. For example, a folder compress to gzip reads m_bCompressEachMode
  // and m_bCompressAutoFolder, not the folder settings.
  const bool bFileChoices = nFormat == kFormatGzip || nFormat == kFormatBzip2 || nFormat >= kFormatBase64;
  // Any source other than folder or panes, including an unknown value, takes the file compress
  // settings.
  switch (bFileChoices ? static_cast<short>(kCompressFromFiles) : nSource) {
    case kCompressFromFolder:
      r.nEachMode = s.m_bFolderCompressEachMode;
      r.bAutoFolder = TRUE;  // a whole folder always lands in a folder named after its archive
      r.bStoreListed = s.m_bFolderCompressNonCompress;
      break;
    case kCompressFromPanes:
      // Panes share the file compress each-mode setting but have their own auto-folder and
      // no-compression settings.
      r.nEachMode = s.m_bCompressEachMode;
      r.bAutoFolder = s.m_bItemCompressAutoFolder;
      r.bStoreListed = s.m_bItemCompressNonCompress;
      break;
    default:
      r.nEachMode = s.m_bCompressEachMode;
      r.bAutoFolder = s.m_bCompressAutoFolder;
      r.bStoreListed = s.m_bCompressNonCompress;
      break;
  }
  // The list is copied whichever branch ran.
  r.strNonCompressList = s.m_strNonCompressList;
  // passwords and the output fields keep their defaults.
  r.options = CompressOptionsOf(s);
  return r;
}
