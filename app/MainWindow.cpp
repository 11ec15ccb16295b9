/*
 * Installs the filer's main dialog as the application's main window, run modally while m_pMainWnd
 * points at it, alongside the job tables.
 */
#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "ProgramParts.h"

namespace {

void RunMainFilerDlg(CBrineFarrowApp& app) {
  CMainFilerDlg dlg;
  app.m_pMainWnd = &dlg;
  try {
    dlg.DoModal();
  } catch (CNotSupportedException* e) {
    e->Delete();
  }
  app.m_pMainWnd = NULL;
}

}  // namespace

void InstallMainWindow() { theApp.m_pfnRunMainWindow = &RunMainFilerDlg; }

void InstallProgramParts() {
  InstallJobTables();
  InstallMainWindow();
}
