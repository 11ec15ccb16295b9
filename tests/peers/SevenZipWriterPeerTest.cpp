// Our 7z and ZIP[7z] writers run 7zz with each built-in template: the archives
// pass `7zz t` and `7zz l -slt` shows the template's method.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "WriterCall.h"
#include "ConfigCompOptEx.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "external/ExternalCompress.h"

namespace fs = std::filesystem;
using bftest::NeedTool;
using bftest::Quote;
using bftest::RunQuiet;
using bftest::RunTool;

namespace {

// For each of the two modes, builds that mode's built-in templates, compresses one file with each
// template's command, and checks that 7zz both accepts the archive and lists the expected method
// for the file's own entry.
TEST(SevenZipWriterPeerTest, EveryBuiltInTemplateMakesAnArchiveOfItsMethod) {
  ASSERT_TRUE(NeedTool("7zz"));
  // The method 7zz lists for the file, by template order; 7-Zip writes LZMA2
  // where the template names no method.
  const std::vector<std::string> methods7z = {"LZMA2", "LZMA2", "LZMA2", "PPMD", "BCJ LZMA",
                                              "BCJ2 LZMA", "BZip2", "Deflate", "Copy"};
  // The three mode-2 templates write ZIP entries, which 7zz lists as Deflate for the first two and
  // Store for the last.
  const std::vector<std::string> methodsZip = {"Deflate", "Deflate", "Store"};
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("cur"));
  fs::create_directories(dir.PosixPath("out"));
  std::string data;
  // Lines "0\n" through "19999\n" add up to 108890 bytes of repetitive text, so every compressing
  // template has real data to code.
  for (int i = 0; i < 20000; ++i) data += std::to_string(i) + "\n";
  // The name begins with '-', so it has to reach the archive as a file name rather than as a
  // command-line switch.
  bftest::WriteFileBytes(dir.PosixPath("cur/-data.txt"), data);
  for (short nMode : {short{1}, short{2}}) {
    bftest::JobSettings settings;
    settings.m_n7zMode = nMode;
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("cur")) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
    const std::vector<CommandTemplate> templates = CConfigCompOptEx::CommandTemplatesOf(nMode, settings);
    const std::vector<std::string>& methods = nMode == 1 ? methods7z : methodsZip;
    // The expected lists follow template order, so adding or removing a template fails here before
    // any index could run past the list.
    ASSERT_EQ(templates.size(), methods.size());
    for (size_t i = 0; i < templates.size(); ++i) {
      SCOPED_TRACE(std::string(templates[i].strName));
      bftest::Script script;
      const std::string base = "t" + std::to_string(nMode) + "_" + std::to_string(i);
      // The ".x" extension is not kept: the archive is then looked for as, for example, t1_0.7z or
      // t2_0.zip.
      settings.output.strName = (base + ".x").c_str();
      settings.m_str7zCommand = templates[i].strCommand;
      C7zCompress writer;
      CString names[] = {"-data.txt"};
      bftest::Writing(writer).CompressAll(&settings, names, 1, 1);
      // A message box raised by the writer fails the template even if an archive was still
      // written.
      EXPECT_TRUE(script.MessageBoxes().empty());
      const std::string archive = dir.PosixPath("out/" + base + (nMode == 1 ? ".7z" : ".zip"));
      ASSERT_TRUE(fs::exists(archive));
      EXPECT_EQ(RunQuiet("7zz t -- " + Quote(archive) + " >/dev/null"), 0);
      std::string listing;
      RunTool("7zz l -slt -- " + Quote(archive), &listing);
      const size_t at = listing.find("Path = -data.txt");
      ASSERT_NE(at, std::string::npos) << listing;
      // Searching from the entry's Path line finds that entry's Method line rather than any Method
      // line printed before it.
      const size_t method = listing.find("\nMethod = ", at);
      ASSERT_NE(method, std::string::npos);
      // The offset 10 skips "\nMethod = " (1 + 9 characters). Only the expected length is
      // compared, so a listed "LZMA2:24" matches "LZMA2".
      EXPECT_EQ(listing.compare(method + 10, methods[i].size(), methods[i]), 0)
          << listing.substr(method, listing.find('\n', method + 1) - method);
    }
  }
}

}  // namespace
