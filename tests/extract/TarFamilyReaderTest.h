// The folders, settings and job flags of the TAR, gzip and bzip2 readers' tests.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"

class TarFamilyReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(SrcPath(""));
    std::filesystem::create_directories(OutPath(""));
    m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("src")) + "\\").c_str();
    m_settings.m_strOutputFolder = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
  }

  std::string SrcPath(const std::string& rel) { return m_dir.PosixPath("src/" + rel); }
  std::string OutPath(const std::string& rel) { return m_dir.PosixPath("out/" + rel); }
  std::string OutWin(const std::string& rel) { return bftest::WinPathOf(OutPath(rel)); }
  std::string Log() const { return std::string(m_settings.m_strErrorLog); }
  void ClearOut() {
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    m_settings.m_strErrorLog = "";
  }

  std::set<std::string> FilesUnder(const std::string& posix) {
    std::set<std::string> names;
    if (!std::filesystem::exists(posix)) return names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(posix)) {
      const std::string rel = std::filesystem::relative(e.path(), posix).generic_string();
      names.insert(e.is_directory() && !e.is_symlink() ? rel + "/" : rel);
    }
    return names;
  }

  template <class TReader>
  CString ExtractAll(const std::string& name) {
    TReader reader;
    reader.m_pOverwriteAll = &m_job.OverwriteAll;
    reader.m_pSkipAll = &m_job.SkipAll;
    reader.m_pCancelAll = &m_job.CancelAll;
    reader.ExtractAll(&m_settings, name.c_str(), 1, 0);
    return reader.GetResultFolder();
  }

  template <class TReader>
  CString ExtractSelected(const std::string& name, short nOpenMode) {
    TReader reader;
    reader.m_pOverwriteAll = &m_job.OverwriteAll;
    reader.m_pSkipAll = &m_job.SkipAll;
    CString names[] = {"x"};
    reader.ExtractSelected(&m_settings, names, 1, name.c_str(), nOpenMode);
    return reader.GetResultFolder();
  }

  // A whole-archive job over several archives, as the extract command runs them.
  void RunBatch(short nJobCode, std::vector<CString> names) {
    for (int i = 0; i < static_cast<int>(names.size()) && !m_job.CancelAll; ++i) {
      CArchiveJob* pJob = &m_job;
      pJob->Start(nJobCode, &m_settings, names.data(), static_cast<int>(names.size()), i, "", 0);
      ASSERT_TRUE(bftest::WaitUntil([&] { return pJob->m_pThread.load() == NULL; }, 120000));
    }
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : m_script.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  // A sparse file of the given length that begins with the bytes.
  void WriteSparse(const std::string& name, const std::string& bytes, unsigned long long nLength) {
    bftest::WriteFileBytes(SrcPath(name), bytes);
    std::filesystem::resize_file(SrcPath(name), nLength);
  }

  bftest::TempDir m_dir;
  CAppSettings m_settings;
  CArchiveJob m_job;
  bftest::Script m_script;
};
