// The format lists of the compress dialogs: labels with the archivers that are not
// configured, extensions and menu tags in both orders, by the 7z mode.
#include <gtest/gtest.h>

#include "BrineFarrowApp.h"
#include "CompressFormats.h"

namespace {

struct Archivers {
  short n7zMode;
  BOOL b7z, bRar, bGca;
};

void Configure(CAppSettings& s, const Archivers& a) {
  s.m_n7zMode = a.n7zMode;
  s.m_b7z = a.b7z;
  s.m_bWinRAR = a.bRar;
  s.m_bGcac = a.bGca;
}

// Each case gives the 7z mode, which archivers are set, a list length and a one-based type index,
// and the label expected there. The same archiver sits at different indexes in the two lists: RAR
// is type 9 of FILE_FORMAT_COUNT but type 7 of FOLDER_FORMAT_COUNT. Mode 2 relabels the 7z entry
// as ZIP[7z] with *.zip. Type 10 of the folder list and type 0 of the file list give an empty
// label.
TEST(CompressFormatsTest, LabelsNameTheArchiversThatAreNotConfigured) {
  const struct {
    Archivers archivers;
    int nCount, nType;
    const char* label;
  } cases[] = {
      {{1, TRUE, TRUE, TRUE}, FILE_FORMAT_COUNT, 11, "7z(*.7z)"},
      {{2, TRUE, TRUE, TRUE}, FILE_FORMAT_COUNT, 11, "ZIP[7z](*.zip)"},
      {{1, FALSE, TRUE, TRUE}, FILE_FORMAT_COUNT, 11, "7z(未設定)"},
      {{2, FALSE, TRUE, TRUE}, FILE_FORMAT_COUNT, 11, "ZIP[7z](未設定)"},
      {{2, FALSE, TRUE, TRUE}, FOLDER_FORMAT_COUNT, 9, "ZIP[7z](未設定)"},
      {{1, TRUE, FALSE, TRUE}, FILE_FORMAT_COUNT, 9, "RAR(未設定)"},
      {{1, TRUE, FALSE, TRUE}, FOLDER_FORMAT_COUNT, 7, "RAR(未設定)"},
      {{1, TRUE, TRUE, FALSE}, FOLDER_FORMAT_COUNT, 8, "GCA(未設定)"},
      {{1, TRUE, TRUE, TRUE}, FILE_FORMAT_COUNT, 7, "GZ(*.gz)"},
      {{1, TRUE, TRUE, TRUE}, FILE_FORMAT_COUNT, 15, "BinHex(*.hqx)"},
      {{1, TRUE, TRUE, TRUE}, FOLDER_FORMAT_COUNT, 6, "TAR(*.tar)"},
      {{1, TRUE, TRUE, TRUE}, FOLDER_FORMAT_COUNT, 10, ""},
      {{1, TRUE, TRUE, TRUE}, FILE_FORMAT_COUNT, 0, ""},
  };
  // The settings belong to the global app object and outlive this test, so every case sets all
  // four fields through Configure.
  CAppSettings& s = theApp.m_settings;
  for (const auto& c : cases) {
    Configure(s, c.archivers);
    EXPECT_EQ(std::string(CCompressFormats(s, c.nCount).Label(c.nType)), c.label)
        << "type " << c.nType << " of " << c.nCount << ", 7z mode " << c.archivers.n7zMode;
  }
  // Leaves mode 1 with no archiver set, so later tests start from that state and not from the last
  // case's flags.
  Configure(s, {1, FALSE, FALSE, FALSE});
}

// The menu tag for 7z mode 2 is "ZIP<7z>" with angle brackets, while the label uses square ones.
// The extension ".zip" replaces ".7z" at type 11 of the file list and type 9 of the folder list.
TEST(CompressFormatsTest, ExtensionsAndMenuTagsFollowTheOrderAndTheSevenZipMode) {
  const struct {
    short n7zMode;
    int nCount, nType;
    const char* extension;
    const char* tag;
  } cases[] = {
      {1, FILE_FORMAT_COUNT, 1, ".zip", "ZIP"},      {1, FILE_FORMAT_COUNT, 4, ".tar.gz", "TGZ"},
      {1, FILE_FORMAT_COUNT, 7, ".gz", "GZ"},        {1, FILE_FORMAT_COUNT, 8, ".bz2", "BZ2"},
      {1, FILE_FORMAT_COUNT, 11, ".7z", "7z"},       {2, FILE_FORMAT_COUNT, 11, ".zip", "ZIP<7z>"},
      {1, FILE_FORMAT_COUNT, 12, ".b64", "B64"},     {1, FILE_FORMAT_COUNT, 15, ".hqx", "HQX"},
      {1, FOLDER_FORMAT_COUNT, 5, ".tar.bz2", "TBZ"}, {1, FOLDER_FORMAT_COUNT, 7, ".rar", "RAR"},
      {1, FOLDER_FORMAT_COUNT, 8, ".gca", "GCA"},    {2, FOLDER_FORMAT_COUNT, 9, ".zip", "ZIP<7z>"},
      {1, FOLDER_FORMAT_COUNT, 9, ".7z", "7z"},
  };
  CAppSettings& s = theApp.m_settings;
  for (const auto& c : cases) {
    // Only the 7z mode is set here: these cases expect the same extension and tag whatever
    // archiver flags the previous test left.
    s.m_n7zMode = c.n7zMode;
    const CCompressFormats formats(s, c.nCount);
    EXPECT_EQ(std::string(formats.Extension(c.nType)), c.extension) << c.nType << " of " << c.nCount;
    EXPECT_EQ(std::string(formats.MenuTag(c.nType)), c.tag) << c.nType << " of " << c.nCount;
  }
  // Puts the shared 7z mode back to 1 for later tests.
  s.m_n7zMode = 1;
}

}  // namespace
