// The program's one settings record: every value of "BrineFarrow.ini", the lists of
// the list files in "設定" beside the program, and the path and host histories.
// What one job is to do travels in its request, never here.
//
// Load reads everything once at start-up. Whoever changes a value writes it at
// once through Save: the key table in AppSettings.cpp names every key of the INI
// file once, for reading, writing and copying alike. Each list file is rewritten
// whole by its own Save method.
#pragma once

#include <afx.h>
#include <afxcmn.h>

#include "JobCodes.h"
#include "ListFile.h"
#include "PathHistory.h"

// One entry of a popup-tool order ([FileTool], [FolderTool], [ItemTool]).
struct ToolOrder {
  short nNo = 0;
  short nMode = 0;
};

enum { FILE_TOOL_COUNT = 3, FOLDER_TOOL_COUNT = 2, ITEM_TOOL_COUNT = 3 };
enum { OPEN_WITH_COUNT = 3 };

// The sections of "BrineFarrow.ini" whose single values the key table holds.
enum class SettingSection : short {
  Setting, Style, URLJump, NetworkCommand, DragAndDrop, Sort, DefaultPath, UnCompressOption, TempPath, View,
  Buffer, FileFilter, ExCompress, ExOpen, CompressOption, CompressOption2, RarDetail, TextEncodeOption,
  UnCompress, UnitUnCompress, Compress, FolderCompress, ItemCompress, Divide,
};

class CAppSettings {
public:
  CAppSettings();
  virtual ~CAppSettings();
  CAppSettings(const CAppSettings&) = delete;
  CAppSettings& operator=(const CAppSettings&) = delete;

  void Load();

  // ---- Writers of the INI file, each key as the key table names it ----
  // One key, by its field; FALSE when it could not be written.
  BOOL Save(int CAppSettings::*pField) const;
  BOOL Save(short CAppSettings::*pField) const;
  BOOL Save(CString CAppSettings::*pField) const;
  BOOL Save(CompressFormat CAppSettings::*pField) const;
  BOOL Save(FolderFormat CAppSettings::*pField) const;
  // Every key of the section in the table's order, which is the order in which a
  // file without them gets them. Keys the program only reads are left alone.
  void Save(SettingSection section) const;
  // A popup-tool order (m_pFileTools, m_pFolderTools, m_pItemTools) whole.
  void SaveToolOrders(ToolOrder* CAppSettings::*pOrders) const;
  void SaveOpenWithFlags() const;
  // Every single value, tool order and open-with flag; the histories and list
  // files keep their own writers.
  void SaveAll() const;

  // The values the key table names (of one section, or all), taken from another
  // record; the histories and list files stay as they are.
  void CopyFrom(const CAppSettings& other, SettingSection section);
  void CopyFrom(const CAppSettings& other);

  // ---- Writers of the histories and list files ----
  // The count key alone, as it stands.
  void SaveHistoryCount(const HistoryList& list) const;
  // The folder where the next start opens.
  void RememberStartFolder(const CString& strFolder);

  void AddUnCompPath(CString strPath);
  void AddUnCompDADPath(CString strPath);
  void AddCompDADPath(CString strPath);
  void AddUnitUnCompPath(CString strPath);
  void AddCompPath(CString strPath);
  void AddFolderCompPath(CString strPath);
  void AddItemCompPath(CString strPath);
  void AddDividePath(CString strPath);
  void AddTempPath(CString strPath);
  void AddCompDefPath(CString strPath);
  void AddFolderCompDefPath(CString strPath);
  void AddItemCompDefPath(CString strPath);
  void AddUnCompDefPath(CString strPath);
  void AddDivideDefPath(CString strPath);
  void AddUnitUnCompDefPath(CString strPath);
  void AddPingAddress(CString strHost);
  void AddTraceRtAddress(CString strHost);
  void AddNSLookUpAddress(CString strHost);

  // The list-file writers report whether every key was written; each failure
  // has already been shown in a message box.
  BOOL AddBookmark(CString strTitle, CString strPath);
  BOOL SaveBookmarkList();
  void PruneBookmarks();
  BOOL AddLauncher(CString strTitle, CString strPath, short nAttribute);
  BOOL SaveLauncherList();
  void PruneLaunchers();
  BOOL SaveUrlList();
  BOOL Save7zCommandList();
  BOOL SaveZipCommandList();
  BOOL SaveFilterList();
  BOOL SaveNonCompressList();
  BOOL SaveArchiverList();
  BOOL SaveOpenFileList();

  // ---- [Setting] ----
  int m_nPasswordMask;                  // PasswordMask
  // SelectedFolder: the folder the filer opens at its next start, with trailing
  // backslash. The current folder is the window's; it is written here when the
  // window remembers it (RememberStartFolder) and read at the start alone.
  CString m_strSettingSelectedFolder;
  BOOL m_bMakeFileOpen;                 // MakeFileOpen
  BOOL m_bMakeFolderOpen;               // MakeFolderOpen

  // ---- [Style] ----
  short m_nMenuStyle;   // MenuStyle: 1 Luna, 2 classic
  short m_nDriveStyle;  // DriveStyle
  short m_nUnpStyle;    // UnpStyle: 1 archive list box, 2 archive list view

  // ---- [FileTool], [FolderTool], [ItemTool]: always allocated ----
  ToolOrder* m_pFileTools;  // FileToolNo<i>, FileToolMode<i>
  int m_nFileToolCount;
  ToolOrder* m_pFolderTools;  // FolderToolNo<i>, FolderToolMode<i>
  int m_nFolderToolCount;
  ToolOrder* m_pItemTools;  // ItemToolNo<i>, ItemToolMode<i>
  int m_nItemToolCount;

  // ---- [URLJump] ----
  BOOL m_bIEOn;              // IEOn
  CString m_strBrowserPath;  // BrowserPath

  // ---- [NetworkCommand]: 1-based switch indexes ----
  short m_nTraceRtMode;   // TraceRtMode
  short m_nNetStatMode;   // NetStatMode
  short m_nIpConfigMode;  // IPConfigMode
  short m_nPingMode;      // PingMode

  // ---- [DragAndDrop] ----
  short m_nDragAndDropMode;                    // Mode: 1 extract/compress and end, 2 start normally
  BOOL m_bDragAndDropAfterOpen;                // AfterOpen
  BOOL m_bDragAndDropSamePath;                 // SamePath
  BOOL m_bDragAndDropAutoFolder;               // AutoFolder
  CString m_strDragAndDropMakeFolder;          // MakeFolder
  BOOL m_bDragAndDropAfterOpenCompress;        // AfterOpenCompress
  BOOL m_bDragAndDropSamePathCompress;         // SamePathCompress
  BOOL m_bDragAndDropNonCompress;              // NonCompress
  FolderFormat m_nDragAndDropCompressType;     // CompressType
  CString m_strDragAndDropMakeFolderCompress;  // MakeFolderCompress

  // ---- [Sort] ----
  BOOL m_bNotLsExt;       // NotLsExt
  BOOL m_bNotLsFile;      // NotLsFile
  BOOL m_bNotLs;          // NotLs
  short m_nFileOrder;     // FileOrder
  short m_nExtOrder;      // ExtOrder
  short m_nSizeOrder;     // SizeOrder
  short m_nModifyOrder;   // ModifyOrder

  // ---- [DefaultPath] ----
  CString m_strDefUnCompressPath;      // UnCompress
  CString m_strDefUnitUnCompressPath;  // UnUnitCompress
  CString m_strDefCompressPath;        // Compress
  CString m_strDefFolderCompressPath;  // FolderCompress
  CString m_strDefItemCompressPath;    // ItemCompress
  CString m_strDefDividePath;          // Divide

  // ---- [UnCompressOption] ----
  BOOL m_bOneFolderCheck;   // OneFolderCheck
  BOOL m_bOneFile;          // OneFile
  BOOL m_bOneFolder;        // OneFolder
  BOOL m_bTailDegit;        // TailDegit
  BOOL m_bTailChar;         // TailChar
  CString m_strDeleteChar;  // DeleteChar
  BOOL m_bMultiCommon;      // MultiCommon

  // ---- [TempPath] ----
  CString m_strMakeTempPath;  // MakeTempPath
  BOOL m_bTempPathOS;         // TempPathOS

  // ---- [View] ----
  BOOL m_bNotShowSystem;  // NotShowSystem
  BOOL m_bNotShowHidden;  // NotShowHidden
  BOOL m_bForeGround;     // ForeGround
  BOOL m_bTaskTray;       // TaskTray

  // ---- [Buffer]: KB, 1..1024 ----
  int m_nFileTypeSize;    // FileTypeSize
  int m_nTextReadSize;    // TextReadSize
  int m_nBinaryReadSize;  // BinaryReadSize

  // ---- [FileFilter] ----
  BOOL m_bAllMode;     // AllMode
  BOOL m_bEncodeMode;  // EncodeMode
  BOOL m_bImageMode;   // ImageMode
  BOOL m_bTextMode;    // TextMode
  BOOL m_bUserMode1;   // UserMode1
  BOOL m_bUserMode2;   // UserMode2
  BOOL m_bUserMode3;   // UserMode3
  BOOL m_bMovieMode;   // MovieMode
  BOOL m_bMusicMode;   // MusicMode
  BOOL m_bExeMode;     // ExeMode
  short m_nFilterMode; // FilterMode

  // ---- [ExCompress] ----
  BOOL m_bWinRAR;  // bWinRAR
  BOOL m_bGcac;    // bgcac
  BOOL m_b7z;      // b7z

  // ---- [ExOpen] ----
  BOOL m_bDeleteNotePad;               // DeleteNotePad
  BOOL m_bOpenFile[OPEN_WITH_COUNT];   // bOpenFile1 .. bOpenFile3

  // Small icons of the three open-with programs; filled by whoever shows them.
  CImageList m_imlOpenWith[OPEN_WITH_COUNT];

  // ---- [CompressOption] ----
  BOOL m_bZipPassword;   // ZipPassword
  short m_nZipLevel;     // ZipLevel
  short m_nLzhLevel;     // LzhLevel
  short m_nLzhHeader;    // LzhHeader
  short m_nCabKind;      // CabKind: 1 LZX, 2 MSZIP, other none
  short m_nLzxLevel;     // LzxLevel, 15..21
  short m_nGZipLevel;    // GZipLevel
  short m_nBZip2Block;   // BZip2Block, 1..9 (100 KB units)

  // ---- [CompressOption2] ----
  BOOL m_bRarLock;               // RarLock
  BOOL m_bRarSolid;              // RarSolid
  BOOL m_bRarFileNameCrypt;      // RarFileNameCrypt
  BOOL m_bRarRecovery;           // RarRecovery
  BOOL m_bRarPassword;           // RarPassword
  short m_nRarLevel;             // RarLevel
  BOOL m_bRarMulti;              // RarMulti
  int m_nRarMultiSize;           // RarMultiSize, 1..1024
  short m_nRarMultiUnit;         // RarMultiUnit
  BOOL m_bGcaPassword;           // GcaPassword
  short m_nGcaMode;              // GcaMode
  BOOL m_bGcaOptimize;           // GcaOptimize
  BOOL m_bGcaHeader;             // GcaHeader
  CString m_strGcaDefaultKey;    // GcaDefaultKey: key text of archives made without a password
  short m_n7zMode;               // 7zMode: 1 7z, 2 ZIP
  short m_n7zMethod7z;           // 7z_Method_7z
  short m_n7zMethodZip;          // 7z_Method_Zip
  CString m_str7zCommand;        // 7zCommand
  BOOL m_b7zHeaderCompress;      // 7zHeaderCompress
  BOOL m_b7zSolid;               // 7zSolid
  BOOL m_b7zHeaderFullCompress;  // 7zHeaderFullCompress
  BOOL m_b7zHeaderEncrypt;       // 7zHeaderEncrypt
  BOOL m_b7zPassword;            // 7zPassword
  BOOL m_b7zThread;              // 7zThread

  // ---- [RarDetail] ----
  short m_nRarRecMode;  // RecMode: 1 automatic, 2 manual
  short m_nRarDicMode;  // DicMode, 1..7
  short m_nRarRecPer;   // RecPer, 1..10 per cent

  // ---- [TextEncodeOption] ----
  BOOL m_bBase64Jis;            // Base64JIS
  short m_nBase64LineLength;    // Base64LF, 1..1024
  short m_nBase64Header;        // Base64Header
  short m_nBase64Attribution;   // Base64Attribution
  BOOL m_bUueSize;              // UUESize
  short m_nUueAttribution;      // UUEAttribution
  BOOL m_bXxeSize;              // XXESize
  short m_nXxeAttribution;      // XXEAttribution
  short m_nBinHexSign;          // BinHexSign

  // ---- [UnCompress] ----
  BOOL m_bUnCompressSamePath;    // SamePath
  BOOL m_bUnCompressAutoFolder;  // AutoFolder
  BOOL m_bUnCompressAfterOpen;   // AfterOpen

  // ---- [UnitUnCompress] ----
  BOOL m_bUnitUnCompressSamePath;    // SamePath
  BOOL m_bUnitUnCompressAutoFolder;  // AutoFolder
  BOOL m_bUnitUnCompressNotFolder;   // NotFolder
  BOOL m_bUnitUnCompressAfterOpen;   // AfterOpen

  // ---- [Compress] ----
  CompressFormat m_nCompressType;  // CompressType
  BOOL m_bCompressSamePath;     // SamePath
  BOOL m_bCompressEachMode;     // EachMode
  BOOL m_bCompressAutoFolder;   // AutoFolder
  BOOL m_bCompressAfterOpen;    // AfterOpen
  BOOL m_bCompressNonCompress;  // NonCompress

  // ---- [FolderCompress] ----
  FolderFormat m_nFolderCompressType;  // CompressType
  BOOL m_bFolderCompressSamePath;     // SamePath
  BOOL m_bFolderCompressEachMode;     // EachMode
  BOOL m_bFolderCompressAfterOpen;    // AfterOpen
  BOOL m_bFolderCompressNonCompress;  // NonCompress

  // ---- [ItemCompress] ----
  FolderFormat m_nItemCompressType;  // CompressType
  BOOL m_bItemCompressSamePath;     // SamePath
  BOOL m_bItemCompressAutoFolder;   // AutoFolder
  BOOL m_bItemCompressAfterOpen;    // AfterOpen
  BOOL m_bItemCompressNonCompress;  // NonCompress

  // ---- [Divide] ----
  BOOL m_bDivideSamePath;     // SamePath
  BOOL m_bDivideAutoFolder;   // AutoFolder
  int m_nDivideOwnSize;       // OwnSize, 1..1024 "OwnType" units
  short m_nDivideSizeMode;    // SizeMode: 1 preset, 2 own size
  short m_nDivideFormatType;  // FormatType: preset 1-9
  short m_nDivideOwnType;     // OwnType: 1 byte, 2 KB, 3 MB
  BOOL m_bDivideAfterOpen;    // AfterOpen
  int m_nDivideRecType;       // RecType: 1 join program, 2 batch file

  // ---- Histories, each in its own "...Record" section ----
  HistoryList m_TempPaths;
  HistoryList m_UnCompPaths;
  HistoryList m_UnCompDADPaths;
  HistoryList m_UnCompDefPaths;
  HistoryList m_CompPaths;
  HistoryList m_CompDADPaths;
  HistoryList m_CompDefPaths;
  HistoryList m_FolderCompDefPaths;
  HistoryList m_FolderCompPaths;
  HistoryList m_ItemCompDefPaths;
  HistoryList m_ItemCompPaths;
  HistoryList m_UnitUnCompPaths;
  HistoryList m_UnitUnCompDefPaths;
  HistoryList m_DividePaths;
  HistoryList m_DivideDefPaths;
  HistoryList m_PingAddresses;
  HistoryList m_TraceRtAddresses;
  HistoryList m_NSLookUpAddresses;

  // ---- Counted list files: arrays made with new[], NULL while the count is 0 ----
  TitledPath* m_pBookmarks;  // bookmark_list.ini
  int m_nBookmarkCount;
  LauncherEntry* m_pLaunchers;  // launcher_list.ini
  int m_nLauncherCount;
  TitledPath* m_pUrls;  // url_list.ini: path is the URL
  int m_nUrlCount;
  CommandTemplate* m_p7zCommands;  // 7z_command_list.ini
  int m_n7zCommandCount;
  CommandTemplate* m_pZipCommands;  // zip_command_list.ini
  int m_nZipCommandCount;

  // ---- Single-value list files ----
  CString m_strRarPath;    // archiver_list.ini WinRAR
  CString m_strGcacPath;   // archiver_list.ini gcac
  CString m_str7zPath;     // archiver_list.ini 7z
  CString m_strOpenFile[OPEN_WITH_COUNT];       // open_file_list.ini OpenFile1 .. OpenFile3
  CString m_strOpenFileTitle[OPEN_WITH_COUNT];  // open_file_list.ini OpenFileTitle1 .. OpenFileTitle3
  CString m_strEncodeFilter;  // filter_list.ini: pattern lists, each pattern followed by "/"
  CString m_strImageFilter;
  CString m_strMovieFilter;
  CString m_strMusicFilter;
  CString m_strTextFilter;
  CString m_strExeFilter;
  CString m_strUser1Filter;
  CString m_strUser2Filter;
  CString m_strUser3Filter;
  CString m_strNonCompressList;  // non_compress_list.ini Filter

private:
  void LoadListFiles();
  void LoadHistories();
  void AddToHistory(HistoryList& list, const CString& strItem);
};
