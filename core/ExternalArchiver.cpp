#include "ExternalArchiver.h"

#include "JobRequest.h"

#include <afxwin.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AppSettings.h"
#include "PasswordDlg.h"
#include "UiText.h"
#include "resource.h"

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
BOOL Start(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder, STARTUPINFO& si,
           PROCESS_INFORMATION& pi) {
  std::vector<std::string> argv;
  argv.push_back(Bytes(strProgram));
  for (int i = 0; i < args.GetSize(); ++i) argv.push_back(Bytes(args[i]));
  std::string strCommandLine = bfwin::BuildCommandLine(argv);
  return ::CreateProcess(strProgram, strCommandLine.data(), NULL, NULL, TRUE, 0, NULL, lpszCurrentFolder, &si, &pi);
}

int WaitAndClose(PROCESS_INFORMATION& pi) {
  ::WaitForSingleObject(pi.hProcess, INFINITE);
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
  if (!Start(strProgram, args, lpszCurrentFolder, si, pi)) return -1;
  return WaitAndClose(pi);
}

namespace {

int RunWithPipes(const CString& strProgram, const CStringArray& args, LPCTSTR lpszCurrentFolder,
                 const CString* pInput, CString& strOutput,
                 const CExternalArchiver::OutputSeen& onOutput = CExternalArchiver::OutputSeen()) {
  strOutput.Empty();
  HANDLE hRead = NULL, hWrite = NULL;
  if (!::CreatePipe(&hRead, &hWrite, NULL, 0)) return -1;
  HANDLE hInputRead = NULL, hInputWrite = NULL;
  if (pInput && !::CreatePipe(&hInputRead, &hInputWrite, NULL, 0)) {
    ::CloseHandle(hRead);
    ::CloseHandle(hWrite);
    return -1;
  }
  STARTUPINFO si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = hInputRead;
  si.hStdOutput = hWrite;
  si.hStdError = hWrite;
  PROCESS_INFORMATION pi = {};
  const BOOL bStarted = Start(strProgram, args, lpszCurrentFolder, si, pi);
  // The child has its own ends now; each pipe ends when the child closes it.
  ::CloseHandle(hWrite);
  if (hInputRead) ::CloseHandle(hInputRead);
  if (!bStarted) {
    ::CloseHandle(hRead);
    if (hInputWrite) ::CloseHandle(hInputWrite);
    return -1;
  }
  // The input is written while the output is read, so that neither full pipe holds
  // the other side; a program that never reads it ends the write.
  std::thread writer;
  if (hInputWrite) {
    std::string strInput = Bytes(*pInput) + "\n";
    writer = std::thread([hInputWrite, strInput = std::move(strInput)]() mutable {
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
  // Read to the end before waiting, so that a full pipe never holds the child.
  std::vector<char> buffer(1 << 16);
  std::string strRead;
  for (DWORD nRead = 0; ::ReadFile(hRead, buffer.data(), static_cast<DWORD>(buffer.size()), &nRead, NULL) && nRead > 0;) {
    strRead.append(buffer.data(), nRead);
    if (onOutput) onOutput(buffer.data(), nRead);
  }
  ::CloseHandle(hRead);
  strOutput = CString(strRead.data(), static_cast<int>(strRead.size()));
  const int nExit = WaitAndClose(pi);
  if (writer.joinable()) writer.join();
  return nExit;
}

}  // namespace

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
