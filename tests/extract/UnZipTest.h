// The UnZipTest fixture, shared with the suite that runs it by job code.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "ArchiveJob.h"
#include "ProgressDlg.h"
#include "ReaderFrame.h"
#include "ReaderTest.h"
#include "TestSupport.h"
#include "ZipTestArchive.h"
#include "EntryNameCases.h"
#include "bftest/testing.h"
#include "zip/UnZip.h"
#include "resource.h"

namespace fs = std::filesystem;
using ziptest::Deflated;
using ziptest::Stored;

namespace {

class UnZipTest : public ReaderTest {
protected:
  CString ExtractAll(const std::string& name, int nCount = 1, int nIndex = 0) {
    return RunAll<CUnZip>(name, nCount, nIndex);
  }
  CString ExtractSelected(const std::string& name, std::vector<CString> entries) {
    return RunSelected<CUnZip>(name, entries);
  }

  void AnswerPassword(const std::string& password) {
    m_script.OnDialog(bftest::Target::Dialog(CPasswordDlgId), [password](HWND d) {
      bftest::SetText(d, IDC_PASSWORD, password.c_str());
      bftest::Click(d, IDOK);
    });
  }

  static constexpr int CPasswordDlgId = 144;
  // The OpenMode that shows the Open With box for each file written, and the box's
  // line that names the file.
  static constexpr short kOpenWithBox = 7;
  static constexpr int kOpenWithFileName = 100;
};

}  // namespace
