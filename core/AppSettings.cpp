#include "AppSettings.h"

#include <climits>

#include "BrineFarrowApp.h"
#include "SettingsProfile.h"

namespace {

// Values that the program uses as sizes, counts or divisors. The pages that
// write them refuse anything outside these ranges, but the file may have been
// edited by hand: such a value gets its default instead of a zero-sized buffer,
// an endless loop or an overflow further on.
enum {
  MIN_READ_KB = 1, MAX_READ_KB = 1024,
  MIN_LINE_LENGTH = 1, MAX_LINE_LENGTH = 1024,
  MIN_LZX_LEVEL = 15, MAX_LZX_LEVEL = 21,
  MIN_BZIP2_BLOCK = 1, MAX_BZIP2_BLOCK = 9,
  MIN_OWN_SIZE = 1, MAX_OWN_SIZE = 1024,
  MIN_SIZE_UNIT = 1, MAX_SIZE_UNIT = 3,
  MIN_PRESET_SIZE = 1, MAX_PRESET_SIZE = 9,
  MIN_DICTIONARY = 1, MAX_DICTIONARY = 7,
  MIN_RECOVERY_PERCENT = 1, MAX_RECOVERY_PERCENT = 10,
};

enum KeyKind { KEY_INT, KEY_SHORT, KEY_TEXT, KEY_DESKTOP, KEY_PROGRAM, KEY_FORMAT, KEY_FOLDER_FORMAT };

// One key of the INI file and the field that holds it. Int keys also fill the
// BOOL fields; a default of desktop or program is that folder at the time of
// reading.
struct SettingKey {
  LPCTSTR pszSection;
  LPCTSTR pszKey;
  KeyKind kind;
  int CAppSettings::*pInt;
  short CAppSettings::*pShort;
  CString CAppSettings::*pText;
  int nDefault;
  LPCTSTR pszDefault;
  int nMin;
  int nMax;
  CompressFormat CAppSettings::*pFormat;
  FolderFormat CAppSettings::*pFolderFormat;
};

constexpr SettingKey Int(LPCTSTR s, LPCTSTR k, int CAppSettings::*p, int d, int lo = INT_MIN, int hi = INT_MAX) {
  return {s, k, KEY_INT, p, nullptr, nullptr, d, nullptr, lo, hi, nullptr, nullptr};
}
constexpr SettingKey Short(LPCTSTR s, LPCTSTR k, short CAppSettings::*p, int d, int lo = SHRT_MIN,
                           int hi = SHRT_MAX) {
  return {s, k, KEY_SHORT, nullptr, p, nullptr, d, nullptr, lo, hi, nullptr, nullptr};
}
constexpr SettingKey Text(LPCTSTR s, LPCTSTR k, CString CAppSettings::*p, LPCTSTR d) {
  return {s, k, KEY_TEXT, nullptr, nullptr, p, 0, d, 0, 0, nullptr, nullptr};
}
constexpr SettingKey Desktop(LPCTSTR s, LPCTSTR k, CString CAppSettings::*p) {
  return {s, k, KEY_DESKTOP, nullptr, nullptr, p, 0, nullptr, 0, 0, nullptr, nullptr};
}
constexpr SettingKey Program(LPCTSTR s, LPCTSTR k, CString CAppSettings::*p) {
  return {s, k, KEY_PROGRAM, nullptr, nullptr, p, 0, nullptr, 0, 0, nullptr, nullptr};
}
// The CompressType keys keep the number of their enum, read as a short was.
constexpr SettingKey Format(LPCTSTR s, LPCTSTR k, CompressFormat CAppSettings::*p, CompressFormat d) {
  return {s, k, KEY_FORMAT, nullptr, nullptr, nullptr, d, nullptr, SHRT_MIN, SHRT_MAX, p, nullptr};
}
constexpr SettingKey Format(LPCTSTR s, LPCTSTR k, FolderFormat CAppSettings::*p, FolderFormat d) {
  return {s, k, KEY_FOLDER_FORMAT, nullptr, nullptr, nullptr, d, nullptr, SHRT_MIN, SHRT_MAX, nullptr, p};
}

// Every single-value key in the order of reading. The popup-tool orders and the
// open-with flags, which are arrays, follow their own rules below.
const SettingKey kSettingKeys[] = {
    Int("Setting", "PasswordMask", &CAppSettings::m_nPasswordMask, 0),
    Desktop("Setting", "SelectedFolder", &CAppSettings::m_strSettingSelectedFolder),
    Int("Setting", "MakeFileOpen", &CAppSettings::m_bMakeFileOpen, 0),
    Int("Setting", "MakeFolderOpen", &CAppSettings::m_bMakeFolderOpen, 0),
    Short("Style", "MenuStyle", &CAppSettings::m_nMenuStyle, 2),
    Short("Style", "DriveStyle", &CAppSettings::m_nDriveStyle, 1),
    Short("Style", "UnpStyle", &CAppSettings::m_nUnpStyle, 1),
    Int("URLJump", "IEOn", &CAppSettings::m_bIEOn, 1),
    Text("URLJump", "BrowserPath", &CAppSettings::m_strBrowserPath, ""),
    Short("NetworkCommand", "NetStatMode", &CAppSettings::m_nNetStatMode, 1),
    Short("NetworkCommand", "IPConfigMode", &CAppSettings::m_nIpConfigMode, 1),
    Short("NetworkCommand", "PingMode", &CAppSettings::m_nPingMode, 1),
    Short("NetworkCommand", "TraceRtMode", &CAppSettings::m_nTraceRtMode, 1),
    Short("DragAndDrop", "Mode", &CAppSettings::m_nDragAndDropMode, 1),
    Int("DragAndDrop", "AfterOpen", &CAppSettings::m_bDragAndDropAfterOpen, 1),
    Int("DragAndDrop", "SamePath", &CAppSettings::m_bDragAndDropSamePath, 0),
    Int("DragAndDrop", "AutoFolder", &CAppSettings::m_bDragAndDropAutoFolder, 1),
    Desktop("DragAndDrop", "MakeFolder", &CAppSettings::m_strDragAndDropMakeFolder),
    Int("DragAndDrop", "AfterOpenCompress", &CAppSettings::m_bDragAndDropAfterOpenCompress, 0),
    Int("DragAndDrop", "SamePathCompress", &CAppSettings::m_bDragAndDropSamePathCompress, 0),
    Int("DragAndDrop", "NonCompress", &CAppSettings::m_bDragAndDropNonCompress, 1),
    Format("DragAndDrop", "CompressType", &CAppSettings::m_nDragAndDropCompressType, kFolderZip),
    Desktop("DragAndDrop", "MakeFolderCompress", &CAppSettings::m_strDragAndDropMakeFolderCompress),
    Int("Sort", "NotLsExt", &CAppSettings::m_bNotLsExt, 1),
    Int("Sort", "NotLsFile", &CAppSettings::m_bNotLsFile, 1),
    Int("Sort", "NotLs", &CAppSettings::m_bNotLs, 1),
    Short("Sort", "FileOrder", &CAppSettings::m_nFileOrder, 1),
    Short("Sort", "ExtOrder", &CAppSettings::m_nExtOrder, 1),
    Short("Sort", "SizeOrder", &CAppSettings::m_nSizeOrder, 1),
    Short("Sort", "ModifyOrder", &CAppSettings::m_nModifyOrder, 1),
    Desktop("DefaultPath", "UnCompress", &CAppSettings::m_strDefUnCompressPath),
    Desktop("DefaultPath", "UnUnitCompress", &CAppSettings::m_strDefUnitUnCompressPath),
    Desktop("DefaultPath", "Compress", &CAppSettings::m_strDefCompressPath),
    Desktop("DefaultPath", "FolderCompress", &CAppSettings::m_strDefFolderCompressPath),
    Desktop("DefaultPath", "ItemCompress", &CAppSettings::m_strDefItemCompressPath),
    Desktop("DefaultPath", "Divide", &CAppSettings::m_strDefDividePath),
    Int("UnCompressOption", "OneFolderCheck", &CAppSettings::m_bOneFolderCheck, 1),
    Int("UnCompressOption", "OneFile", &CAppSettings::m_bOneFile, 1),
    Int("UnCompressOption", "OneFolder", &CAppSettings::m_bOneFolder, 1),
    Int("UnCompressOption", "TailDegit", &CAppSettings::m_bTailDegit, 0),
    Int("UnCompressOption", "TailChar", &CAppSettings::m_bTailChar, 0),
    Text("UnCompressOption", "DeleteChar", &CAppSettings::m_strDeleteChar, "_-"),
    Int("UnCompressOption", "MultiCommon", &CAppSettings::m_bMultiCommon, 0),
    Program("TempPath", "MakeTempPath", &CAppSettings::m_strMakeTempPath),
    Int("TempPath", "TempPathOS", &CAppSettings::m_bTempPathOS, 1),
    Int("View", "NotShowSystem", &CAppSettings::m_bNotShowSystem, 1),
    Int("View", "NotShowHidden", &CAppSettings::m_bNotShowHidden, 1),
    Int("View", "ForeGround", &CAppSettings::m_bForeGround, 0),
    Int("View", "TaskTray", &CAppSettings::m_bTaskTray, 0),
    Int("Buffer", "FileTypeSize", &CAppSettings::m_nFileTypeSize, 100, MIN_READ_KB, MAX_READ_KB),
    Int("Buffer", "TextReadSize", &CAppSettings::m_nTextReadSize, 10, MIN_READ_KB, MAX_READ_KB),
    Int("Buffer", "BinaryReadSize", &CAppSettings::m_nBinaryReadSize, 1, MIN_READ_KB, MAX_READ_KB),
    Int("FileFilter", "AllMode", &CAppSettings::m_bAllMode, 1),
    Int("FileFilter", "EncodeMode", &CAppSettings::m_bEncodeMode, 0),
    Int("FileFilter", "ImageMode", &CAppSettings::m_bImageMode, 0),
    Int("FileFilter", "TextMode", &CAppSettings::m_bTextMode, 0),
    Int("FileFilter", "UserMode1", &CAppSettings::m_bUserMode1, 0),
    Int("FileFilter", "UserMode2", &CAppSettings::m_bUserMode2, 0),
    Int("FileFilter", "UserMode3", &CAppSettings::m_bUserMode3, 0),
    Int("FileFilter", "MovieMode", &CAppSettings::m_bMovieMode, 0),
    Int("FileFilter", "MusicMode", &CAppSettings::m_bMusicMode, 0),
    Int("FileFilter", "ExeMode", &CAppSettings::m_bExeMode, 0),
    Short("FileFilter", "FilterMode", &CAppSettings::m_nFilterMode, 1),
    Int("ExCompress", "bWinRAR", &CAppSettings::m_bWinRAR, 0),
    Int("ExCompress", "bgcac", &CAppSettings::m_bGcac, 0),
    Int("ExCompress", "b7z", &CAppSettings::m_b7z, 0),
    Int("ExOpen", "DeleteNotePad", &CAppSettings::m_bDeleteNotePad, 0),
    Int("CompressOption", "ZipPassword", &CAppSettings::m_bZipPassword, 0),
    Short("CompressOption", "ZipLevel", &CAppSettings::m_nZipLevel, 9),
    Short("CompressOption", "LzhLevel", &CAppSettings::m_nLzhLevel, 2),
    Short("CompressOption", "LzhHeader", &CAppSettings::m_nLzhHeader, 2),
    Short("CompressOption", "CabKind", &CAppSettings::m_nCabKind, 1),
    Short("CompressOption", "LzxLevel", &CAppSettings::m_nLzxLevel, 21, MIN_LZX_LEVEL, MAX_LZX_LEVEL),
    Short("CompressOption", "GZipLevel", &CAppSettings::m_nGZipLevel, 9),
    Short("CompressOption", "BZip2Block", &CAppSettings::m_nBZip2Block, 9, MIN_BZIP2_BLOCK, MAX_BZIP2_BLOCK),
    Int("CompressOption2", "RarLock", &CAppSettings::m_bRarLock, 0),
    Int("CompressOption2", "RarSolid", &CAppSettings::m_bRarSolid, 0),
    Int("CompressOption2", "RarFileNameCrypt", &CAppSettings::m_bRarFileNameCrypt, 0),
    Int("CompressOption2", "RarRecovery", &CAppSettings::m_bRarRecovery, 0),
    Int("CompressOption2", "RarPassword", &CAppSettings::m_bRarPassword, 0),
    Short("CompressOption2", "RarLevel", &CAppSettings::m_nRarLevel, 6),
    Int("CompressOption2", "RarMulti", &CAppSettings::m_bRarMulti, 0),
    Int("CompressOption2", "RarMultiSize", &CAppSettings::m_nRarMultiSize, 1, MIN_OWN_SIZE, MAX_OWN_SIZE),
    Short("CompressOption2", "RarMultiUnit", &CAppSettings::m_nRarMultiUnit, 3, MIN_SIZE_UNIT, MAX_SIZE_UNIT),
    Int("CompressOption2", "GcaPassword", &CAppSettings::m_bGcaPassword, 0),
    Short("CompressOption2", "GcaMode", &CAppSettings::m_nGcaMode, 2),
    Int("CompressOption2", "GcaOptimize", &CAppSettings::m_bGcaOptimize, 1),
    Int("CompressOption2", "GcaHeader", &CAppSettings::m_bGcaHeader, 1),
    // The key text of GCA archives made without a password (the format's own).
    Text("CompressOption2", "GcaDefaultKey", &CAppSettings::m_strGcaDefaultKey, "QwpTrvnMaxLudoYek"),
    Short("CompressOption2", "7zMode", &CAppSettings::m_n7zMode, 1),
    Short("CompressOption2", "7z_Method_7z", &CAppSettings::m_n7zMethod7z, 1),
    Short("CompressOption2", "7z_Method_Zip", &CAppSettings::m_n7zMethodZip, 1),
    Text("CompressOption2", "7zCommand", &CAppSettings::m_str7zCommand, "a -mx"),
    Int("CompressOption2", "7zHeaderCompress", &CAppSettings::m_b7zHeaderCompress, 1),
    Int("CompressOption2", "7zSolid", &CAppSettings::m_b7zSolid, 1),
    Int("CompressOption2", "7zHeaderFullCompress", &CAppSettings::m_b7zHeaderFullCompress, 0),
    Int("CompressOption2", "7zHeaderEncrypt", &CAppSettings::m_b7zHeaderEncrypt, 0),
    Int("CompressOption2", "7zPassword", &CAppSettings::m_b7zPassword, 0),
    Int("CompressOption2", "7zThread", &CAppSettings::m_b7zThread, 0),
    Short("RarDetail", "RecMode", &CAppSettings::m_nRarRecMode, 1),
    Short("RarDetail", "DicMode", &CAppSettings::m_nRarDicMode, 7, MIN_DICTIONARY, MAX_DICTIONARY),
    Short("RarDetail", "RecPer", &CAppSettings::m_nRarRecPer, 1, MIN_RECOVERY_PERCENT, MAX_RECOVERY_PERCENT),
    Int("TextEncodeOption", "Base64JIS", &CAppSettings::m_bBase64Jis, 0),
    Short("TextEncodeOption", "Base64LF", &CAppSettings::m_nBase64LineLength, 76, MIN_LINE_LENGTH, MAX_LINE_LENGTH),
    Short("TextEncodeOption", "Base64Header", &CAppSettings::m_nBase64Header, 1),
    Short("TextEncodeOption", "Base64Attribution", &CAppSettings::m_nBase64Attribution, 644),
    Int("TextEncodeOption", "UUESize", &CAppSettings::m_bUueSize, 1),
    Short("TextEncodeOption", "UUEAttribution", &CAppSettings::m_nUueAttribution, 644),
    Int("TextEncodeOption", "XXESize", &CAppSettings::m_bXxeSize, 1),
    Short("TextEncodeOption", "XXEAttribution", &CAppSettings::m_nXxeAttribution, 644),
    Short("TextEncodeOption", "BinHexSign", &CAppSettings::m_nBinHexSign, 1),
    Int("UnCompress", "SamePath", &CAppSettings::m_bUnCompressSamePath, 0),
    Int("UnCompress", "AutoFolder", &CAppSettings::m_bUnCompressAutoFolder, 1),
    Int("UnCompress", "AfterOpen", &CAppSettings::m_bUnCompressAfterOpen, 0),
    Int("UnitUnCompress", "SamePath", &CAppSettings::m_bUnitUnCompressSamePath, 0),
    Int("UnitUnCompress", "AutoFolder", &CAppSettings::m_bUnitUnCompressAutoFolder, 1),
    Int("UnitUnCompress", "NotFolder", &CAppSettings::m_bUnitUnCompressNotFolder, 1),
    Int("UnitUnCompress", "AfterOpen", &CAppSettings::m_bUnitUnCompressAfterOpen, 0),
    Format("Compress", "CompressType", &CAppSettings::m_nCompressType, kFormatZip),
    Int("Compress", "SamePath", &CAppSettings::m_bCompressSamePath, 0),
    Int("Compress", "EachMode", &CAppSettings::m_bCompressEachMode, 0),
    Int("Compress", "AutoFolder", &CAppSettings::m_bCompressAutoFolder, 0),
    Int("Compress", "AfterOpen", &CAppSettings::m_bCompressAfterOpen, 0),
    Int("Compress", "NonCompress", &CAppSettings::m_bCompressNonCompress, 1),
    Format("FolderCompress", "CompressType", &CAppSettings::m_nFolderCompressType, kFolderZip),
    Int("FolderCompress", "SamePath", &CAppSettings::m_bFolderCompressSamePath, 0),
    Int("FolderCompress", "EachMode", &CAppSettings::m_bFolderCompressEachMode, 0),
    Int("FolderCompress", "AfterOpen", &CAppSettings::m_bFolderCompressAfterOpen, 0),
    Int("FolderCompress", "NonCompress", &CAppSettings::m_bFolderCompressNonCompress, 1),
    Format("ItemCompress", "CompressType", &CAppSettings::m_nItemCompressType, kFolderZip),
    Int("ItemCompress", "SamePath", &CAppSettings::m_bItemCompressSamePath, 0),
    Int("ItemCompress", "AutoFolder", &CAppSettings::m_bItemCompressAutoFolder, 0),
    Int("ItemCompress", "AfterOpen", &CAppSettings::m_bItemCompressAfterOpen, 0),
    Int("ItemCompress", "NonCompress", &CAppSettings::m_bItemCompressNonCompress, 1),
    Int("Divide", "SamePath", &CAppSettings::m_bDivideSamePath, 0),
    Int("Divide", "AutoFolder", &CAppSettings::m_bDivideAutoFolder, 1),
    Int("Divide", "OwnSize", &CAppSettings::m_nDivideOwnSize, 1, MIN_OWN_SIZE, MAX_OWN_SIZE),
    Short("Divide", "SizeMode", &CAppSettings::m_nDivideSizeMode, 1),
    Short("Divide", "FormatType", &CAppSettings::m_nDivideFormatType, 1, MIN_PRESET_SIZE, MAX_PRESET_SIZE),
    Short("Divide", "OwnType", &CAppSettings::m_nDivideOwnType, 3, MIN_SIZE_UNIT, MAX_SIZE_UNIT),
    Int("Divide", "AfterOpen", &CAppSettings::m_bDivideAfterOpen, 0),
    Int("Divide", "RecType", &CAppSettings::m_nDivideRecType, 1),
};

const ToolOrder kFileToolDefaults[FILE_TOOL_COUNT] = {{0, 2}, {1, 1}, {2, 1}};
const ToolOrder kFolderToolDefaults[FOLDER_TOOL_COUNT] = {{0, 2}, {1, 1}};
const ToolOrder kItemToolDefaults[ITEM_TOOL_COUNT] = {{0, 2}, {1, 1}, {2, 1}};
const LPCTSTR kOpenFileFlagKeys[OPEN_WITH_COUNT] = {"bOpenFile1", "bOpenFile2", "bOpenFile3"};

void LoadToolOrders(ToolOrder* pOrders, int nCount, const ToolOrder* pDefaults, LPCTSTR pszSection) {
  for (int i = 0; i < nCount; ++i) {
    CString strNo, strMode;
    strNo.Format("%sNo%d", pszSection, i);
    strMode.Format("%sMode%d", pszSection, i);
    pOrders[i].nNo = ProfileShort(pszSection, strNo, pDefaults[i].nNo);
    pOrders[i].nMode = ProfileShort(pszSection, strMode, pDefaults[i].nMode);
  }
}

}  // namespace

// Before Load every value holds its compiled-in default, except the folders,
// which are looked up when the file is read.
CAppSettings::CAppSettings()
    : m_pFileTools(new ToolOrder[FILE_TOOL_COUNT]), m_nFileToolCount(FILE_TOOL_COUNT),
      m_pFolderTools(new ToolOrder[FOLDER_TOOL_COUNT]), m_nFolderToolCount(FOLDER_TOOL_COUNT),
      m_pItemTools(new ToolOrder[ITEM_TOOL_COUNT]), m_nItemToolCount(ITEM_TOOL_COUNT),
      m_bOpenFile{0, 0, 0},
      m_pBookmarks(nullptr), m_nBookmarkCount(0),
      m_pLaunchers(nullptr), m_nLauncherCount(0),
      m_pUrls(nullptr), m_nUrlCount(0),
      m_p7zCommands(nullptr), m_n7zCommandCount(0),
      m_pZipCommands(nullptr), m_nZipCommandCount(0) {
  for (const SettingKey& k : kSettingKeys) {
    if (k.kind == KEY_INT) this->*k.pInt = k.nDefault;
    if (k.kind == KEY_SHORT) this->*k.pShort = (short)k.nDefault;
    if (k.kind == KEY_FORMAT) this->*k.pFormat = static_cast<CompressFormat>(k.nDefault);
    if (k.kind == KEY_FOLDER_FORMAT) this->*k.pFolderFormat = static_cast<FolderFormat>(k.nDefault);
    if (k.kind == KEY_TEXT) this->*k.pText = k.pszDefault;
  }
  for (int i = 0; i < FILE_TOOL_COUNT; ++i) m_pFileTools[i] = kFileToolDefaults[i];
  for (int i = 0; i < FOLDER_TOOL_COUNT; ++i) m_pFolderTools[i] = kFolderToolDefaults[i];
  for (int i = 0; i < ITEM_TOOL_COUNT; ++i) m_pItemTools[i] = kItemToolDefaults[i];
}

CAppSettings::~CAppSettings() {
  delete[] m_pBookmarks;
  delete[] m_pLaunchers;
  delete[] m_pUrls;
  delete[] m_p7zCommands;
  delete[] m_pZipCommands;
  delete[] m_pFileTools;
  delete[] m_pFolderTools;
  delete[] m_pItemTools;
}

void CAppSettings::Load() {
  // The file is looked at on disk once for all its keys, not once for each.
  bfwin::ProfileReadBatch batch;
  // Several keys default to the desktop folder, found once for them all.
  CString strDesktop;
  BOOL bDesktopFound = FALSE;
  for (const SettingKey& k : kSettingKeys) {
    switch (k.kind) {
      case KEY_INT:
        this->*k.pInt = ProfileIntInRange(k.pszSection, k.pszKey, k.nDefault, k.nMin, k.nMax);
        break;
      case KEY_SHORT:
        this->*k.pShort =
            ProfileShortInRange(k.pszSection, k.pszKey, (short)k.nDefault, (short)k.nMin, (short)k.nMax);
        break;
      case KEY_FORMAT:
        this->*k.pFormat = static_cast<CompressFormat>(
            ProfileShortInRange(k.pszSection, k.pszKey, (short)k.nDefault, (short)k.nMin, (short)k.nMax));
        break;
      case KEY_FOLDER_FORMAT:
        this->*k.pFolderFormat = static_cast<FolderFormat>(
            ProfileShortInRange(k.pszSection, k.pszKey, (short)k.nDefault, (short)k.nMin, (short)k.nMax));
        break;
      case KEY_TEXT:
        this->*k.pText = ProfileString(k.pszSection, k.pszKey, k.pszDefault);
        break;
      case KEY_DESKTOP:
        if (!bDesktopFound) {
          strDesktop = theApp.GetDesktopFolder();
          bDesktopFound = TRUE;
        }
        this->*k.pText = ProfileString(k.pszSection, k.pszKey, strDesktop);
        break;
      case KEY_PROGRAM:
        this->*k.pText = ProfileString(k.pszSection, k.pszKey, theApp.GetProgramFolder());
        break;
    }
  }
  LoadToolOrders(m_pFileTools, m_nFileToolCount, kFileToolDefaults, "FileTool");
  LoadToolOrders(m_pFolderTools, m_nFolderToolCount, kFolderToolDefaults, "FolderTool");
  LoadToolOrders(m_pItemTools, m_nItemToolCount, kItemToolDefaults, "ItemTool");
  for (int i = 0; i < OPEN_WITH_COUNT; ++i) m_bOpenFile[i] = ProfileInt("ExOpen", kOpenFileFlagKeys[i], 0);

  for (CImageList& iml : m_imlOpenWith) iml.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);

  LoadListFiles();
  LoadHistories();
}

void CAppSettings::SaveSelectedFolder() {
  WriteProfileText("Setting", "SelectedFolder", m_strSettingSelectedFolder);
}
