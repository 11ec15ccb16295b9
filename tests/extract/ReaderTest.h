// The folders, settings and job flags the readers' tests share: archives go into
// src/, the readers write into out/, and a run goes as the dispatcher starts it.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "JobStart.h"
#include "ProgressDlg.h"
#include "TestSupport.h"
#include "bftest/testing.h"

class ReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(SrcPath(""));
    std::filesystem::create_directories(OutPath(""));
    m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("src")) + "\\").c_str();
    m_settings.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
  }

  std::string SrcPath(const std::string& rel) { return m_dir.PosixPath("src/" + rel); }
  std::string OutPath(const std::string& rel) { return m_dir.PosixPath("out/" + rel); }
  std::string OutWin(const std::string& rel) { return bftest::WinPathOf(OutPath(rel)); }
  void WriteArchive(const std::string& name, const std::string& bytes) { bftest::WriteFileBytes(SrcPath(name), bytes); }
  std::string Log() const { return std::string(m_job.m_context.log.GetText()); }
  BOOL Logged() const { return !m_job.m_context.log.IsEmpty(); }

  // The request of a job of the code over the names, as the main window makes it
  // from the fixture's settings, with the fixture's password cache.
  ExtractRequest Request(JobCode nJobCode, std::vector<CString> names, int nIndex = 0, const CString& strArchive = "") {
    return bftest::ExtractRequestFor(m_settings, nJobCode, names.data(), static_cast<int>(names.size()), nIndex,
                                     strArchive, &m_credentials);
  }
  // A whole-archive request for archive nIndex of nCount named so.
  ExtractRequest WholeRequest(const std::string& name, int nCount = 1, int nIndex = 0) {
    std::vector<CString> names(static_cast<size_t>(nCount));
    names[static_cast<size_t>(nIndex)] = name.c_str();
    return Request(ExtractAllJob(kArchiveZip), names, nIndex);
  }
  // A selected-entry request of the archive, as nOpenMode says.
  ExtractRequest SelectedRequest(const std::string& name, std::vector<CString> entries, short nOpenMode = 2) {
    ExtractRequest request = Request(ExtractSelectedJob(kArchiveZip), entries, 0, name.c_str());
    request.nOpenMode = nOpenMode;
    return request;
  }

  // ExtractAll of one archive as the dispatcher runs it; the result folder.
  template <class TReader>
  CString RunAll(const std::string& name, int nCount = 1, int nIndex = 0) {
    TReader reader;
    reader.ExtractAll(WholeRequest(name, nCount, nIndex), m_job.m_context);
    return reader.GetResultFolder();
  }

  // ExtractSelected into the output folder, as the selected-entry command runs it.
  template <class TReader>
  CString RunSelected(const std::string& name, std::vector<CString> entries) {
    TReader reader;
    reader.ExtractSelected(SelectedRequest(name, entries), m_job.m_context);
    return reader.GetResultFolder();
  }

  // The names below a folder, each folder's with a trailing '/'; with bMarkLinks a
  // symbolic link's name ends in '@' instead.
  static std::set<std::string> FilesUnder(const std::string& posix, bool bMarkLinks = false) {
    namespace fs = std::filesystem;
    std::set<std::string> names;
    if (!fs::exists(posix)) return names;
    for (const auto& e : fs::recursive_directory_iterator(posix)) {
      const std::string rel = fs::relative(e.path(), posix).generic_string();
      if (e.is_symlink())
        names.insert(bMarkLinks ? rel + "@" : rel);
      else
        names.insert(e.is_directory() ? rel + "/" : rel);
    }
    return names;
  }

  // Runs run() under a file size limit, which stands in for the full disk: writes
  // beyond it fail.
  template <class TRun>
  static void WithFileSizeLimit(rlim_t nBytes, TRun run) {
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    limit.rlim_cur = nBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    run();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
  }

  // Runs run() with the stop button pressed while the rename box of the first
  // same-name question is open (the new name is x2.txt); whether the run saw the
  // stop, and how often the program was then asked to end.
  struct StopSeen {
    BOOL bStopped;
    int nProgramEnds;
  };
  template <class TRun>
  StopSeen StopAtRename(TRun run) {
    ProgramEnds() = 0;
    const CProgressDlg::PFN_ENDPROGRAM pfnOld = CProgressDlg::SetEndProgramHandler(&CountProgramEnd);
    m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_RENAME_AS);
    m_script.AnswerMessageBox("", IDYES);                      // the stop question
    m_script.OnDialog(bftest::Target::Dialog(IDD_RENAME), [](HWND d) {
      const HWND hProgress = bftest::FindTopLevel(bftest::WindowQuery("", "", IDD_PROGRESS));
      if (hProgress) bftest::Click(hProgress, IDC_PROGRESS_ABORT);
      bftest::SetText(d, IDC_NEW_NAME, "x2.txt");
      bftest::Click(d, IDOK);
    });
    run();
    StopSeen seen;
    seen.bStopped = m_job.m_context.IsStopRequested();
    CProgressDlg::EndProgramIfStopped(m_job.m_context);
    CProgressDlg::SetEndProgramHandler(pfnOld);
    seen.nProgramEnds = ProgramEnds();
    return seen;
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : m_script.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  static int& ProgramEnds() {
    static int nEnds = 0;
    return nEnds;
  }
  static void CountProgramEnd(int) { ++ProgramEnds(); }

  bftest::TempDir m_dir;
  bftest::JobSettings m_settings;
  CredentialCache m_credentials;
  CArchiveJob m_job;
  bftest::Script m_script;
};
