#include "ExternalArchiver.h"

#include "JobRequest.h"

#include <afxwin.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AppSettings.h"
#include "ConsoleLines.h"
#include "PasswordDlg.h"
#include "PathNames.h"
#include "ProgramProgressDlg.h"
#include "ProgressDlg.h"
#include "UiText.h"
#include "resource.h"
#include "win/screen.h"

namespace {

const char kLogWarning[] = "[警告]->";

std::string Bytes(const CString& str) { return std::string(static_cast<LPCTSTR>(str), str.GetLength()); }

CString FindOnPathIn(LPCTSTR lpszName) {
  const DWORD nLength = ::GetEnvironmentVariable("PATH", NULL, 0);
  if (nLength == 0) return CString();
  std::vector<char> path(nLength + 1);
  ::GetEnvironmentVariable("PATH", path.data(), nLength + 1);
  const std::string strPath(path.data());
  for (size_t nStart = 0; nStart < strPath.size();) {
    size_t nEnd = strPath.find(':', nStart);
    if (nEnd == std::string::npos) nEnd = strPath.size();
    const std::string strFolder = strPath.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    // Only whole paths: nothing planted in the current folder is ever found.
    if (strFolder.empty() || strFolder[0] != '/') continue;
    const CString strCandidate = (bfwin::PosixToWin(strFolder + "/" + lpszName)).c_str();
    const DWORD dwAttributes = ::GetFileAttributes(strCandidate);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) return strCandidate;
  }
  return CString();
}

// Starts the program; the handles of the process go to pi.
BOOL StartProcess(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder, STARTUPINFO& si,
                  PROCESS_INFORMATION& pi) {
  std::vector<std::string> argv;
  argv.push_back(Bytes(strProgram));
  for (int i = 0; i < args.GetSize(); ++i) argv.push_back(Bytes(args[i]));
  std::string strCommandLine = bfwin::BuildCommandLine(argv);
  return ::CreateProcess(strProgram, strCommandLine.data(), NULL, NULL, TRUE, 0, NULL, lpszCurrentFolder, &si, &pi);
}

// Ends the program when the user's stop comes before its end: the run that started
// it then removes what it left.
class CStopGuard {
public:
  explicit CStopGuard(HANDLE hProcess)
      : m_thread([hProcess] {
          const HANDLE handles[] = {hProcess, CProgressDlg::StopEvent()};
          if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
            ::TerminateProcess(hProcess, 1);
        }) {}
  // Once the program has ended.
  ~CStopGuard() { m_thread.join(); }

private:
  std::thread m_thread;
};

int WaitAndClose(PROCESS_INFORMATION& pi, std::unique_ptr<CStopGuard>& pGuard) {
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  pGuard.reset();
  DWORD dwExitCode = 0;
  if (!::GetExitCodeProcess(pi.hProcess, &dwExitCode)) dwExitCode = static_cast<DWORD>(-1);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return static_cast<int>(dwExitCode);
}

}  // namespace

CString CExternalArchiver::FindProgram(const CAppSettings* pSettings, Kind kind) {
  switch (kind) {
    case kRar:
      return FindProgram(pSettings->m_strRarPath, kind);
    case kGca:
      return FindProgram(pSettings->m_strGcacPath, kind);
    case k7z:
      return FindProgram(pSettings->m_str7zPath, kind);
  }
  return CString();
}

CString CExternalArchiver::FindProgram(const CString& strConfigured, Kind kind) {
  static const char* const kRarNames[] = {"rar", NULL};
  static const char* const kGcaNames[] = {"gcac", NULL};
  static const char* const k7zNames[] = {"7zz", "7za", "7z", NULL};
  const char* const* ppNames = NULL;
  switch (kind) {
    case kRar:
      ppNames = kRarNames;
      break;
    case kGca:
      ppNames = kGcaNames;
      break;
    case k7z:
      ppNames = k7zNames;
      break;
  }
  if (!ppNames || !strConfigured.IsEmpty()) return ppNames ? strConfigured : CString();
  for (; *ppNames; ++ppNames) {
    const CString strFound = FindOnPathIn(*ppNames);
    if (!strFound.IsEmpty()) return strFound;
  }
  return CString();
}

CString CExternalArchiver::FindOnPath(LPCTSTR lpszName) { return FindOnPathIn(lpszName); }

BOOL CExternalArchiver::CheckProgram(const CString& strProgram) {
  HANDLE hFile = strProgram.IsEmpty() ? INVALID_HANDLE_VALUE
                                      : ::CreateFile(strProgram, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                     NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) {
    AfxMessageBox(IDS_ARCHIVER_NOT_FOUND, MB_OK);
    return FALSE;
  }
  ::CloseHandle(hFile);
  return TRUE;
}

int CExternalArchiver::Run(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder) {
  STARTUPINFO si = {};
  si.cb = sizeof si;
  // No console to answer from: a question of the program meets the end of its
  // input at once instead of waiting for ever. What it writes goes where ours goes.
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = NULL;
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi = {};
  if (!StartProcess(strProgram, args, lpszCurrentFolder, si, pi)) return -1;
  std::unique_ptr<CStopGuard> pGuard(new CStopGuard(pi.hProcess));
  return WaitAndClose(pi, pGuard);
}

namespace {

// The longest the run's thread waits between looks at the program's output: a
// pipe cannot be waited on, and a look that finds nothing costs nearly nothing.
const DWORD kOutputLook = 50;

// A program started with its standard output and error going into one pipe, and
// its standard input, when given, written by a thread of its own.
class CPipedProgram {
public:
  ~CPipedProgram() { Finish(); }

  BOOL Start(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder, const CString* pInput) {
    HANDLE hWrite = NULL;
    if (!::CreatePipe(&m_hRead, &hWrite, NULL, 0)) return FALSE;
    HANDLE hInputRead = NULL, hInputWrite = NULL;
    if (pInput && !::CreatePipe(&hInputRead, &hInputWrite, NULL, 0)) {
      ::CloseHandle(hWrite);
      return FALSE;
    }
    STARTUPINFO si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = hInputRead;
    si.hStdOutput = hWrite;
    si.hStdError = hWrite;
    m_bStarted = StartProcess(strProgram, args, lpszCurrentFolder, si, m_pi);
    // The child has its own ends now; each pipe ends when the child closes it.
    ::CloseHandle(hWrite);
    if (hInputRead) ::CloseHandle(hInputRead);
    if (!m_bStarted) {
      if (hInputWrite) ::CloseHandle(hInputWrite);
      return FALSE;
    }
    m_pGuard.reset(new CStopGuard(m_pi.hProcess));
    // The input is written while the output is read, so that neither full pipe holds
    // the other side; a program that never reads it ends the write.
    if (hInputWrite) {
      std::string strInput = Bytes(*pInput) + "\n";
      m_writer = std::thread([hInputWrite, strInput = std::move(strInput)]() mutable {
        DWORD nWritten = 0;
        for (size_t nDone = 0; nDone < strInput.size(); nDone += nWritten)
          if (!::WriteFile(hInputWrite, strInput.data() + nDone, static_cast<DWORD>(strInput.size() - nDone),
                           &nWritten, NULL) ||
              nWritten == 0)
            break;
        // Nothing of it stays in this process longer than needed.
        std::fill(strInput.begin(), strInput.end(), '\0');
        ::CloseHandle(hInputWrite);
      });
    }
    return TRUE;
  }

  HANDLE Output() const { return m_hRead; }
  HANDLE Process() const { return m_pi.hProcess; }

  // Closes the output, waits for the program and gives its exit code.
  int Finish() {
    if (m_hRead) ::CloseHandle(m_hRead);
    m_hRead = NULL;
    int nExit = -1;
    if (m_bStarted) nExit = WaitAndClose(m_pi, m_pGuard);
    m_bStarted = FALSE;
    if (m_writer.joinable()) m_writer.join();
    return nExit;
  }

private:
  HANDLE m_hRead = NULL;
  PROCESS_INFORMATION m_pi = {};
  BOOL m_bStarted = FALSE;
  std::unique_ptr<CStopGuard> m_pGuard;
  std::thread m_writer;
};

int RunWithPipes(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder,
                 const CString* pInput, CString& strOutput,
                 const CExternalArchiver::OutputSeen& onOutput = CExternalArchiver::OutputSeen()) {
  strOutput.Empty();
  CPipedProgram program;
  if (!program.Start(strProgram, args, lpszCurrentFolder, pInput)) return -1;
  // Read to the end before waiting, so that a full pipe never holds the child.
  std::vector<char> buffer(1 << 16);
  std::string strRead;
  for (DWORD nRead = 0;
       ::ReadFile(program.Output(), buffer.data(), static_cast<DWORD>(buffer.size()), &nRead, NULL) && nRead > 0;) {
    strRead.append(buffer.data(), nRead);
    if (onOutput) onOutput(buffer.data(), nRead);
  }
  strOutput = CString(strRead.data(), static_cast<int>(strRead.size()));
  return program.Finish();
}

// The most the run reads between two looks at the stop button: a program that
// writes without end must not keep the run from seeing it.
const int kReadsPerLook = 16;

// Reads what waits in the pipe (a full pipe would hold the program), without
// waiting for more. FALSE once the pipe has ended.
BOOL ReadWaiting(HANDLE hPipe, std::vector<char>& buffer, CConsoleLines& console) {
  for (int nReads = 0; nReads < kReadsPerLook; ++nReads) {
    DWORD nWaiting = 0;
    if (!::PeekNamedPipe(hPipe, NULL, 0, NULL, &nWaiting, NULL)) return FALSE;
    if (nWaiting == 0) return TRUE;
    DWORD nRead = 0;
    const DWORD nWant = std::min(nWaiting, static_cast<DWORD>(buffer.size()));
    if (!::ReadFile(hPipe, buffer.data(), nWant, &nRead, NULL) || nRead == 0) return FALSE;
    console.Feed(buffer.data(), nRead);
  }
  return TRUE;
}

}  // namespace

BOOL CExternalArchiver::ShowsRuns() { return !bfwin::NoScreen(); }

// The program's output is read where the run waits for it, not on a thread that
// would block in a read: a program that leaves a child of its own holding the
// pipe could keep that read, and the run, waiting after the program itself ended.
int CExternalArchiver::RunInWindow(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder,
                                   const CString* pInput, const CString& strCaption) {
  CPipedProgram program;
  if (!program.Start(strProgram, args, lpszCurrentFolder, pInput)) return -1;
  CProgramProgressDlg window;
  window.Start(strCaption, strProgram);
  window.WaitUntilVisible();
  CConsoleLines console;
  std::vector<char> buffer(1 << 16);
  const HANDLE objects[] = {program.Process(), window.StopEvent()};
  BOOL bOutputOpen = TRUE, bEnded = FALSE, bStopped = FALSE;
  for (;;) {
    if (bOutputOpen) bOutputOpen = ReadWaiting(program.Output(), buffer, console);
    if (console.HasNews()) {
      // Only the lines the window keeps are handed to it.
      const std::vector<std::string> lines = console.TakeFinished();
      const size_t nKept = CProgramProgressDlg::kMaxLines;
      const size_t nFirst = lines.size() > nKept ? lines.size() - nKept : 0;
      std::vector<CString> finished;
      for (size_t i = nFirst; i < lines.size(); ++i) finished.emplace_back(lines[i].c_str());
      window.ShowOutput(finished, console.Current().c_str());
    }
    // What the program wrote before it ended was read above.
    if (bEnded) break;
    const DWORD nWait = ::WaitForMultipleObjects(2, objects, FALSE, kOutputLook);
    if (nWait == WAIT_OBJECT_0) {
      bEnded = TRUE;
    } else if (nWait == WAIT_OBJECT_0 + 1) {
      // A program that ended meanwhile made its archive: that one is kept.
      bStopped = ::TerminateProcess(program.Process(), 1);
      ::WaitForSingleObject(program.Process(), INFINITE);
      bEnded = TRUE;
    }
  }
  window.CloseAndWait();
  const int nExit = program.Finish();
  return bStopped ? kStopped : nExit;
}

void CExternalArchiver::ListArchiveFiles(const CString& strArchive, CStringArray& names) {
  names.RemoveAll();
  const CString strName = GetFileName(strArchive);
  const CString strFolder = strArchive.Left(strArchive.GetLength() - strName.GetLength());
  const CString strBase = RemoveExtension(strName);
  WIN32_FIND_DATA data;
  const HANDLE hFind = ::FindFirstFile(strFolder + "*", &data);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    const CString strFound = data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (strFound == strBase || strFound.Left(strBase.GetLength() + 1) == strBase + ".") names.Add(strFound);
  } while (::FindNextFile(hFind, &data));
  ::FindClose(hFind);
}

BOOL CExternalArchiver::RemoveNewArchiveFiles(const CString& strArchive, const CStringArray& before) {
  const CString strFolder = strArchive.Left(strArchive.GetLength() - GetFileName(strArchive).GetLength());
  CStringArray now;
  ListArchiveFiles(strArchive, now);
  BOOL bRemoved = TRUE;
  for (int i = 0; i < now.GetSize(); ++i) {
    BOOL bThere = FALSE;
    for (int k = 0; k < before.GetSize() && !bThere; ++k) bThere = before[k] == now[i];
    if (!bThere && !::DeleteFile(strFolder + now[i])) bRemoved = FALSE;
  }
  return bRemoved;
}

int CExternalArchiver::RunForOutput(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder,
                                    CString& strOutput) {
  return RunWithPipes(strProgram, args, lpszCurrentFolder, NULL, strOutput);
}

int CExternalArchiver::RunForOutput(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder,
                                    const CString& strInput, CString& strOutput) {
  return RunWithPipes(strProgram, args, lpszCurrentFolder, &strInput, strOutput);
}

int CExternalArchiver::RunForOutput(const CString& strProgram, const CStringArray& args, const CString* pInput,
                                    CString& strOutput, const OutputSeen& onOutput) {
  return RunWithPipes(strProgram, args, NULL, pInput, strOutput, onOutput);
}

CString CExternalArchiver::PathArgument(LPCTSTR lpszPath) {
  std::string strPosix;
  return bfwin::WinToPosix(lpszPath, &strPosix) ? CString(strPosix.c_str()) : CString(lpszPath);
}

BOOL CExternalArchiver::JudgeExit(int nExitCode, CErrorLog& log, const CString& strName) {
  if (nExitCode == 0) return TRUE;
  if (nExitCode == 1) {
    log.Add(kLogWarning + strName + "\r\n");
    return TRUE;
  }
  CString strText;
  if (nExitCode < 0)
    strText = UiText(IDS_ARCHIVER_NOT_STARTED);
  else
    strText.Format(IDS_ARCHIVER_FAILED, nExitCode);
  AfxMessageBox(strText, MB_OK);
  return FALSE;
}

BOOL CExternalArchiver::AskPassword(CString& strPassword) {
  for (;;) {
    CPasswordDlg dlg;
    dlg.m_strPrompt = UiText(IDS_PASSWORD_ENTER);
    if (dlg.DoModal() != IDOK) return FALSE;
    if (!dlg.m_strPassword.IsEmpty()) {
      strPassword = dlg.m_strPassword;
      return TRUE;
    }
    AfxMessageBox(IDS_ARCHIVER_NO_PASSWORD, MB_OKCANCEL);
  }
}

void CExternalArchiver::BringMainWindowToFront() {
  if (CWnd* pMainWnd = AfxGetMainWnd()) pMainWnd->SetForegroundWindow();
}
