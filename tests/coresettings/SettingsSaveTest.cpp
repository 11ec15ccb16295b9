// Writing "BrineFarrow.ini" and copying the record through the key table: every
// key written is read back as it was, a section is written in the order the
// file has always had, and a copy takes what it is asked for and no more.
#include <climits>
#include <map>
#include <string>

#include "SettingKeys.h"
#include "SettingsFixture.h"

namespace {

using settingstest::SettingsTest;

bool IsUnbounded(const SettingKey& k) { return k.nMin == INT_MIN || k.nMin == SHRT_MIN; }

// A value of the key's field that is neither its default nor another key's.
int NumberFor(const SettingKey& k, int nIndex) {
  if (IsUnbounded(k)) return 2000 + nIndex;
  return k.nMax != k.nDefault ? k.nMax : k.nMin;
}

void SetDistinctValue(CAppSettings& s, const SettingKey& k, int nIndex) {
  const int n = NumberFor(k, nIndex);
  switch (k.kind) {
    case KEY_INT:
      s.*k.pInt = n;
      break;
    case KEY_SHORT:
      s.*k.pShort = static_cast<short>(n);
      break;
    case KEY_FORMAT:
      s.*k.pFormat = static_cast<CompressFormat>(n);
      break;
    case KEY_FOLDER_FORMAT:
      s.*k.pFolderFormat = static_cast<FolderFormat>(n);
      break;
    case KEY_TEXT:
    case KEY_DESKTOP:
    case KEY_PROGRAM:
      s.*k.pText = CString("C:\\値\\") + k.Section() + "\\" + k.pszKey + "\\";
      break;
  }
}

std::string ValueOf(const CAppSettings& s, const SettingKey& k) {
  switch (k.kind) {
    case KEY_INT:
      return std::to_string(s.*k.pInt);
    case KEY_SHORT:
      return std::to_string(s.*k.pShort);
    case KEY_FORMAT:
      return std::to_string(s.*k.pFormat);
    case KEY_FOLDER_FORMAT:
      return std::to_string(s.*k.pFolderFormat);
    default:
      return std::string(s.*k.pText);
  }
}

// Every key, tool order and open-with flag at a value of its own.
void FillDistinct(CAppSettings& s) {
  for (int i = 0; i < kSettingKeyCount; ++i) SetDistinctValue(s, kSettingKeys[i], i);
  for (int i = 0; i < s.m_nFileToolCount; ++i) s.m_pFileTools[i] = {static_cast<short>(10 + i), static_cast<short>(20 + i)};
  for (int i = 0; i < s.m_nFolderToolCount; ++i) s.m_pFolderTools[i] = {static_cast<short>(30 + i), static_cast<short>(40 + i)};
  for (int i = 0; i < s.m_nItemToolCount; ++i) s.m_pItemTools[i] = {static_cast<short>(50 + i), static_cast<short>(60 + i)};
  s.m_bOpenFile[0] = 1;
  s.m_bOpenFile[2] = 1;
}

void ExpectSameArrays(const CAppSettings& got, const CAppSettings& want) {
  const struct {
    ToolOrder* CAppSettings::*pOrders;
    int CAppSettings::*pCount;
  } tools[] = {{&CAppSettings::m_pFileTools, &CAppSettings::m_nFileToolCount},
               {&CAppSettings::m_pFolderTools, &CAppSettings::m_nFolderToolCount},
               {&CAppSettings::m_pItemTools, &CAppSettings::m_nItemToolCount}};
  for (const auto& t : tools)
    for (int i = 0; i < want.*t.pCount; ++i) {
      EXPECT_EQ((got.*t.pOrders)[i].nNo, (want.*t.pOrders)[i].nNo) << "tool order entry " << i;
      EXPECT_EQ((got.*t.pOrders)[i].nMode, (want.*t.pOrders)[i].nMode) << "tool order entry " << i;
    }
  for (int i = 0; i < OPEN_WITH_COUNT; ++i) EXPECT_EQ(got.m_bOpenFile[i], want.m_bOpenFile[i]) << "open-with " << i;
}

// The file's text as section -> key -> value, read apart from the profile functions,
// so that a key written under the wrong section is not found there by the reader
// that made the same mistake.
std::map<std::string, std::map<std::string, std::string>> ParseIni(const std::string& strText) {
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string strSection;
  size_t nAt = 0;
  while (nAt < strText.size()) {
    size_t nEnd = strText.find("\r\n", nAt);
    if (nEnd == std::string::npos) nEnd = strText.size();
    const std::string strLine = strText.substr(nAt, nEnd - nAt);
    nAt = nEnd + 2;
    if (!strLine.empty() && strLine.front() == '[' && strLine.back() == ']') {
      strSection = strLine.substr(1, strLine.size() - 2);
    } else if (const size_t nEqual = strLine.find('='); nEqual != std::string::npos) {
      sections[strSection][strLine.substr(0, nEqual)] = strLine.substr(nEqual + 1);
    }
  }
  return sections;
}

TEST_F(SettingsTest, EveryKeySavedIsReadBackAsTheRecordHeldIt) {
  CAppSettings saved;
  FillDistinct(saved);
  saved.SaveAll();

  CAppSettings loaded;
  loaded.Load();
  const CAppSettings defaults;
  const std::string strIni = IniText();
  auto ini = ParseIni(strIni);
  for (int i = 0; i < kSettingKeyCount; ++i) {
    const SettingKey& k = kSettingKeys[i];
    SCOPED_TRACE(std::string(k.Section()) + " " + k.pszKey);
    if (k.bReadOnly) {
      // The user's key: the program never writes it, so the file keeps none.
      EXPECT_EQ(strIni.find(std::string(k.pszKey) + "="), std::string::npos);
      EXPECT_EQ(ValueOf(loaded, k), ValueOf(defaults, k));
    } else {
      EXPECT_EQ(ValueOf(loaded, k), ValueOf(saved, k));
      ASSERT_TRUE(ini[k.Section()].count(k.pszKey)) << "not written under its own section";
      EXPECT_EQ(ini[k.Section()][k.pszKey], ValueOf(saved, k));
    }
  }
  ExpectSameArrays(loaded, saved);
}

TEST_F(SettingsTest, OneKeyIsWrittenAloneByItsField) {
  CAppSettings settings;
  settings.m_nDivideOwnSize = 700;
  settings.m_strDeleteChar = "ー";
  settings.m_nItemCompressType = kFolderLzh;
  EXPECT_TRUE(settings.Save(&CAppSettings::m_nDivideOwnSize));
  EXPECT_TRUE(settings.Save(&CAppSettings::m_strDeleteChar));
  EXPECT_TRUE(settings.Save(&CAppSettings::m_nItemCompressType));
  EXPECT_EQ(IniText(), "[Divide]\r\nOwnSize=700\r\n[UnCompressOption]\r\nDeleteChar=ー\r\n[ItemCompress]\r\nCompressType=2\r\n");
}

// A key new to the file goes to the end of its section, so a section written
// into an empty file shows the order of its writer: the order the file has
// always had.
TEST_F(SettingsTest, ASectionIsWrittenInTheFilesOwnOrder) {
  const struct {
    SettingSection section;
    const char* expected;
  } cases[] = {
      {SettingSection::CompressOption,
       "[CompressOption]\r\nGZipLevel=9\r\nBZip2Block=9\r\nZipPassword=0\r\nZipLevel=9\r\nLzhLevel=2\r\n"
       "LzhHeader=2\r\nCabKind=1\r\nLzxLevel=21\r\n"},
      {SettingSection::TextEncodeOption,
       "[TextEncodeOption]\r\nBase64JIS=0\r\nBase64LF=76\r\nBase64Header=1\r\nUUESize=1\r\nXXESize=1\r\n"
       "Base64Attribution=644\r\nUUEAttribution=644\r\nXXEAttribution=644\r\nBinHexSign=1\r\n"},
      {SettingSection::Divide,
       "[Divide]\r\nSamePath=0\r\nAutoFolder=1\r\nSizeMode=1\r\nFormatType=1\r\nOwnType=3\r\nOwnSize=1\r\n"
       "AfterOpen=0\r\nRecType=1\r\n"},
      // GcaDefaultKey is the user's to set, never the program's.
      {SettingSection::CompressOption2,
       "[CompressOption2]\r\nRarLock=0\r\nRarSolid=0\r\nRarFileNameCrypt=0\r\nRarRecovery=0\r\nRarPassword=0\r\n"
       "RarLevel=6\r\nRarMulti=0\r\nRarMultiSize=1\r\nRarMultiUnit=3\r\nGcaPassword=0\r\nGcaMode=2\r\n"
       "GcaOptimize=1\r\nGcaHeader=1\r\n7zMode=1\r\n7z_Method_7z=1\r\n7z_Method_Zip=1\r\n7zCommand=a -mx\r\n"
       "7zHeaderCompress=1\r\n7zSolid=1\r\n7zHeaderFullCompress=0\r\n7zHeaderEncrypt=0\r\n7zPassword=0\r\n"
       "7zThread=0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SettingSectionName(c.section));
    WriteIni("");
    const CAppSettings settings;
    settings.Save(c.section);
    EXPECT_EQ(IniText(), c.expected);
  }
}

TEST(SettingsRecordTest, ACopyTakesTheSectionAskedForOrEverything) {
  CAppSettings source;
  FillDistinct(source);
  const CAppSettings defaults;

  CAppSettings copy;
  copy.CopyFrom(source, SettingSection::Divide);
  for (int i = 0; i < kSettingKeyCount; ++i) {
    const SettingKey& k = kSettingKeys[i];
    SCOPED_TRACE(std::string(k.Section()) + " " + k.pszKey);
    EXPECT_EQ(ValueOf(copy, k), ValueOf(k.section == SettingSection::Divide ? source : defaults, k));
  }

  copy.CopyFrom(source);
  for (int i = 0; i < kSettingKeyCount; ++i) {
    const SettingKey& k = kSettingKeys[i];
    SCOPED_TRACE(std::string(k.Section()) + " " + k.pszKey);
    EXPECT_EQ(ValueOf(copy, k), ValueOf(source, k));
  }
  ExpectSameArrays(copy, source);
}

}  // namespace
