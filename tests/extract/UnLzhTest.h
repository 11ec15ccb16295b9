// The UnLzhTest fixture, shared with the suite that runs it by job code.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "LzhReaderArchive.h"
#include "ReaderFrame.h"
#include "ReaderTest.h"
#include "TestSupport.h"
#include "EntryNameCases.h"
#include "bftest/testing.h"
#include "lzh/UnLzh.h"

namespace fs = std::filesystem;
using lzhreader::Entry;
using lzhreader::MakeArchive;
using lzhreader::Stored;

namespace {

class UnLzhTest : public ReaderTest {
protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // Runs after the base SetUp, so every test starts with the one-folder check off whatever the
    // base left in m_settings.
    m_settings.m_bOneFolderCheck = FALSE;
  }

  // Links show as "name@".
  static std::set<std::string> FilesUnder(const std::string& posix) { return ReaderTest::FilesUnder(posix, true); }
  // Both extraction helpers hand CUnLzh to the base runners and return the CString those give
  // back.
  CString ExtractAll(const std::string& name) { return RunAll<CUnLzh>(name); }
  CString ExtractSelected(const std::string& name, std::vector<CString> entries) {
    return RunSelected<CUnLzh>(name, entries);
  }

  // Lists the archive from the source folder, converted to a Windows path.
  LzhListing List(const std::string& name) {
    CUnLzh reader;
    LzhListing listing;
    // A failed listing is only a non-fatal expectation, so the test goes on with whatever the
    // listing holds.
    EXPECT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath(name)).c_str(), listing));
    return listing;
  }
};

}  // namespace
