// The TarReaderTest fixture, shared with the suite that runs it by job code.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TarFamilyReaderTest.h"
#include "TarForms.h"
#include "TarTestArchive.h"
#include "TestSupport.h"
#include "EntryNameCases.h"
#include "bftest/testing.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"

namespace fs = std::filesystem;
using tartest::Entry;
using tartest::Form;
using tartest::kForms;

namespace {

// Builds a regular-file entry; the type stays at Entry's default, and the mode defaults to 0644
// unless the caller gives one.
Entry File(const std::string& name, const std::string& data, unsigned mode = 0644) {
  Entry e;
  e.name = name;
  e.data = data;
  e.mode = mode;
  return e;
}

// A directory entry: '5' is the tar typeflag for a directory, and the mode is set to 0755 rather
// than left at the default.
[[maybe_unused]] Entry Folder(const std::string& name) {
  Entry e;
  e.name = name;
  e.type = '5';
  e.mode = 0755;
  return e;
}

// The type is stored exactly as given (in tar, '1' marks a hard link and '2' a symbolic link), and
// the target goes into linkname; data and mode stay at their defaults.
[[maybe_unused]] Entry Link(char type, const std::string& name, const std::string& target) {
  Entry e;
  e.name = name;
  e.type = type;
  e.linkname = target;
  return e;
}

class TarReaderTest : public TarFamilyReaderTest {
protected:
  void SetUp() override {
    TarFamilyReaderTest::SetUp();
    // Runs after the base SetUp, so this value overrides whatever the base left in
    // m_bOneFolderCheck for every test of the fixture.
    m_settings.m_bOneFolderCheck = FALSE;
  }

  // Writes the archive in the form and extracts it whole; the result folder.
  CString ExtractAll(const Form& form, const std::string& stem, const std::string& tar) {
    // The file name joins the stem and the form's extension, e.g. stem "a" with extension ".tar"
    // gives "a.tar".
    const std::string name = stem + form.extension;
    // form.wrap turns the raw tar bytes into the form's container before they are written to the
    // source folder.
    bftest::WriteFileBytes(SrcPath(name), form.wrap(tar));
    return ExtractFile(form, name);
  }

  CString ExtractFile(const Form& form, const std::string& name) {
    // The reader comes from form.make and is owned by the unique_ptr, so it is destroyed when the
    // method returns.
    std::unique_ptr<CUnTar> reader(form.make());
    // WholeRequest asks for the whole archive, not a chosen subset of entries.
    reader->ExtractAll(WholeRequest(name), m_job.m_context);
    return reader->GetResultFolder();
  }

};

}  // namespace
