#include "AppSettings.h"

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

const ToolOrder kFileToolDefaults[FILE_TOOL_COUNT] = {{0, 2}, {1, 1}, {2, 1}};
const ToolOrder kFolderToolDefaults[FOLDER_TOOL_COUNT] = {{0, 2}, {1, 1}};
const ToolOrder kItemToolDefaults[ITEM_TOOL_COUNT] = {{0, 2}, {1, 1}, {2, 1}};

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

CAppSettings::CAppSettings()
    : m_nPasswordMask(0), m_bMakeFileOpen(0), m_bMakeFolderOpen(0),
      m_nMenuStyle(2), m_nDriveStyle(1), m_nUnpStyle(1),
      m_pFileTools(new ToolOrder[FILE_TOOL_COUNT]), m_nFileToolCount(FILE_TOOL_COUNT),
      m_pFolderTools(new ToolOrder[FOLDER_TOOL_COUNT]), m_nFolderToolCount(FOLDER_TOOL_COUNT),
      m_pItemTools(new ToolOrder[ITEM_TOOL_COUNT]), m_nItemToolCount(ITEM_TOOL_COUNT),
      m_bIEOn(1),
      m_nTraceRtMode(1), m_nNetStatMode(1), m_nIpConfigMode(1), m_nPingMode(1),
      m_nDragAndDropMode(1), m_bDragAndDropAfterOpen(1), m_bDragAndDropSamePath(0), m_bDragAndDropAutoFolder(1),
      m_bDragAndDropAfterOpenCompress(0), m_bDragAndDropSamePathCompress(0), m_bDragAndDropNonCompress(1),
      m_nDragAndDropCompressType(1),
      m_bNotLsExt(1), m_bNotLsFile(1), m_bNotLs(1),
      m_nFileOrder(1), m_nExtOrder(1), m_nSizeOrder(1), m_nModifyOrder(1),
      m_bOneFolderCheck(1), m_bOneFile(1), m_bOneFolder(1), m_bTailDegit(0), m_bTailChar(0),
      m_strDeleteChar("_-"), m_bMultiCommon(0),
      m_bTempPathOS(1),
      m_bNotShowSystem(1), m_bNotShowHidden(1), m_bForeGround(0), m_bTaskTray(0),
      m_nFileTypeSize(100), m_nTextReadSize(10), m_nBinaryReadSize(1),
      m_bAllMode(1), m_bEncodeMode(0), m_bImageMode(0), m_bTextMode(0), m_bUserMode1(0), m_bUserMode2(0),
      m_bUserMode3(0), m_bMovieMode(0), m_bMusicMode(0), m_bExeMode(0), m_nFilterMode(1),
      m_bWinRAR(0), m_bGcac(0), m_b7z(0),
      m_bDeleteNotePad(0), m_bOpenFile{0, 0, 0},
      m_bZipPassword(0), m_nZipLevel(9), m_nLzhLevel(2), m_nLzhHeader(2), m_nCabKind(1), m_nLzxLevel(21),
      m_nGZipLevel(9), m_nBZip2Block(9),
      m_bRarLock(0), m_bRarSolid(0), m_bRarFileNameCrypt(0), m_bRarRecovery(0), m_bRarPassword(0), m_nRarLevel(6),
      m_bRarMulti(0), m_nRarMultiSize(1), m_nRarMultiUnit(3), m_bGcaPassword(0), m_nGcaMode(2), m_bGcaOptimize(1),
      m_bGcaHeader(1), m_n7zMode(1), m_n7zMethod7z(1), m_n7zMethodZip(1), m_str7zCommand("a -mx"),
      m_b7zHeaderCompress(1), m_b7zSolid(1), m_b7zHeaderFullCompress(0), m_b7zHeaderEncrypt(0), m_b7zPassword(0),
      m_b7zThread(0),
      m_nRarRecMode(1), m_nRarDicMode(7), m_nRarRecPer(1),
      m_bBase64Jis(0), m_nBase64LineLength(76), m_nBase64Header(1), m_nBase64Attribution(644), m_bUueSize(1),
      m_nUueAttribution(644), m_bXxeSize(1), m_nXxeAttribution(644), m_nBinHexSign(1),
      m_bUnCompressSamePath(0), m_bUnCompressAutoFolder(1), m_bUnCompressAfterOpen(0),
      m_bUnitUnCompressSamePath(0), m_bUnitUnCompressAutoFolder(1), m_bUnitUnCompressNotFolder(1),
      m_bUnitUnCompressAfterOpen(0),
      m_nCompressType(1), m_bCompressSamePath(0), m_bCompressEachMode(0), m_bCompressAutoFolder(0),
      m_bCompressAfterOpen(0), m_bCompressNonCompress(1),
      m_nFolderCompressType(1), m_bFolderCompressSamePath(0), m_bFolderCompressEachMode(0),
      m_bFolderCompressAfterOpen(0), m_bFolderCompressNonCompress(1),
      m_nItemCompressType(1), m_bItemCompressSamePath(0), m_bItemCompressAutoFolder(0), m_bItemCompressAfterOpen(0),
      m_bItemCompressNonCompress(1),
      m_bDivideSamePath(0), m_bDivideAutoFolder(1), m_nDivideOwnSize(1), m_nDivideSizeMode(1),
      m_nDivideFormatType(1), m_nDivideOwnType(3), m_bDivideAfterOpen(0), m_nDivideRecType(1),
      m_pBookmarks(nullptr), m_nBookmarkCount(0),
      m_pLaunchers(nullptr), m_nLauncherCount(0),
      m_pUrls(nullptr), m_nUrlCount(0),
      m_p7zCommands(nullptr), m_n7zCommandCount(0),
      m_pZipCommands(nullptr), m_nZipCommandCount(0),
      m_bNoFlatExtract(0), m_nGcaKeyKind(0), FilerMode(1),
      // Set by the command that starts the job that reads them; 0 means none.
      CompressSource(0), m_nCrcMode(0), m_nMemoryReleaseLevel(0),
      m_bErrorLogged(0) {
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
  m_nPasswordMask = ProfileInt("Setting", "PasswordMask", 0);
  m_strSettingSelectedFolder = ProfileString("Setting", "SelectedFolder", theApp.GetDesktopFolder());
  m_bMakeFileOpen = ProfileInt("Setting", "MakeFileOpen", 0);
  m_bMakeFolderOpen = ProfileInt("Setting", "MakeFolderOpen", 0);

  m_nMenuStyle = ProfileShort("Style", "MenuStyle", 2);
  m_nDriveStyle = ProfileShort("Style", "DriveStyle", 1);
  m_nUnpStyle = ProfileShort("Style", "UnpStyle", 1);

  LoadToolOrders(m_pFileTools, m_nFileToolCount, kFileToolDefaults, "FileTool");
  LoadToolOrders(m_pFolderTools, m_nFolderToolCount, kFolderToolDefaults, "FolderTool");
  LoadToolOrders(m_pItemTools, m_nItemToolCount, kItemToolDefaults, "ItemTool");

  m_bIEOn = ProfileInt("URLJump", "IEOn", 1);
  m_strBrowserPath = ProfileString("URLJump", "BrowserPath", "");

  m_nNetStatMode = ProfileShort("NetworkCommand", "NetStatMode", 1);
  m_nIpConfigMode = ProfileShort("NetworkCommand", "IPConfigMode", 1);
  m_nPingMode = ProfileShort("NetworkCommand", "PingMode", 1);
  m_nTraceRtMode = ProfileShort("NetworkCommand", "TraceRtMode", 1);

  m_nDragAndDropMode = ProfileShort("DragAndDrop", "Mode", 1);
  m_bDragAndDropAfterOpen = ProfileInt("DragAndDrop", "AfterOpen", 1);
  m_bDragAndDropSamePath = ProfileInt("DragAndDrop", "SamePath", 0);
  m_bDragAndDropAutoFolder = ProfileInt("DragAndDrop", "AutoFolder", 1);
  m_strDragAndDropMakeFolder = ProfileString("DragAndDrop", "MakeFolder", theApp.GetDesktopFolder());
  m_bDragAndDropAfterOpenCompress = ProfileInt("DragAndDrop", "AfterOpenCompress", 0);
  m_bDragAndDropSamePathCompress = ProfileInt("DragAndDrop", "SamePathCompress", 0);
  m_bDragAndDropNonCompress = ProfileInt("DragAndDrop", "NonCompress", 1);
  m_nDragAndDropCompressType = ProfileShort("DragAndDrop", "CompressType", 1);
  m_strDragAndDropMakeFolderCompress =
      ProfileString("DragAndDrop", "MakeFolderCompress", theApp.GetDesktopFolder());

  m_bNotLsExt = ProfileInt("Sort", "NotLsExt", 1);
  m_bNotLsFile = ProfileInt("Sort", "NotLsFile", 1);
  m_bNotLs = ProfileInt("Sort", "NotLs", 1);
  m_nFileOrder = ProfileShort("Sort", "FileOrder", 1);
  m_nExtOrder = ProfileShort("Sort", "ExtOrder", 1);
  m_nSizeOrder = ProfileShort("Sort", "SizeOrder", 1);
  m_nModifyOrder = ProfileShort("Sort", "ModifyOrder", 1);

  m_strDefUnCompressPath = ProfileString("DefaultPath", "UnCompress", theApp.GetDesktopFolder());
  m_strDefUnitUnCompressPath = ProfileString("DefaultPath", "UnUnitCompress", theApp.GetDesktopFolder());
  m_strDefCompressPath = ProfileString("DefaultPath", "Compress", theApp.GetDesktopFolder());
  m_strDefFolderCompressPath = ProfileString("DefaultPath", "FolderCompress", theApp.GetDesktopFolder());
  m_strDefItemCompressPath = ProfileString("DefaultPath", "ItemCompress", theApp.GetDesktopFolder());
  m_strDefDividePath = ProfileString("DefaultPath", "Divide", theApp.GetDesktopFolder());

  m_bOneFolderCheck = ProfileInt("UnCompressOption", "OneFolderCheck", 1);
  m_bOneFile = ProfileInt("UnCompressOption", "OneFile", 1);
  m_bOneFolder = ProfileInt("UnCompressOption", "OneFolder", 1);
  m_bTailDegit = ProfileInt("UnCompressOption", "TailDegit", 0);
  m_bTailChar = ProfileInt("UnCompressOption", "TailChar", 0);
  m_strDeleteChar = ProfileString("UnCompressOption", "DeleteChar", "_-");
  m_bMultiCommon = ProfileInt("UnCompressOption", "MultiCommon", 0);

  m_strMakeTempPath = ProfileString("TempPath", "MakeTempPath", theApp.GetProgramFolder());
  m_bTempPathOS = ProfileInt("TempPath", "TempPathOS", 1);

  m_bNotShowSystem = ProfileInt("View", "NotShowSystem", 1);
  m_bNotShowHidden = ProfileInt("View", "NotShowHidden", 1);
  m_bForeGround = ProfileInt("View", "ForeGround", 0);
  m_bTaskTray = ProfileInt("View", "TaskTray", 0);

  m_nFileTypeSize = ProfileIntInRange("Buffer", "FileTypeSize", 100, MIN_READ_KB, MAX_READ_KB);
  m_nTextReadSize = ProfileIntInRange("Buffer", "TextReadSize", 10, MIN_READ_KB, MAX_READ_KB);
  m_nBinaryReadSize = ProfileIntInRange("Buffer", "BinaryReadSize", 1, MIN_READ_KB, MAX_READ_KB);

  m_bAllMode = ProfileInt("FileFilter", "AllMode", 1);
  m_bEncodeMode = ProfileInt("FileFilter", "EncodeMode", 0);
  m_bImageMode = ProfileInt("FileFilter", "ImageMode", 0);
  m_bTextMode = ProfileInt("FileFilter", "TextMode", 0);
  m_bUserMode1 = ProfileInt("FileFilter", "UserMode1", 0);
  m_bUserMode2 = ProfileInt("FileFilter", "UserMode2", 0);
  m_bUserMode3 = ProfileInt("FileFilter", "UserMode3", 0);
  m_bMovieMode = ProfileInt("FileFilter", "MovieMode", 0);
  m_bMusicMode = ProfileInt("FileFilter", "MusicMode", 0);
  m_bExeMode = ProfileInt("FileFilter", "ExeMode", 0);
  m_nFilterMode = ProfileShort("FileFilter", "FilterMode", 1);

  m_bWinRAR = ProfileInt("ExCompress", "bWinRAR", 0);
  m_bGcac = ProfileInt("ExCompress", "bgcac", 0);
  m_b7z = ProfileInt("ExCompress", "b7z", 0);

  m_bDeleteNotePad = ProfileInt("ExOpen", "DeleteNotePad", 0);
  m_bOpenFile[0] = ProfileInt("ExOpen", "bOpenFile1", 0);
  m_bOpenFile[1] = ProfileInt("ExOpen", "bOpenFile2", 0);
  m_bOpenFile[2] = ProfileInt("ExOpen", "bOpenFile3", 0);

  for (CImageList& iml : m_imlOpenWith) iml.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);

  m_bZipPassword = ProfileInt("CompressOption", "ZipPassword", 0);
  m_nZipLevel = ProfileShort("CompressOption", "ZipLevel", 9);
  m_nLzhLevel = ProfileShort("CompressOption", "LzhLevel", 2);
  m_nLzhHeader = ProfileShort("CompressOption", "LzhHeader", 2);
  m_nCabKind = ProfileShort("CompressOption", "CabKind", 1);
  m_nLzxLevel = ProfileShortInRange("CompressOption", "LzxLevel", 21, MIN_LZX_LEVEL, MAX_LZX_LEVEL);
  m_nGZipLevel = ProfileShort("CompressOption", "GZipLevel", 9);
  m_nBZip2Block = ProfileShortInRange("CompressOption", "BZip2Block", 9, MIN_BZIP2_BLOCK, MAX_BZIP2_BLOCK);

  m_bRarLock = ProfileInt("CompressOption2", "RarLock", 0);
  m_bRarSolid = ProfileInt("CompressOption2", "RarSolid", 0);
  m_bRarFileNameCrypt = ProfileInt("CompressOption2", "RarFileNameCrypt", 0);
  m_bRarRecovery = ProfileInt("CompressOption2", "RarRecovery", 0);
  m_bRarPassword = ProfileInt("CompressOption2", "RarPassword", 0);
  m_nRarLevel = ProfileShort("CompressOption2", "RarLevel", 6);
  m_bRarMulti = ProfileInt("CompressOption2", "RarMulti", 0);
  m_nRarMultiSize = ProfileIntInRange("CompressOption2", "RarMultiSize", 1, MIN_OWN_SIZE, MAX_OWN_SIZE);
  m_nRarMultiUnit = ProfileShortInRange("CompressOption2", "RarMultiUnit", 3, MIN_SIZE_UNIT, MAX_SIZE_UNIT);
  m_bGcaPassword = ProfileInt("CompressOption2", "GcaPassword", 0);
  m_nGcaMode = ProfileShort("CompressOption2", "GcaMode", 2);
  m_bGcaOptimize = ProfileInt("CompressOption2", "GcaOptimize", 1);
  m_bGcaHeader = ProfileInt("CompressOption2", "GcaHeader", 1);
  m_n7zMode = ProfileShort("CompressOption2", "7zMode", 1);
  m_n7zMethod7z = ProfileShort("CompressOption2", "7z_Method_7z", 1);
  m_n7zMethodZip = ProfileShort("CompressOption2", "7z_Method_Zip", 1);
  m_str7zCommand = ProfileString("CompressOption2", "7zCommand", "a -mx");
  m_b7zHeaderCompress = ProfileInt("CompressOption2", "7zHeaderCompress", 1);
  m_b7zSolid = ProfileInt("CompressOption2", "7zSolid", 1);
  m_b7zHeaderFullCompress = ProfileInt("CompressOption2", "7zHeaderFullCompress", 0);
  m_b7zHeaderEncrypt = ProfileInt("CompressOption2", "7zHeaderEncrypt", 0);
  m_b7zPassword = ProfileInt("CompressOption2", "7zPassword", 0);
  m_b7zThread = ProfileInt("CompressOption2", "7zThread", 0);

  m_nRarRecMode = ProfileShort("RarDetail", "RecMode", 1);
  m_nRarDicMode = ProfileShortInRange("RarDetail", "DicMode", 7, MIN_DICTIONARY, MAX_DICTIONARY);
  m_nRarRecPer = ProfileShortInRange("RarDetail", "RecPer", 1, MIN_RECOVERY_PERCENT, MAX_RECOVERY_PERCENT);

  m_bBase64Jis = ProfileInt("TextEncodeOption", "Base64JIS", 0);
  m_nBase64LineLength = ProfileShortInRange("TextEncodeOption", "Base64LF", 76, MIN_LINE_LENGTH, MAX_LINE_LENGTH);
  m_nBase64Header = ProfileShort("TextEncodeOption", "Base64Header", 1);
  m_nBase64Attribution = ProfileShort("TextEncodeOption", "Base64Attribution", 644);
  m_bUueSize = ProfileInt("TextEncodeOption", "UUESize", 1);
  m_nUueAttribution = ProfileShort("TextEncodeOption", "UUEAttribution", 644);
  m_bXxeSize = ProfileInt("TextEncodeOption", "XXESize", 1);
  m_nXxeAttribution = ProfileShort("TextEncodeOption", "XXEAttribution", 644);
  m_nBinHexSign = ProfileShort("TextEncodeOption", "BinHexSign", 1);

  m_bUnCompressSamePath = ProfileInt("UnCompress", "SamePath", 0);
  m_bUnCompressAutoFolder = ProfileInt("UnCompress", "AutoFolder", 1);
  m_bUnCompressAfterOpen = ProfileInt("UnCompress", "AfterOpen", 0);

  m_bUnitUnCompressSamePath = ProfileInt("UnitUnCompress", "SamePath", 0);
  m_bUnitUnCompressAutoFolder = ProfileInt("UnitUnCompress", "AutoFolder", 1);
  m_bUnitUnCompressNotFolder = ProfileInt("UnitUnCompress", "NotFolder", 1);
  m_bUnitUnCompressAfterOpen = ProfileInt("UnitUnCompress", "AfterOpen", 0);

  m_nCompressType = ProfileShort("Compress", "CompressType", 1);
  m_bCompressSamePath = ProfileInt("Compress", "SamePath", 0);
  m_bCompressEachMode = ProfileInt("Compress", "EachMode", 0);
  m_bCompressAutoFolder = ProfileInt("Compress", "AutoFolder", 0);
  m_bCompressAfterOpen = ProfileInt("Compress", "AfterOpen", 0);
  m_bCompressNonCompress = ProfileInt("Compress", "NonCompress", 1);

  m_nFolderCompressType = ProfileShort("FolderCompress", "CompressType", 1);
  m_bFolderCompressSamePath = ProfileInt("FolderCompress", "SamePath", 0);
  m_bFolderCompressEachMode = ProfileInt("FolderCompress", "EachMode", 0);
  m_bFolderCompressAfterOpen = ProfileInt("FolderCompress", "AfterOpen", 0);
  m_bFolderCompressNonCompress = ProfileInt("FolderCompress", "NonCompress", 1);

  m_nItemCompressType = ProfileShort("ItemCompress", "CompressType", 1);
  m_bItemCompressSamePath = ProfileInt("ItemCompress", "SamePath", 0);
  m_bItemCompressAutoFolder = ProfileInt("ItemCompress", "AutoFolder", 0);
  m_bItemCompressAfterOpen = ProfileInt("ItemCompress", "AfterOpen", 0);
  m_bItemCompressNonCompress = ProfileInt("ItemCompress", "NonCompress", 1);

  m_bDivideSamePath = ProfileInt("Divide", "SamePath", 0);
  m_bDivideAutoFolder = ProfileInt("Divide", "AutoFolder", 1);
  m_nDivideOwnSize = ProfileIntInRange("Divide", "OwnSize", 1, MIN_OWN_SIZE, MAX_OWN_SIZE);
  m_nDivideSizeMode = ProfileShort("Divide", "SizeMode", 1);
  m_nDivideFormatType = ProfileShortInRange("Divide", "FormatType", 1, MIN_PRESET_SIZE, MAX_PRESET_SIZE);
  m_nDivideOwnType = ProfileShortInRange("Divide", "OwnType", 3, MIN_SIZE_UNIT, MAX_SIZE_UNIT);
  m_bDivideAfterOpen = ProfileInt("Divide", "AfterOpen", 0);
  m_nDivideRecType = ProfileInt("Divide", "RecType", 1);

  LoadListFiles();
  LoadHistories();
}

void CAppSettings::SaveSelectedFolder() {
  WriteProfileText("Setting", "SelectedFolder", m_strSettingSelectedFolder);
}
