// The program's one main window. The application object runs it modally and the
// program lives as long as it does; it owns the job object that runs every long
// operation, the current folder the commands work in and the selection sets the
// commands hand to the jobs.
#pragma once

#include <afxwin.h>

#include "ArchiveJob.h"
#include "resource.h"

class CAppSettings;

// The selected archives and CRC lists, names relative to the current folder in
// the order of the selection; new[] arrays owned by the main dialog, NULL while
// their count is 0.
struct SelectionFileSets {
  CString* archives = NULL;
  int archiveCount = 0;
  CString* crcLists = NULL;
  int crcListCount = 0;
};

class CMainFilerDlg : public CDialog {
public:
  enum { IDD = IDD_MAIN_FILER };

  CMainFilerDlg();
  ~CMainFilerDlg() override;

  // Items dropped on the program file, at the two points of the start-up.
  void ProcessCommandLine(short nPhase);
  // The first phase's work on the arguments (argument 0 the program): the
  // archives extracted, then the folders compressed, each into an archive of its
  // own. The exit code the program ends with: 0 when all went well, 1 when
  // anything failed (an error-log line or a job's notice), -1 when an output
  // folder cannot be used.
  int ExtractAndCompressDropped(int nArgs, char** ppArgs);

  // The recursive walk: every file below lpszFolder (which ends with '\' and lies
  // inside the current folder) as its path relative to the current folder with '/'
  // between levels, and every empty folder as its relative path ending in '/'.
  // An empty folder counts as one entry. Links to folders are not walked.
  int CountTreeEntries(LPCTSTR lpszFolder);
  // At most nCapacity entries are stored from *pNext on: the tree may have grown
  // since it was counted.
  void CollectTreeEntries(LPCTSTR lpszFolder, CString* pNames, int* pNext, int nCapacity);
  // The flat walk: the bare names of the files directly in the folder.
  int CountFolderFiles(LPCTSTR lpszFolder);
  void CollectFolderFiles(LPCTSTR lpszFolder, CString* pNames, int* pNext, int nCapacity);

  // TRUE when the drive of lpszPath can be written to; otherwise it has told the
  // user why not.
  static BOOL CheckOutputDevice(const char* lpszPath);

  CArchiveJob m_job;
  SelectionFileSets m_selection;
  CString m_strCurFolder;  // with a trailing '\'
  CString m_strSelName;    // relative to the current folder
  CAppSettings* m_pSettings;

protected:
  BOOL OnInitDialog() override;

private:
  // Pumps this thread's messages until the job's worker has ended.
  void WaitForJob();
  // The output device check and the folder's creation; FALSE after telling the user.
  BOOL PrepareOutputFolder(const CString& strFolder);
  void FreeSelection();
  // The names of a folder compressed whole, the current folder: the trees of its
  // subfolders first, then its own files. The number stored.
  int CollectCurrentFolder(CString* pNames, int nCapacity);
};
