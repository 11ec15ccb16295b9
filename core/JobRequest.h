// What a job is asked to do, and what it reports while it runs.
//
// The command that starts a job makes its request there and then: the names, the
// destination, the format and the options the user chose (in an options dialog, a
// drop, the command line or the saved settings), and what may be done about
// passwords. The job copies it, so nothing the user changes meanwhile reaches a run
// under way, and a drop's choices never pass through the saved settings. Readers,
// writers and engines read their request and their run context, never the settings
// record or the application's globals.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <atomic>

#include "JobCodes.h"

// A job flag (0 or 1): an answer "for all" that holds for the rest of the run.
typedef std::atomic<short> JobFlag;

// The passwords and keys learnt while one archive is shown. The main window keeps
// them between jobs and forgets them when another archive is shown; a reader takes
// what is there and leaves what it learnt.
struct CredentialCache {
  CString strZipPassword;
  short nGcaKeyKind = 0;  // 0 none, 1 password, 2 key file
  CString strGcaKey;      // GCA password or key-file digest
  CString strGcaKeyArchive;  // the archive the GCA credential opened
  CString strRarPassword;
  CString str7zPassword;
};

// What a job may do about passwords.
struct PasswordPolicy {
  // Where passwords learnt in this run are kept for the next; NULL keeps none.
  CredentialCache* pCache = NULL;
  // The key text of GCA archives made without a password ([CompressOption2]
  // GcaDefaultKey); empty for the format's own.
  CString strGcaDefaultKey;
};

// The sources of a job: names relative to a folder, or whole paths.
struct JobSources {
  CString strFolder;   // the folder the names are in, with its trailing backslash
  CStringArray names;  // the chosen names (archives, entries, files or folders)
  int nIndex = 0;      // a whole-archive extraction: which of the names it reads
  int GetCount() const { return static_cast<int>(names.GetSize()); }

  // A job keeps a copy of its request's sources, or takes them over from a request
  // made for it alone.
  JobSources() = default;
  JobSources(const JobSources& other) { *this = other; }
  JobSources(JobSources&&) = default;
  JobSources& operator=(JobSources&&) = default;
  JobSources& operator=(const JobSources& other) {
    strFolder = other.strFolder;
    names.Copy(other.names);
    nIndex = other.nIndex;
    return *this;
  }
  void SetNames(const CString* pNames, int nCount) {
    names.RemoveAll();
    for (int i = 0; i < nCount; ++i) names.Add(pNames[i]);
  }
};

// Where a job writes, as its command decided it: the options dialog's choice, or
// the command's own place (the desktop, here, the configured folder).
struct JobOutput {
  CString strFolder;  // with its trailing backslash
  CString strName;    // the archive's name; empty for the rule's
};

// The run's error log: lines the main window shows once the job has ended.
class CErrorLog {
public:
  void Add(const CString& strLine);  // strLine ends with "\r\n"
  BOOL IsEmpty() const { return !m_bLogged; }
  const CString& GetText() const { return m_strText; }
  void Clear();

private:
  BOOL m_bLogged = FALSE;
  CString m_strText;
};

// What a job shares with whoever waits for it while it runs: the answers "for
// all" of its questions, its error log, and the stop the user asked for in its
// progress window. The run reads the stop here, at least once per block; the
// window sets it (OpenJobProgress gives the window the context), and so does a
// signal to end the program while the run is under way.
class CRunContext {
public:
  JobFlag OverwriteAll{0};
  JobFlag SkipAll{0};
  JobFlag CancelAll{0};
  CErrorLog log;

  // The user answered the progress window's stop question with yes: the run stops
  // where it stands, leaving no partial output behind.
  BOOL IsStopRequested() const { return m_bStop.load(); }
  void RequestStop() { m_bStop = true; }
  // The program went on after a stop (only a test's end handler lets it).
  void ClearStop() { m_bStop = false; }
  void Reset();

private:
  std::atomic<bool> m_bStop{false};
};
