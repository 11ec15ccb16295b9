// The LzhCompressTest fixture, shared with the suite that runs it by job code.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/time.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ProgressDlg.h"
#include "../codecs/LhaEncoderTestSupport.h"
#include "LzhTestSupport.h"
#include "WriterTestFixture.h"
#include "lzh/LzhCompress.h"
#include "lzh/UnLzh.h"

namespace {

namespace fs = std::filesystem;

using writertest::FilesUnder;
using writertest::Find;
using writertest::NamesOf;
using writertest::SetModified;

// Builds on WriterTest with LZH defaults: the output arc.lzh, level setting 2, header level 2, the
// non-compress flags on, and a list of *.lzh and *.jpg, which the method test relies on.
class LzhCompressTest : public writertest::WriterTest {
protected:
  void SetUp() override {
    WriterTest::SetUp();
    m_settings.output.strName = "arc.lzh";
    m_settings.m_nLzhLevel = 2;
    m_settings.m_nLzhHeader = 2;
    m_settings.m_bCompressNonCompress = TRUE;
    m_settings.m_bFolderCompressNonCompress = TRUE;
    m_settings.m_bItemCompressNonCompress = TRUE;
    m_settings.m_strNonCompressList = "*.lzh/*.jpg/";
  }

  // Every call wraps the same m_writer, so one writer object serves all the calls in a test.
  bftest::WriterCall<CLzhCompress> Writer() { return Flags(m_writer); }
  // nSource defaults to 1; the folder-source test passes 2 to get the archive-named root folder.
  int All(std::vector<CString> names, int nSource = 1) {
    return Writer().CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), nSource);
  }
  void EachFile(std::vector<CString> names) {
    Writer().CompressEachFile(&m_settings, names.data(), static_cast<int>(names.size()));
  }
  void EachFolder(std::vector<CString> names) {
    Writer().CompressEachFolder(&m_settings, names.data(), static_cast<int>(names.size()));
  }
  // The archive is read with lzhwtest, not the program's CUnLzh, so a fault shared by writer and
  // reader cannot hide.
  lzhwtest::Archive Archive(const std::string& name = "arc.lzh") { return lzhwtest::Read(OutPath(name)); }

  CLzhCompress m_writer;
};

}  // namespace
