// The archiver programs page: which paths count as set, and what OK finds on PATH
// for a program not set; with its picture in the test output.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "CompressDialogTest.h"
#include "ConfigCompress.h"
#include "../../res/resource.h"

namespace {

using namespace compresstest;
namespace fs = std::filesystem;

// Builds a bin folder with executable stubs rar, Rar, 7zz and gcac and a non-executable 7za. The
// folder is put first on PATH, and TearDown restores the old value.
class ConfigCompressTest : public CompressDialogTest {
protected:
  void SetUp() override {
    fs::create_directories(m_dir.PosixPath("bin"));
    for (const char* name : {"rar", "Rar", "7zz", "gcac"}) Program(name, true);
    Program("7za", false);
    // An unset PATH is saved as empty.
    m_oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (m_dir.PosixPath("bin") + ":" + m_oldPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

  void Program(const char* name, bool bExecutable) {
    const std::string path = m_dir.PosixPath(std::string("bin/") + name);
    bftest::WriteFileBytes(path, "#!/bin/sh\n");
    // owner_all makes the stub executable, while read and write alone leave it not executable.
    fs::permissions(path, bExecutable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  }
  // Bin gives the Windows form of a stub's path, as the page stores paths.
  CString Bin(const char* name) { return WinPath(std::string("bin/") + name).c_str(); }

  std::string m_oldPath;
};

// RAR counts as set only for "rar" in that case, so "Rar" fails. 7z accepts an executable 7zz but
// neither the non-executable 7za nor rar. GCA accepts any program.
TEST_F(ConfigCompressTest, PathsCountAsSetByTheProgramsName) {
  struct Case {
    CConfigCompress::Kind kind;
    const char* name;
    BOOL bSet;
  } const cases[] = {
      {CConfigCompress::kRar, "rar", TRUE},  {CConfigCompress::kRar, "Rar", FALSE},
      {CConfigCompress::kRar, "none", FALSE}, {CConfigCompress::k7z, "7zz", TRUE},
      {CConfigCompress::k7z, "7za", FALSE},   // not executable
      {CConfigCompress::k7z, "rar", FALSE},   {CConfigCompress::kGca, "gcac", TRUE},
      {CConfigCompress::kGca, "7zz", TRUE},   // any program serves for GCA
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CConfigCompress::CheckArchiverPath(c.kind, Bin(c.name)), c.bSet);
  }
}

// States are read before OK. Rar shows as not set and 7zz as set. OK then replaces the Rar path
// with the rar found on PATH, keeps 7zz, and leaves GCA empty.
TEST_F(ConfigCompressTest, StatesShowAndOkFindsTheMissingProgramsOnPath) {
  CConfigCompress page;
  page.m_strRarPath = Bin("Rar");
  page.m_str7zPath = Bin("7zz");
  CPropertySheet sheet("拡張設定");
  sheet.AddPage(&page);
  std::string rarState, sevenState, gcaState;
  bool bPictured = false;
  bftest::Script script;
  script.OnDialog("拡張設定", [&](HWND h) {
    bftest::Pump();
    HWND hPage = PropSheet_GetCurrentPageHwnd(h);
    rarState = bftest::GetText(hPage, IDC_ARCPATH_RAR_STATE);
    sevenState = bftest::GetText(hPage, IDC_ARCPATH_7Z_STATE);
    gcaState = bftest::GetText(hPage, IDC_ARCPATH_GCA_STATE);
    bPictured = bftest::WritePng(h, PicturePath("archiver-paths.png"));
    bftest::Click(h, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(bPictured);
  EXPECT_EQ(rarState, "未設定");
  EXPECT_EQ(sevenState, "設定済");
  EXPECT_EQ(gcaState, "未設定");
  EXPECT_EQ(page.m_strRarPath, Bin("rar"));
  EXPECT_EQ(page.m_str7zPath, Bin("7zz"));
  EXPECT_TRUE(page.m_strGcacPath.IsEmpty()) << "no program name is sought for GCA";
  // StoreSettings on fresh settings sets the RAR and 7z flags from the stored paths, while GCA
  // stays unset.
  CAppSettings settings;
  page.StoreSettings(settings);
  EXPECT_TRUE(settings.m_bWinRAR);
  EXPECT_TRUE(settings.m_b7z);
  EXPECT_FALSE(settings.m_bGcac);
}

}  // namespace
