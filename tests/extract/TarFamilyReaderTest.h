// What the TAR, gzip and bzip2 readers' tests add to the readers' shared fixture.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JobStart.h"
#include "ReaderTest.h"
#include "tar/TarListing.h"

class TarFamilyReaderTest : public ReaderTest {
protected:
  void ClearOut() {
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    m_job.m_context.log.Clear();
  }

  template <class TReader>
  CString ExtractAll(const std::string& name) {
    return RunAll<TReader>(name);
  }

  // The chosen name is the one entry's, as the archive's listing shows it.
  template <class TReader>
  CString ExtractSelected(const std::string& name, short nOpenMode) {
    TReader reader;
    TarListing listing;
    reader.ListArchive(bftest::WinPathOf(SrcPath(name)).c_str(), name.c_str(), listing);
    CString names[] = {listing.entries.empty() ? CString() : listing.entries[0].strName.Mid(1)};
    reader.ExtractSelected(SelectedRequest(name, {names[0]}, nOpenMode), m_job.m_context);
    return reader.GetResultFolder();
  }

  // A whole-archive job over several archives, as the extract command runs them.
  void RunBatch(JobCode nJobCode, std::vector<CString> names) {
    for (int i = 0; i < static_cast<int>(names.size()) && !m_job.m_context.CancelAll; ++i) {
      CArchiveJob* pJob = &m_job;
      bftest::StartJob(*pJob, nJobCode, &m_settings, names.data(), static_cast<int>(names.size()), i, "", 0);
      ASSERT_TRUE(bftest::WaitUntil([&] { return pJob->m_pThread.load() == NULL; }, 120000));
    }
  }

  // A sparse file of the given length that begins with the bytes.
  void WriteSparse(const std::string& name, const std::string& bytes, unsigned long long nLength) {
    bftest::WriteFileBytes(SrcPath(name), bytes);
    std::filesystem::resize_file(SrcPath(name), nLength);
  }
};
