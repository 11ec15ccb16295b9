#include "MainFilerDlg.h"

#include "BrineFarrowApp.h"

CMainFilerDlg::CMainFilerDlg() : CDialog(IDD, NULL), m_pSettings(&theApp.m_settings) {}

CMainFilerDlg::~CMainFilerDlg() { FreeSelection(); }

BOOL CMainFilerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Items dropped on the program are handled before any window of the filer
  // exists: the first phase may end the program here.
  ProcessCommandLine(1);
  return TRUE;
}

void CMainFilerDlg::FreeSelection() {
  delete[] m_selection.archives;
  m_selection.archives = NULL;
  m_selection.archiveCount = 0;
  delete[] m_selection.crcLists;
  m_selection.crcLists = NULL;
  m_selection.crcListCount = 0;
}

void CMainFilerDlg::WaitForJob() {
  MSG msg;
  while (m_job.m_pThread.load() != NULL) {
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    ::Sleep(1);
  }
}
