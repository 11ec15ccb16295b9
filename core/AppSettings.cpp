/*
 * Holds every single-value INI key in one table, kSettingKeys, with one row per key giving its
 * section, key name, kind, default, allowed range and a member pointer into CAppSettings. The
 * constructor, Load, the Save overloads, Save(section), SaveAll and CopyFrom all walk this same
 * table and pick the member pointer that matches the row's kind, so a key added to the table is
 * read, written and copied with no other change. The popup-tool orders and the open-with flags are
 * arrays, so they have their own small tables, kToolOrders and kOpenFileFlagKeys, and their own
 * loops. Load must run after construction: it replaces every default, finds the desktop and
 * program folders through theApp, and ends by loading the list files and histories.
 */
#include "AppSettings.h"

#include <climits>

#include "BrineFarrowApp.h"
#include "SettingKeys.h"
#include "SettingsProfile.h"

namespace {

// Values that the program uses as sizes, counts or divisors. The pages that
// write them refuse anything outside these ranges, but the file may have been
// edited by hand: such a value gets its default instead of a zero-sized buffer,
// an endless loop or an overflow further on.
enum {
  // The three [Buffer] read sizes share this 1..1024 KB range; a value of 0 read from the file
  // would otherwise become an empty read buffer.
  MIN_READ_KB = 1, MAX_READ_KB = 1024,
  MIN_LINE_LENGTH = 1, MAX_LINE_LENGTH = 1024,
  // LzxLevel alone uses this range; its default of 21 is the top of the range.
  MIN_LZX_LEVEL = 15, MAX_LZX_LEVEL = 21,
  MIN_BZIP2_BLOCK = 1, MAX_BZIP2_BLOCK = 9,
  MIN_OWN_SIZE = 1, MAX_OWN_SIZE = 1024,
  // Shared by RarMultiUnit and Divide's OwnType, whose header comment gives 1 byte, 2 KB, 3 MB;
  // both default to 3.
  MIN_SIZE_UNIT = 1, MAX_SIZE_UNIT = 3,
  MIN_PRESET_SIZE = 1, MAX_PRESET_SIZE = 9,
  MIN_DICTIONARY = 1, MAX_DICTIONARY = 7,
  MIN_RECOVERY_PERCENT = 1, MAX_RECOVERY_PERCENT = 10,
};

using S = SettingSection;

// Each section's name in the file, in the order of SettingSection.
const LPCTSTR kSectionNames[] = {
    "Setting",  "Style",          "URLJump",         "NetworkCommand",   "DragAndDrop", "Sort",
    "DefaultPath", "UnCompressOption", "TempPath",   "View",             "Buffer",      "FileFilter",
    "ExCompress", "ExOpen",       "CompressOption",  "CompressOption2",  "RarDetail",   "TextEncodeOption",
    "UnCompress", "UnitUnCompress", "Compress",      "FolderCompress",   "ItemCompress", "Divide",
};
// Only the count is checked: a section added to the enum without a name fails to compile, but the
// names must still be put in enum order by hand, because SettingSectionName indexes this array by
// the enum's value.
static_assert(sizeof kSectionNames / sizeof kSectionNames[0] == static_cast<size_t>(S::Divide) + 1,
              "one name for each section");

// Each builder fills exactly one member pointer, the one that matches its kind, and leaves the
// others null; KeyOf and SaveKey rely on this. With lo and hi left out, the range is all of int,
// so the key takes any stored number.
constexpr SettingKey Int(S s, LPCTSTR k, int CAppSettings::*p, int d, int lo = INT_MIN, int hi = INT_MAX) {
  return {s, k, KEY_INT, p, nullptr, nullptr, d, nullptr, lo, hi, nullptr, nullptr, false};
}
// The default is kept as an int and narrowed to short only when it is applied; an unbounded short
// key takes the full short range.
constexpr SettingKey Short(S s, LPCTSTR k, short CAppSettings::*p, int d, int lo = SHRT_MIN, int hi = SHRT_MAX) {
  return {s, k, KEY_SHORT, nullptr, p, nullptr, d, nullptr, lo, hi, nullptr, nullptr, false};
}
// A text row's default is literal text; the range fields are zero and go unused, since text is
// never range-checked.
constexpr SettingKey Text(S s, LPCTSTR k, CString CAppSettings::*p, LPCTSTR d) {
  return {s, k, KEY_TEXT, nullptr, nullptr, p, 0, d, 0, 0, nullptr, nullptr, false};
}
// The same as Text, except bReadOnly: Load still reads the key, but Save(section), SaveAll and
// SaveField never write it back. CopyFrom still copies it.
constexpr SettingKey ReadOnlyText(S s, LPCTSTR k, CString CAppSettings::*p, LPCTSTR d) {
  return {s, k, KEY_TEXT, nullptr, nullptr, p, 0, d, 0, 0, nullptr, nullptr, true};
}
// No default text is stored. Load supplies the desktop folder, looked up when the file is read,
// and until then the constructor leaves the field empty.
constexpr SettingKey Desktop(S s, LPCTSTR k, CString CAppSettings::*p) {
  return {s, k, KEY_DESKTOP, nullptr, nullptr, p, 0, nullptr, 0, 0, nullptr, nullptr, false};
}
// Like Desktop, but the fallback is the program's folder. In the table, only MakeTempPath uses
// this kind.
constexpr SettingKey Program(S s, LPCTSTR k, CString CAppSettings::*p) {
  return {s, k, KEY_PROGRAM, nullptr, nullptr, p, 0, nullptr, 0, 0, nullptr, nullptr, false};
}
// The CompressType keys keep the number of their enum, read as a short was.
constexpr SettingKey Format(S s, LPCTSTR k, CompressFormat CAppSettings::*p, CompressFormat d) {
  // The enum's number is read through the short reader over the full short range, so any short in
  // the file is cast to CompressFormat as it stands.
  return {s, k, KEY_FORMAT, nullptr, nullptr, nullptr, d, nullptr, SHRT_MIN, SHRT_MAX, p, nullptr, false};
}
constexpr SettingKey Format(S s, LPCTSTR k, FolderFormat CAppSettings::*p, FolderFormat d) {
  return {s, k, KEY_FOLDER_FORMAT, nullptr, nullptr, nullptr, d, nullptr, SHRT_MIN, SHRT_MAX, nullptr, p, false};
}

}  // namespace

// Looks up the name by the enum's value. The argument must be a real SettingSection, because
// nothing here checks the index against the array.
LPCTSTR SettingSectionName(SettingSection section) { return kSectionNames[static_cast<int>(section)]; }

// Every single-value key. Within a section the keys stand in the order in which
// the program has always written them: a key new to the file goes to the end of
// its section, so this order is the file's. The popup-tool orders and the
// open-with flags, which are arrays, follow their own rules below.
const SettingKey kSettingKeys[] = {
    Int(S::Setting, "PasswordMask", &CAppSettings::m_nPasswordMask, 0),
    Desktop(S::Setting, "SelectedFolder", &CAppSettings::m_strSettingSelectedFolder),
    Int(S::Setting, "MakeFileOpen", &CAppSettings::m_bMakeFileOpen, 0),
    Int(S::Setting, "MakeFolderOpen", &CAppSettings::m_bMakeFolderOpen, 0),
    Short(S::Style, "MenuStyle", &CAppSettings::m_nMenuStyle, 2),
    Short(S::Style, "DriveStyle", &CAppSettings::m_nDriveStyle, 1),
    Short(S::Style, "UnpStyle", &CAppSettings::m_nUnpStyle, 1),
    Int(S::URLJump, "IEOn", &CAppSettings::m_bIEOn, 1),
    Text(S::URLJump, "BrowserPath", &CAppSettings::m_strBrowserPath, ""),
    Short(S::NetworkCommand, "NetStatMode", &CAppSettings::m_nNetStatMode, 1),
    Short(S::NetworkCommand, "IPConfigMode", &CAppSettings::m_nIpConfigMode, 1),
    Short(S::NetworkCommand, "PingMode", &CAppSettings::m_nPingMode, 1),
    Short(S::NetworkCommand, "TraceRtMode", &CAppSettings::m_nTraceRtMode, 1),
    Short(S::DragAndDrop, "Mode", &CAppSettings::m_nDragAndDropMode, 1),
    Int(S::DragAndDrop, "AfterOpen", &CAppSettings::m_bDragAndDropAfterOpen, 1),
    Int(S::DragAndDrop, "SamePath", &CAppSettings::m_bDragAndDropSamePath, 0),
    Int(S::DragAndDrop, "AutoFolder", &CAppSettings::m_bDragAndDropAutoFolder, 1),
    Desktop(S::DragAndDrop, "MakeFolder", &CAppSettings::m_strDragAndDropMakeFolder),
    Int(S::DragAndDrop, "AfterOpenCompress", &CAppSettings::m_bDragAndDropAfterOpenCompress, 0),
    Int(S::DragAndDrop, "SamePathCompress", &CAppSettings::m_bDragAndDropSamePathCompress, 0),
    Int(S::DragAndDrop, "NonCompress", &CAppSettings::m_bDragAndDropNonCompress, 1),
    Format(S::DragAndDrop, "CompressType", &CAppSettings::m_nDragAndDropCompressType, kFolderZip),
    Desktop(S::DragAndDrop, "MakeFolderCompress", &CAppSettings::m_strDragAndDropMakeFolderCompress),
    Int(S::Sort, "NotLsExt", &CAppSettings::m_bNotLsExt, 1),
    Int(S::Sort, "NotLsFile", &CAppSettings::m_bNotLsFile, 1),
    Int(S::Sort, "NotLs", &CAppSettings::m_bNotLs, 1),
    Short(S::Sort, "FileOrder", &CAppSettings::m_nFileOrder, 1),
    Short(S::Sort, "ExtOrder", &CAppSettings::m_nExtOrder, 1),
    Short(S::Sort, "SizeOrder", &CAppSettings::m_nSizeOrder, 1),
    Short(S::Sort, "ModifyOrder", &CAppSettings::m_nModifyOrder, 1),
    Desktop(S::DefaultPath, "UnCompress", &CAppSettings::m_strDefUnCompressPath),
    Desktop(S::DefaultPath, "UnUnitCompress", &CAppSettings::m_strDefUnitUnCompressPath),
    Desktop(S::DefaultPath, "Compress", &CAppSettings::m_strDefCompressPath),
    Desktop(S::DefaultPath, "FolderCompress", &CAppSettings::m_strDefFolderCompressPath),
    Desktop(S::DefaultPath, "ItemCompress", &CAppSettings::m_strDefItemCompressPath),
    Desktop(S::DefaultPath, "Divide", &CAppSettings::m_strDefDividePath),
    Int(S::UnCompressOption, "OneFolderCheck", &CAppSettings::m_bOneFolderCheck, 1),
    Int(S::UnCompressOption, "OneFile", &CAppSettings::m_bOneFile, 1),
    Int(S::UnCompressOption, "OneFolder", &CAppSettings::m_bOneFolder, 1),
    Int(S::UnCompressOption, "TailDegit", &CAppSettings::m_bTailDegit, 0),
    Int(S::UnCompressOption, "TailChar", &CAppSettings::m_bTailChar, 0),
    Text(S::UnCompressOption, "DeleteChar", &CAppSettings::m_strDeleteChar, "_-"),
    Int(S::UnCompressOption, "MultiCommon", &CAppSettings::m_bMultiCommon, 0),
    Program(S::TempPath, "MakeTempPath", &CAppSettings::m_strMakeTempPath),
    Int(S::TempPath, "TempPathOS", &CAppSettings::m_bTempPathOS, 1),
    Int(S::View, "NotShowSystem", &CAppSettings::m_bNotShowSystem, 1),
    Int(S::View, "NotShowHidden", &CAppSettings::m_bNotShowHidden, 1),
    Int(S::View, "ForeGround", &CAppSettings::m_bForeGround, 0),
    Int(S::View, "TaskTray", &CAppSettings::m_bTaskTray, 0),
    Int(S::Buffer, "FileTypeSize", &CAppSettings::m_nFileTypeSize, 100, MIN_READ_KB, MAX_READ_KB),
    Int(S::Buffer, "TextReadSize", &CAppSettings::m_nTextReadSize, 10, MIN_READ_KB, MAX_READ_KB),
    Int(S::Buffer, "BinaryReadSize", &CAppSettings::m_nBinaryReadSize, 1, MIN_READ_KB, MAX_READ_KB),
    Int(S::FileFilter, "AllMode", &CAppSettings::m_bAllMode, 1),
    Int(S::FileFilter, "EncodeMode", &CAppSettings::m_bEncodeMode, 0),
    Int(S::FileFilter, "ImageMode", &CAppSettings::m_bImageMode, 0),
    Int(S::FileFilter, "TextMode", &CAppSettings::m_bTextMode, 0),
    Int(S::FileFilter, "UserMode1", &CAppSettings::m_bUserMode1, 0),
    Int(S::FileFilter, "UserMode2", &CAppSettings::m_bUserMode2, 0),
    Int(S::FileFilter, "UserMode3", &CAppSettings::m_bUserMode3, 0),
    Int(S::FileFilter, "MovieMode", &CAppSettings::m_bMovieMode, 0),
    Int(S::FileFilter, "MusicMode", &CAppSettings::m_bMusicMode, 0),
    Int(S::FileFilter, "ExeMode", &CAppSettings::m_bExeMode, 0),
    Short(S::FileFilter, "FilterMode", &CAppSettings::m_nFilterMode, 1),
    Int(S::ExCompress, "bWinRAR", &CAppSettings::m_bWinRAR, 0),
    Int(S::ExCompress, "bgcac", &CAppSettings::m_bGcac, 0),
    Int(S::ExCompress, "b7z", &CAppSettings::m_b7z, 0),
    Int(S::ExOpen, "DeleteNotePad", &CAppSettings::m_bDeleteNotePad, 0),
    Short(S::CompressOption, "GZipLevel", &CAppSettings::m_nGZipLevel, 9),
    Short(S::CompressOption, "BZip2Block", &CAppSettings::m_nBZip2Block, 9, MIN_BZIP2_BLOCK, MAX_BZIP2_BLOCK),
    Int(S::CompressOption, "ZipPassword", &CAppSettings::m_bZipPassword, 0),
    Short(S::CompressOption, "ZipLevel", &CAppSettings::m_nZipLevel, 9),
    Short(S::CompressOption, "LzhLevel", &CAppSettings::m_nLzhLevel, 2),
    Short(S::CompressOption, "LzhHeader", &CAppSettings::m_nLzhHeader, 2),
    Short(S::CompressOption, "CabKind", &CAppSettings::m_nCabKind, 1),
    Short(S::CompressOption, "LzxLevel", &CAppSettings::m_nLzxLevel, 21, MIN_LZX_LEVEL, MAX_LZX_LEVEL),
    Int(S::CompressOption2, "RarLock", &CAppSettings::m_bRarLock, 0),
    Int(S::CompressOption2, "RarSolid", &CAppSettings::m_bRarSolid, 0),
    Int(S::CompressOption2, "RarFileNameCrypt", &CAppSettings::m_bRarFileNameCrypt, 0),
    Int(S::CompressOption2, "RarRecovery", &CAppSettings::m_bRarRecovery, 0),
    Int(S::CompressOption2, "RarPassword", &CAppSettings::m_bRarPassword, 0),
    Short(S::CompressOption2, "RarLevel", &CAppSettings::m_nRarLevel, 6),
    Int(S::CompressOption2, "RarMulti", &CAppSettings::m_bRarMulti, 0),
    Int(S::CompressOption2, "RarMultiSize", &CAppSettings::m_nRarMultiSize, 1, MIN_OWN_SIZE, MAX_OWN_SIZE),
    Short(S::CompressOption2, "RarMultiUnit", &CAppSettings::m_nRarMultiUnit, 3, MIN_SIZE_UNIT, MAX_SIZE_UNIT),
    Int(S::CompressOption2, "GcaPassword", &CAppSettings::m_bGcaPassword, 0),
    Short(S::CompressOption2, "GcaMode", &CAppSettings::m_nGcaMode, 2),
    Int(S::CompressOption2, "GcaOptimize", &CAppSettings::m_bGcaOptimize, 1),
    Int(S::CompressOption2, "GcaHeader", &CAppSettings::m_bGcaHeader, 1),
    // The key text of GCA archives made without a password (the format's own).
    ReadOnlyText(S::CompressOption2, "GcaDefaultKey", &CAppSettings::m_strGcaDefaultKey, "QwpTrvnMaxLudoYek"),
    Short(S::CompressOption2, "7zMode", &CAppSettings::m_n7zMode, 1),
    Short(S::CompressOption2, "7z_Method_7z", &CAppSettings::m_n7zMethod7z, 1),
    Short(S::CompressOption2, "7z_Method_Zip", &CAppSettings::m_n7zMethodZip, 1),
    Text(S::CompressOption2, "7zCommand", &CAppSettings::m_str7zCommand, "a -mx"),
    Int(S::CompressOption2, "7zHeaderCompress", &CAppSettings::m_b7zHeaderCompress, 1),
    Int(S::CompressOption2, "7zSolid", &CAppSettings::m_b7zSolid, 1),
    Int(S::CompressOption2, "7zHeaderFullCompress", &CAppSettings::m_b7zHeaderFullCompress, 0),
    Int(S::CompressOption2, "7zHeaderEncrypt", &CAppSettings::m_b7zHeaderEncrypt, 0),
    Int(S::CompressOption2, "7zPassword", &CAppSettings::m_b7zPassword, 0),
    Int(S::CompressOption2, "7zThread", &CAppSettings::m_b7zThread, 0),
    Short(S::RarDetail, "RecMode", &CAppSettings::m_nRarRecMode, 1),
    Short(S::RarDetail, "DicMode", &CAppSettings::m_nRarDicMode, 7, MIN_DICTIONARY, MAX_DICTIONARY),
    Short(S::RarDetail, "RecPer", &CAppSettings::m_nRarRecPer, 1, MIN_RECOVERY_PERCENT, MAX_RECOVERY_PERCENT),
    Int(S::TextEncodeOption, "Base64JIS", &CAppSettings::m_bBase64Jis, 0),
    Short(S::TextEncodeOption, "Base64LF", &CAppSettings::m_nBase64LineLength, 76, MIN_LINE_LENGTH, MAX_LINE_LENGTH),
    Short(S::TextEncodeOption, "Base64Header", &CAppSettings::m_nBase64Header, 1),
    Int(S::TextEncodeOption, "UUESize", &CAppSettings::m_bUueSize, 1),
    Int(S::TextEncodeOption, "XXESize", &CAppSettings::m_bXxeSize, 1),
    Short(S::TextEncodeOption, "Base64Attribution", &CAppSettings::m_nBase64Attribution, 644),
    Short(S::TextEncodeOption, "UUEAttribution", &CAppSettings::m_nUueAttribution, 644),
    Short(S::TextEncodeOption, "XXEAttribution", &CAppSettings::m_nXxeAttribution, 644),
    Short(S::TextEncodeOption, "BinHexSign", &CAppSettings::m_nBinHexSign, 1),
    Int(S::UnCompress, "SamePath", &CAppSettings::m_bUnCompressSamePath, 0),
    Int(S::UnCompress, "AutoFolder", &CAppSettings::m_bUnCompressAutoFolder, 1),
    Int(S::UnCompress, "AfterOpen", &CAppSettings::m_bUnCompressAfterOpen, 0),
    Int(S::UnitUnCompress, "SamePath", &CAppSettings::m_bUnitUnCompressSamePath, 0),
    Int(S::UnitUnCompress, "AutoFolder", &CAppSettings::m_bUnitUnCompressAutoFolder, 1),
    Int(S::UnitUnCompress, "NotFolder", &CAppSettings::m_bUnitUnCompressNotFolder, 1),
    Int(S::UnitUnCompress, "AfterOpen", &CAppSettings::m_bUnitUnCompressAfterOpen, 0),
    Format(S::Compress, "CompressType", &CAppSettings::m_nCompressType, kFormatZip),
    Int(S::Compress, "SamePath", &CAppSettings::m_bCompressSamePath, 0),
    Int(S::Compress, "EachMode", &CAppSettings::m_bCompressEachMode, 0),
    Int(S::Compress, "AutoFolder", &CAppSettings::m_bCompressAutoFolder, 0),
    Int(S::Compress, "AfterOpen", &CAppSettings::m_bCompressAfterOpen, 0),
    Int(S::Compress, "NonCompress", &CAppSettings::m_bCompressNonCompress, 1),
    Format(S::FolderCompress, "CompressType", &CAppSettings::m_nFolderCompressType, kFolderZip),
    Int(S::FolderCompress, "SamePath", &CAppSettings::m_bFolderCompressSamePath, 0),
    Int(S::FolderCompress, "EachMode", &CAppSettings::m_bFolderCompressEachMode, 0),
    Int(S::FolderCompress, "AfterOpen", &CAppSettings::m_bFolderCompressAfterOpen, 0),
    Int(S::FolderCompress, "NonCompress", &CAppSettings::m_bFolderCompressNonCompress, 1),
    Format(S::ItemCompress, "CompressType", &CAppSettings::m_nItemCompressType, kFolderZip),
    Int(S::ItemCompress, "SamePath", &CAppSettings::m_bItemCompressSamePath, 0),
    Int(S::ItemCompress, "AutoFolder", &CAppSettings::m_bItemCompressAutoFolder, 0),
    Int(S::ItemCompress, "AfterOpen", &CAppSettings::m_bItemCompressAfterOpen, 0),
    Int(S::ItemCompress, "NonCompress", &CAppSettings::m_bItemCompressNonCompress, 1),
    Int(S::Divide, "SamePath", &CAppSettings::m_bDivideSamePath, 0),
    Int(S::Divide, "AutoFolder", &CAppSettings::m_bDivideAutoFolder, 1),
    Short(S::Divide, "SizeMode", &CAppSettings::m_nDivideSizeMode, 1),
    Short(S::Divide, "FormatType", &CAppSettings::m_nDivideFormatType, 1, MIN_PRESET_SIZE, MAX_PRESET_SIZE),
    Short(S::Divide, "OwnType", &CAppSettings::m_nDivideOwnType, 3, MIN_SIZE_UNIT, MAX_SIZE_UNIT),
    Int(S::Divide, "OwnSize", &CAppSettings::m_nDivideOwnSize, 1, MIN_OWN_SIZE, MAX_OWN_SIZE),
    Int(S::Divide, "AfterOpen", &CAppSettings::m_bDivideAfterOpen, 0),
    Int(S::Divide, "RecType", &CAppSettings::m_nDivideRecType, 1),
};
// Counted from the array itself, so it always matches the table's length.
const int kSettingKeyCount = sizeof kSettingKeys / sizeof kSettingKeys[0];

namespace {


// Each default array has exactly its section's count constant of entries, {nNo, nMode} in that
// order. The constructor and Load index them up to the live count, which begins at that same
// constant.
const ToolOrder kFileToolDefaults[FILE_TOOL_COUNT] = {{0, 2}, {1, 1}, {2, 1}};
const ToolOrder kFolderToolDefaults[FOLDER_TOOL_COUNT] = {{0, 2}, {1, 1}};
const ToolOrder kItemToolDefaults[ITEM_TOOL_COUNT] = {{0, 2}, {1, 1}, {2, 1}};

// A popup-tool order: the section's name is also the stem of its keys,
// "<section>No<i>" and "<section>Mode<i>", written in that pairing.
const struct ToolOrderKeys {
  // The section name, which is also the stem of every key in the section.
  LPCTSTR pszSection;
  // A pointer to the member that holds the array pointer, so one row serves any CAppSettings
  // record.
  ToolOrder* CAppSettings::*pOrders;
  // The member that holds that array's length; loops stop at this count.
  int CAppSettings::*pCount;
  const ToolOrder* pDefaults;
} kToolOrders[] = {
    {"FileTool", &CAppSettings::m_pFileTools, &CAppSettings::m_nFileToolCount, kFileToolDefaults},
    {"FolderTool", &CAppSettings::m_pFolderTools, &CAppSettings::m_nFolderToolCount, kFolderToolDefaults},
    {"ItemTool", &CAppSettings::m_pItemTools, &CAppSettings::m_nItemToolCount, kItemToolDefaults},
};

// The open-with flags live in [ExOpen], after its DeleteNotePad.
const S kOpenFileFlagSection = S::ExOpen;
// Index i here goes with m_bOpenFile[i]. The keys are numbered from 1, while the array is indexed
// from 0.
const LPCTSTR kOpenFileFlagKeys[OPEN_WITH_COUNT] = {"bOpenFile1", "bOpenFile2", "bOpenFile3"};

// Builds the key from the stem, the part and the index, which starts at 0. For example, FileTool,
// "No" and 2 give "FileToolNo2", so three file tools use FileToolNo0 to FileToolNo2.
CString ToolKey(const ToolOrderKeys& t, LPCTSTR pszPart, int i) {
  CString strKey;
  strKey.Format("%s%s%d", t.pszSection, pszPart, i);
  return strKey;
}

// Reads the field through the row's one live member pointer. The two format enums are written as
// plain numbers, and the three string kinds share one writer, so a desktop or program folder is
// written as the text it currently holds. An unknown kind writes nothing and returns FALSE.
BOOL SaveKey(const CAppSettings& s, const SettingKey& k) {
  switch (k.kind) {
    case KEY_INT:
      return WriteProfileNumber(k.Section(), k.pszKey, s.*k.pInt);
    case KEY_SHORT:
      return WriteProfileNumber(k.Section(), k.pszKey, s.*k.pShort);
    case KEY_FORMAT:
      return WriteProfileNumber(k.Section(), k.pszKey, s.*k.pFormat);
    case KEY_FOLDER_FORMAT:
      return WriteProfileNumber(k.Section(), k.pszKey, s.*k.pFolderFormat);
    case KEY_TEXT:
    case KEY_DESKTOP:
    case KEY_PROGRAM:
      return WriteProfileText(k.Section(), k.pszKey, s.*k.pText);
  }
  return FALSE;
}

// Copies through the same member pointer on both records. bReadOnly is not checked here, so
// read-only keys are copied too.
void CopyKey(CAppSettings& to, const CAppSettings& from, const SettingKey& k) {
  switch (k.kind) {
    case KEY_INT:
      to.*k.pInt = from.*k.pInt;
      break;
    case KEY_SHORT:
      to.*k.pShort = from.*k.pShort;
      break;
    case KEY_FORMAT:
      to.*k.pFormat = from.*k.pFormat;
      break;
    case KEY_FOLDER_FORMAT:
      to.*k.pFolderFormat = from.*k.pFolderFormat;
      break;
    case KEY_TEXT:
    case KEY_DESKTOP:
    case KEY_PROGRAM:
      to.*k.pText = from.*k.pText;
      break;
  }
}

// The row of the field; every field the key table holds has one.
template <typename Field>
const SettingKey* KeyOf(Field CAppSettings::*pField, Field CAppSettings::*SettingKey::*pMember) {
  // A linear search over the table that compares only the chosen column, for example pInt for an
  // int field. Rows of other kinds hold null there, and a real field pointer is never null, so
  // they never match. The first matching row wins, and nullptr means the field is not in the
  // table.
  for (const SettingKey& k : kSettingKeys)
    if (k.*pMember == pField) return &k;
  return nullptr;
}

// The ASSERT catches a missing or read-only field in debug builds. In release builds the same test
// returns FALSE without writing anything.
template <typename Field>
BOOL SaveField(const CAppSettings& s, Field CAppSettings::*pField, Field CAppSettings::*SettingKey::*pMember) {
  // For example, Save(&CAppSettings::m_nZipLevel) resolves to the short overload, which finds the
  // ZipLevel row of [CompressOption] here and writes that one key.
  const SettingKey* pKey = KeyOf(pField, pMember);
  ASSERT(pKey != nullptr && !pKey->bReadOnly);
  return pKey != nullptr && !pKey->bReadOnly && SaveKey(s, *pKey);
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
  // Only the kinds that carry a compiled-in default are set here; Desktop and Program rows are
  // skipped, so those strings stay empty until Load. The tool orders then take their default
  // arrays entry by entry, up to each count.
  for (const SettingKey& k : kSettingKeys) {
    if (k.kind == KEY_INT) this->*k.pInt = k.nDefault;
    if (k.kind == KEY_SHORT) this->*k.pShort = (short)k.nDefault;
    if (k.kind == KEY_FORMAT) this->*k.pFormat = static_cast<CompressFormat>(k.nDefault);
    if (k.kind == KEY_FOLDER_FORMAT) this->*k.pFolderFormat = static_cast<FolderFormat>(k.nDefault);
    if (k.kind == KEY_TEXT) this->*k.pText = k.pszDefault;
  }
  for (const ToolOrderKeys& t : kToolOrders)
    for (int i = 0; i < this->*t.pCount; ++i) (this->*t.pOrders)[i] = t.pDefaults[i];
}

// Every array was made with new[], or is null, for which delete[] does nothing. Copying is
// deleted, so no two records can free the same array.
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
  // Several rows fall back to the desktop folder, so the lookup happens at the first such row and
  // every later one reuses it.
  BOOL bDesktopFound = FALSE;
  for (const SettingKey& k : kSettingKeys) {
    switch (k.kind) {
      case KEY_INT:
        // The range comes from the row; unbounded rows pass the full int range, so only the listed
        // keys are clamped.
        this->*k.pInt = ProfileIntInRange(k.Section(), k.pszKey, k.nDefault, k.nMin, k.nMax);
        break;
      case KEY_SHORT:
        // Short bounds and defaults are narrowed from the row's ints. Bounded short rows all use
        // small constants, so the narrowing keeps their values.
        this->*k.pShort =
            ProfileShortInRange(k.Section(), k.pszKey, (short)k.nDefault, (short)k.nMin, (short)k.nMax);
        break;
      case KEY_FORMAT:
        this->*k.pFormat = static_cast<CompressFormat>(
            ProfileShortInRange(k.Section(), k.pszKey, (short)k.nDefault, (short)k.nMin, (short)k.nMax));
        break;
      case KEY_FOLDER_FORMAT:
        this->*k.pFolderFormat = static_cast<FolderFormat>(
            ProfileShortInRange(k.Section(), k.pszKey, (short)k.nDefault, (short)k.nMin, (short)k.nMax));
        break;
      case KEY_TEXT:
        // The row's literal default is used when the file has no such key.
        this->*k.pText = ProfileString(k.Section(), k.pszKey, k.pszDefault);
        break;
      case KEY_DESKTOP:
        if (!bDesktopFound) {
          strDesktop = theApp.GetDesktopFolder();
          bDesktopFound = TRUE;
        }
        this->*k.pText = ProfileString(k.Section(), k.pszKey, strDesktop);
        break;
      case KEY_PROGRAM:
        // This asks theApp for the folder at each Program row, unlike the desktop folder, which is
        // cached.
        this->*k.pText = ProfileString(k.Section(), k.pszKey, theApp.GetProgramFolder());
        break;
    }
  }
  // Tool orders are read with no range check; a missing key takes the matching entry of the
  // default array.
  for (const ToolOrderKeys& t : kToolOrders) {
    ToolOrder* pOrders = this->*t.pOrders;
    for (int i = 0; i < this->*t.pCount; ++i) {
      pOrders[i].nNo = ProfileShort(t.pszSection, ToolKey(t, "No", i), t.pDefaults[i].nNo);
      pOrders[i].nMode = ProfileShort(t.pszSection, ToolKey(t, "Mode", i), t.pDefaults[i].nMode);
    }
  }
  // The open-with flags are read one by one from [ExOpen], each defaulting to 0.
  for (int i = 0; i < OPEN_WITH_COUNT; ++i)
    m_bOpenFile[i] = ProfileInt(SettingSectionName(kOpenFileFlagSection), kOpenFileFlagKeys[i], 0);

  // Each image list starts empty at 16 by 16 pixels, with 32-bit colour, a mask, room for one
  // image and no growth step; this code adds no icons to them.
  for (CImageList& iml : m_imlOpenWith) iml.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);

  // Both run while the batch is still in scope, after every single-value key and array has been
  // set.
  LoadListFiles();
  LoadHistories();
}

// Each overload differs only in the table column it searches, so the field's type picks the right
// member pointer at compile time.
BOOL CAppSettings::Save(int CAppSettings::*pField) const { return SaveField(*this, pField, &SettingKey::pInt); }

BOOL CAppSettings::Save(short CAppSettings::*pField) const { return SaveField(*this, pField, &SettingKey::pShort); }

BOOL CAppSettings::Save(CString CAppSettings::*pField) const { return SaveField(*this, pField, &SettingKey::pText); }

BOOL CAppSettings::Save(CompressFormat CAppSettings::*pField) const {
  return SaveField(*this, pField, &SettingKey::pFormat);
}

BOOL CAppSettings::Save(FolderFormat CAppSettings::*pField) const {
  return SaveField(*this, pField, &SettingKey::pFolderFormat);
}

// The value is written at once, and the result of Save is not checked.
void CAppSettings::RememberStartFolder(const CString& strFolder) {
  m_strSettingSelectedFolder = strFolder;
  Save(&CAppSettings::m_strSettingSelectedFolder);
}

// Writes in table order, which is also the order the keys take in a file that lacks them. Write
// failures are ignored.
void CAppSettings::Save(SettingSection section) const {
  for (const SettingKey& k : kSettingKeys)
    if (k.section == section && !k.bReadOnly) SaveKey(*this, k);
}

// Finds the kToolOrders row for the array and writes each entry's No and Mode keys as a pair. A
// pointer that is in no row writes nothing.
void CAppSettings::SaveToolOrders(ToolOrder* CAppSettings::*pOrders) const {
  for (const ToolOrderKeys& t : kToolOrders) {
    if (t.pOrders != pOrders) continue;
    const ToolOrder* pOrder = this->*t.pOrders;
    for (int i = 0; i < this->*t.pCount; ++i) {
      WriteProfileNumber(t.pszSection, ToolKey(t, "No", i), pOrder[i].nNo);
      WriteProfileNumber(t.pszSection, ToolKey(t, "Mode", i), pOrder[i].nMode);
    }
  }
}

// Writes all three flags under [ExOpen] whatever their values; failures are not checked.
void CAppSettings::SaveOpenWithFlags() const {
  for (int i = 0; i < OPEN_WITH_COUNT; ++i)
    WriteProfileNumber(SettingSectionName(kOpenFileFlagSection), kOpenFileFlagKeys[i], m_bOpenFile[i]);
}

// Writes every writable single-value key in table order, then the three tool orders in kToolOrders
// order, then the open-with flags.
void CAppSettings::SaveAll() const {
  for (const SettingKey& k : kSettingKeys)
    if (!k.bReadOnly) SaveKey(*this, k);
  for (const ToolOrderKeys& t : kToolOrders) SaveToolOrders(t.pOrders);
  SaveOpenWithFlags();
}

// This copies every row of the section, read-only ones included. When the section is [ExOpen], the
// open-with flags are copied as well; the tool orders never are, because their sections are not
// SettingSection values.
void CAppSettings::CopyFrom(const CAppSettings& other, SettingSection section) {
  for (const SettingKey& k : kSettingKeys)
    if (k.section == section) CopyKey(*this, other, k);
  if (section == kOpenFileFlagSection)
    for (int i = 0; i < OPEN_WITH_COUNT; ++i) m_bOpenFile[i] = other.m_bOpenFile[i];
}

// Tool orders are copied only up to the smaller of the two counts, so neither array is read or
// written past its end. The image lists, histories and list files are not touched.
void CAppSettings::CopyFrom(const CAppSettings& other) {
  for (const SettingKey& k : kSettingKeys) CopyKey(*this, other, k);
  for (const ToolOrderKeys& t : kToolOrders)
    for (int i = 0; i < this->*t.pCount && i < other.*t.pCount; ++i) (this->*t.pOrders)[i] = (other.*t.pOrders)[i];
  for (int i = 0; i < OPEN_WITH_COUNT; ++i) m_bOpenFile[i] = other.m_bOpenFile[i];
}
