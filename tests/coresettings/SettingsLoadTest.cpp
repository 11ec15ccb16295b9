// Reading "BrineFarrow.ini": the compiled-in defaults, files from Windows in
// code page 932, values written back, 16-bit fields and values out of range.
#include <shlobj.h>

#include "SettingsFixture.h"

namespace {

using settingstest::SettingsTest;

// Returns the desktop folder with a trailing backslash, the form the folder defaults are compared
// in; if the call fails, the buffer stays empty and the result is just "\\".
CString Desktop() {
  char szPath[1040] = "";
  SHGetSpecialFolderPath(nullptr, szPath, CSIDL_DESKTOPDIRECTORY, FALSE);
  return CString(szPath) + "\\";
}

// Returns the executable's path cut after its last backslash, so "C:\\bin\\t.exe" gives
// "C:\\bin\\"; with no backslash, ReverseFind gives -1 and the result is Left(0), an empty string.
CString ProgramFolder() {
  char szPath[1040] = "";
  GetModuleFileName(nullptr, szPath, sizeof szPath);
  CString strPath(szPath);
  return strPath.Left(strPath.ReverseFind('\\') + 1);
}

// Construction alone, without Load, leaves bookmarks and histories empty with null arrays, but the
// three tool order arrays are already allocated with 3, 2 and 3 entries. The three archiver flags
// add up to zero.
TEST(SettingsRecordTest, ConstructionGivesTheRunTimeDefaultsAndTheToolOrderArrays) {
  CAppSettings settings;
  EXPECT_EQ(settings.m_nBookmarkCount, 0);
  EXPECT_EQ(settings.m_pBookmarks, nullptr);
  EXPECT_EQ(settings.m_DividePaths.m_nCount, 0);
  EXPECT_EQ(settings.m_DividePaths.m_pItems, nullptr);
  ASSERT_EQ(settings.m_nFileToolCount, 3);
  ASSERT_EQ(settings.m_nFolderToolCount, 2);
  ASSERT_EQ(settings.m_nItemToolCount, 3);
  ASSERT_NE(settings.m_pFileTools, nullptr);
  ASSERT_NE(settings.m_pFolderTools, nullptr);
  ASSERT_NE(settings.m_pItemTools, nullptr);
  EXPECT_EQ(settings.m_bWinRAR + settings.m_bGcac + settings.m_b7z, 0);
}

// The fixture's folder is new and empty, so Load finds no file and every value must come from the
// compiled-in defaults.
TEST_F(SettingsTest, WithoutAnIniFileEveryValueIsItsDefault) {
  CAppSettings settings;
  settings.Load();

  const CString strDesktop = Desktop();
  // Each value is copied after Load, and the name labels any failed comparison.
  const struct {
    const char* name;
    CString value, expected;
  } strings[] = {
      {"SelectedFolder", settings.m_strSettingSelectedFolder, strDesktop},
      {"MakeFolder", settings.m_strDragAndDropMakeFolder, strDesktop},
      {"MakeFolderCompress", settings.m_strDragAndDropMakeFolderCompress, strDesktop},
      {"DefaultPath UnCompress", settings.m_strDefUnCompressPath, strDesktop},
      {"DefaultPath UnUnitCompress", settings.m_strDefUnitUnCompressPath, strDesktop},
      {"DefaultPath Compress", settings.m_strDefCompressPath, strDesktop},
      {"DefaultPath FolderCompress", settings.m_strDefFolderCompressPath, strDesktop},
      {"DefaultPath ItemCompress", settings.m_strDefItemCompressPath, strDesktop},
      {"DefaultPath Divide", settings.m_strDefDividePath, strDesktop},
      {"MakeTempPath", settings.m_strMakeTempPath, ProgramFolder()},
      {"DeleteChar", settings.m_strDeleteChar, "_-"},
      {"7zCommand", settings.m_str7zCommand, "a -mx"},
      {"BrowserPath", settings.m_strBrowserPath, ""},
      {"EncodeFilter", settings.m_strEncodeFilter,
       "*.zip/*.lzh/*.cab/*.rar/*.gca/*.tar/*.tgz/*.tbz/*.tb2/*.gz/*.bz2/*.7z/*.b64/*.uue/*.uu/*.xxe/*.xx/*.hqx/"},
      {"ExeFilter", settings.m_strExeFilter, "*.exe/*.dll/*.ocx/*.scr/*.cpl/"},
      {"User1Filter", settings.m_strUser1Filter, ""},
      {"NonCompressList", settings.m_strNonCompressList,
       "*.zip/*.lzh/*.cab/*.rar/*.gca/*.tgz/*.tbz/*.tb2/*.gz/*.bz2/*.7z/*.arj/*.jar/*.ace/*.dgc/*.sqx/*.aiz/*.gif/"
       "*.jpg/*.jpeg/*.jpe/*.png/*.mpg/*.mpeg/*.avi/*.rm/*.ram/*.ra/*.mp3/"},
      {"WinRAR path", settings.m_strRarPath, ""},
      {"OpenFile1", settings.m_strOpenFile[0], ""},
  };
  // Without this check, a failed desktop lookup would return "\\", and a default that was also
  // wrong might compare equal to it.
  ASSERT_TRUE(strDesktop.GetLength() > 1 && strDesktop.Right(1) == "\\");
  for (const auto& s : strings) EXPECT_STREQ(s.value, s.expected) << s.name;

  // Flags, levels and enum fields are compared as int; kFolderZip converts to its number here.
  const struct {
    const char* name;
    int value, expected;
  } numbers[] = {
      {"PasswordMask", settings.m_nPasswordMask, 0},     {"MenuStyle", settings.m_nMenuStyle, 2},
      {"UnpStyle", settings.m_nUnpStyle, 1},             {"IEOn", settings.m_bIEOn, 1},
      {"DragAndDrop Mode", settings.m_nDragAndDropMode, 1},
      {"DragAndDrop AfterOpen", settings.m_bDragAndDropAfterOpen, 1},
      {"DragAndDrop NonCompress", settings.m_bDragAndDropNonCompress, 1},
      {"NotLs", settings.m_bNotLs, 1},                   {"ModifyOrder", settings.m_nModifyOrder, 1},
      {"OneFolderCheck", settings.m_bOneFolderCheck, 1}, {"TailChar", settings.m_bTailChar, 0},
      {"TempPathOS", settings.m_bTempPathOS, 1},         {"NotShowHidden", settings.m_bNotShowHidden, 1},
      {"TaskTray", settings.m_bTaskTray, 0},             {"FileTypeSize", settings.m_nFileTypeSize, 100},
      {"TextReadSize", settings.m_nTextReadSize, 10},    {"BinaryReadSize", settings.m_nBinaryReadSize, 1},
      {"AllMode", settings.m_bAllMode, 1},               {"ExeMode", settings.m_bExeMode, 0},
      {"FilterMode", settings.m_nFilterMode, 1},         {"b7z", settings.m_b7z, 0},
      {"ZipLevel", settings.m_nZipLevel, 9},             {"LzhLevel", settings.m_nLzhLevel, 2},
      {"LzhHeader", settings.m_nLzhHeader, 2},           {"CabKind", settings.m_nCabKind, 1},
      {"LzxLevel", settings.m_nLzxLevel, 21},            {"GZipLevel", settings.m_nGZipLevel, 9},
      {"BZip2Block", settings.m_nBZip2Block, 9},         {"RarLevel", settings.m_nRarLevel, 6},
      {"RarMultiSize", settings.m_nRarMultiSize, 1},     {"RarMultiUnit", settings.m_nRarMultiUnit, 3},
      {"GcaMode", settings.m_nGcaMode, 2},               {"GcaOptimize", settings.m_bGcaOptimize, 1},
      {"7zHeaderCompress", settings.m_b7zHeaderCompress, 1}, {"7zSolid", settings.m_b7zSolid, 1},
      {"7zThread", settings.m_b7zThread, 0},             {"DicMode", settings.m_nRarDicMode, 7},
      {"RecPer", settings.m_nRarRecPer, 1},              {"Base64LF", settings.m_nBase64LineLength, 76},
      {"Base64Attribution", settings.m_nBase64Attribution, 644},
      {"UUESize", settings.m_bUueSize, 1},               {"XXEAttribution", settings.m_nXxeAttribution, 644},
      {"UnCompress AutoFolder", settings.m_bUnCompressAutoFolder, 1},
      {"UnitUnCompress NotFolder", settings.m_bUnitUnCompressNotFolder, 1},
      {"Compress NonCompress", settings.m_bCompressNonCompress, 1},
      {"Compress AutoFolder", settings.m_bCompressAutoFolder, 0},
      {"FolderCompress CompressType", settings.m_nFolderCompressType, kFolderZip},
      {"Divide AutoFolder", settings.m_bDivideAutoFolder, 1},
      {"Divide OwnType", settings.m_nDivideOwnType, 3},  {"Divide RecType", settings.m_nDivideRecType, 1},
  };
  for (const auto& n : numbers) EXPECT_EQ(n.value, n.expected) << n.name;

  // The default file tool order is {0,2}, {1,1}, {2,1}. The item tools start with the same values,
  // so one table checks both arrays. Of the folder tools, only entry 1 is checked.
  const ToolOrder fileTools[] = {{0, 2}, {1, 1}, {2, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(settings.m_pFileTools[i].nNo, fileTools[i].nNo) << i;
    EXPECT_EQ(settings.m_pFileTools[i].nMode, fileTools[i].nMode) << i;
    EXPECT_EQ(settings.m_pItemTools[i].nNo, fileTools[i].nNo) << i;
    EXPECT_EQ(settings.m_pItemTools[i].nMode, fileTools[i].nMode) << i;
  }
  EXPECT_EQ(settings.m_pFolderTools[1].nNo, 1);
  EXPECT_EQ(settings.m_pFolderTools[1].nMode, 1);

  // A sum of zero across the five list counts.
  EXPECT_EQ(settings.m_nBookmarkCount + settings.m_nLauncherCount + settings.m_nUrlCount +
                settings.m_n7zCommandCount + settings.m_nZipCommandCount,
            0);
  EXPECT_EQ(settings.m_UnCompPaths.m_nCount + settings.m_PingAddresses.m_nCount, 0);
  // Every open-with image list exists even with nothing in it: it is created for 16 by 16 icons
  // and holds no images.
  for (const CImageList& iml : settings.m_imlOpenWith) {
    ASSERT_NE(iml.GetSafeHandle(), nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(iml, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    EXPECT_EQ(iml.GetImageCount(), 0);
  }
  // Reading writes nothing: the first run leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(IniPosix()));
  // Reading does not create the list folder either.
  EXPECT_FALSE(std::filesystem::exists(Posix("設定")));
}

// A file written by Windows: code page 932, CR LF, double-byte characters whose
// trail byte is a backslash (0x95 0x5C is "表").
TEST_F(SettingsTest, AnIniFileFromWindowsIsReadAsCodePage932) {
  // The SelectedFolder value has a 0x5C trail byte right before a real separator. It must stay
  // inside its character, so the expected folder has exactly the separators shown below. The CR LF
  // line ends must not remain in the values.
  WriteIni(
      "[Setting]\r\n"
      "SelectedFolder=C:\\\x95\x5c\\\xc3\xbd\xc4\\\r\n"
      "PasswordMask=1\r\n"
      "[UnCompressOption]\r\n"
      "DeleteChar=\x81\x5b_\r\n"
      "[URLJump]\r\n"
      "BrowserPath=C:\\\x83\x75\x83\x89\x83\x45\x83\x55\\b.exe\r\n"
      "[PingAddressRecord]\r\n"
      "PingAddressCounts=1\r\n"
      "PingAddress0=\x83\x7a\x83\x58\x83\x67\r\n");
  CAppSettings settings;
  settings.Load();
  EXPECT_STREQ(settings.m_strSettingSelectedFolder, "C:\\表\\ﾃｽﾄ\\");
  EXPECT_EQ(settings.m_nPasswordMask, 1);
  EXPECT_STREQ(settings.m_strDeleteChar, "ー_");
  EXPECT_STREQ(settings.m_strBrowserPath, "C:\\ブラウザ\\b.exe");
  ASSERT_EQ(settings.m_PingAddresses.m_nCount, 1);
  // A history entry goes through the same code page conversion as a plain key.
  EXPECT_STREQ(settings.m_PingAddresses.m_pItems[0], "ホスト");
}

// One field goes through the program's own Save. The keys written afterwards bypass CAppSettings,
// so each stored form is checked as Load reads it.
TEST_F(SettingsTest, ValuesWrittenByTheProgramAreReadBack) {
  {
    CAppSettings settings;
    settings.Load();
    settings.m_strSettingSelectedFolder = "C:\\作業\\ﾌｫﾙﾀﾞ\\";
    settings.Save(&CAppSettings::m_strSettingSelectedFolder);
  }
  // The stored number is read straight into the format field, so 11 must equal kFormat7z.
  m_pApp->WriteProfileInt("Compress", "CompressType", 11);
  m_pApp->WriteProfileInt("Divide", "OwnSize", 700);
  m_pApp->WriteProfileString("CompressOption2", "7zCommand", "a -mx=9");
  // An empty value, not an absent key, for a key whose default is "_-".
  m_pApp->WriteProfileString("UnCompressOption", "DeleteChar", "");
  // The keys ending in 2 set entry 2 of the file tool order; the other entries keep their
  // defaults.
  m_pApp->WriteProfileInt("FileTool", "FileToolNo2", 0);
  m_pApp->WriteProfileInt("FileTool", "FileToolMode2", 2);

  CAppSettings settings;
  settings.Load();
  EXPECT_STREQ(settings.m_strSettingSelectedFolder, "C:\\作業\\ﾌｫﾙﾀﾞ\\");
  EXPECT_EQ(settings.m_nCompressType, kFormat7z);
  EXPECT_EQ(settings.m_nDivideOwnSize, 700);
  EXPECT_STREQ(settings.m_str7zCommand, "a -mx=9");
  EXPECT_STREQ(settings.m_strDeleteChar, "") << "an empty value is kept, not replaced by the default";
  EXPECT_EQ(settings.m_pFileTools[2].nNo, 0);
  EXPECT_EQ(settings.m_pFileTools[2].nMode, 2);
  // The program writes UTF-8.
  EXPECT_NE(IniText().find("SelectedFolder=C:\\作業\\ﾌｫﾙﾀﾞ\\"), std::string::npos);
}

// 65537 is 0x10001. A 16-bit field keeps the low 16 bits, so MenuStyle reads 1. Text that is not a
// number reads as 0, and -1 passes through for PingMode.
TEST_F(SettingsTest, SixteenBitFieldsTakeTheLowBitsAndTextReadsAsZero) {
  WriteIni(
      "[Style]\nMenuStyle=65537\n"
      "[Setting]\nPasswordMask=65537\n"
      "[CompressOption]\nZipLevel=abc\n"
      "[NetworkCommand]\nPingMode=-1\n");
  CAppSettings settings;
  settings.Load();
  EXPECT_EQ(settings.m_nMenuStyle, 1);
  EXPECT_EQ(settings.m_nPasswordMask, 65537) << "a 32-bit field keeps the whole number";
  EXPECT_EQ(settings.m_nZipLevel, 0);
  EXPECT_EQ(settings.m_nPingMode, -1);
}

// Sizes, counts and divisors out of range take their defaults; the limits
// themselves are kept.
TEST_F(SettingsTest, SizesOutOfRangeFallBackToTheirDefaults) {
  // Each case sets either intField or shortField and leaves the other null. The rows give the
  // range limits: for example, LzxLevel keeps 15 but turns 14 and 22 into 21, and RecPer keeps 10
  // but turns 11 into 1.
  const struct {
    const char *section, *key;
    int stored;
    int CAppSettings::*intField;
    short CAppSettings::*shortField;
    int expected;
  } cases[] = {
      {"Buffer", "FileTypeSize", 0, &CAppSettings::m_nFileTypeSize, nullptr, 100},
      {"Buffer", "FileTypeSize", 1024, &CAppSettings::m_nFileTypeSize, nullptr, 1024},
      {"Buffer", "TextReadSize", 1025, &CAppSettings::m_nTextReadSize, nullptr, 10},
      {"Buffer", "TextReadSize", 1, &CAppSettings::m_nTextReadSize, nullptr, 1},
      {"Buffer", "BinaryReadSize", -4, &CAppSettings::m_nBinaryReadSize, nullptr, 1},
      {"Buffer", "BinaryReadSize", 4194304, &CAppSettings::m_nBinaryReadSize, nullptr, 1},
      {"TextEncodeOption", "Base64LF", 0, nullptr, &CAppSettings::m_nBase64LineLength, 76},
      {"TextEncodeOption", "Base64LF", 1024, nullptr, &CAppSettings::m_nBase64LineLength, 1024},
      {"CompressOption", "LzxLevel", 14, nullptr, &CAppSettings::m_nLzxLevel, 21},
      {"CompressOption", "LzxLevel", 15, nullptr, &CAppSettings::m_nLzxLevel, 15},
      {"CompressOption", "LzxLevel", 22, nullptr, &CAppSettings::m_nLzxLevel, 21},
      {"CompressOption", "BZip2Block", 0, nullptr, &CAppSettings::m_nBZip2Block, 9},
      {"CompressOption", "BZip2Block", 10, nullptr, &CAppSettings::m_nBZip2Block, 9},
      {"CompressOption2", "RarMultiSize", 0, &CAppSettings::m_nRarMultiSize, nullptr, 1},
      {"CompressOption2", "RarMultiSize", 1025, &CAppSettings::m_nRarMultiSize, nullptr, 1},
      {"CompressOption2", "RarMultiUnit", 4, nullptr, &CAppSettings::m_nRarMultiUnit, 3},
      {"RarDetail", "DicMode", 0, nullptr, &CAppSettings::m_nRarDicMode, 7},
      {"RarDetail", "DicMode", 8, nullptr, &CAppSettings::m_nRarDicMode, 7},
      {"RarDetail", "RecPer", 11, nullptr, &CAppSettings::m_nRarRecPer, 1},
      {"RarDetail", "RecPer", 10, nullptr, &CAppSettings::m_nRarRecPer, 10},
      {"Divide", "OwnSize", 0, &CAppSettings::m_nDivideOwnSize, nullptr, 1},
      {"Divide", "OwnSize", 1025, &CAppSettings::m_nDivideOwnSize, nullptr, 1},
      {"Divide", "OwnType", 0, nullptr, &CAppSettings::m_nDivideOwnType, 3},
      {"Divide", "OwnType", 4, nullptr, &CAppSettings::m_nDivideOwnType, 3},
      {"Divide", "FormatType", 10, nullptr, &CAppSettings::m_nDivideFormatType, 1},
      {"Divide", "FormatType", 9, nullptr, &CAppSettings::m_nDivideFormatType, 9},
  };
  // Keys from earlier cases stay in the file. A later case for the same key overwrites it, so each
  // check depends only on its own stored value.
  for (const auto& c : cases) {
    // Stops the loop if the write fails, since the load would then check the value left from the
    // previous case.
    ASSERT_TRUE(m_pApp->WriteProfileInt(c.section, c.key, c.stored));
    CAppSettings settings;
    settings.Load();
    // Reads whichever member pointer the case set; a short field widens to int for the comparison.
    const int value = c.intField ? settings.*c.intField : settings.*c.shortField;
    EXPECT_EQ(value, c.expected) << c.section << " " << c.key << "=" << c.stored;
  }
}

}  // namespace
