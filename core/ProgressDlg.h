// The progress window of the program's own long operations (readers, writers, text
// encoders and decoders, split). It runs on a thread of its own, so it keeps painting
// while the operation's thread is busy and while the main window's thread waits. It
// takes no progress calls: it watches the operation's remaining-bytes counter, shows
// the percentage and the elapsed and remaining time once a second, and closes itself
// when the counter reaches 0.
//
// The operation's side, on its own thread:
//   1. Only when the total is not 0: remaining = total; pProgress = new CProgressDlg;
//      pProgress->Start(&remaining, total, ...); pProgress->WaitUntilVisible();
//   2. For each file: SetFileText; subtract the bytes done from the counter. Check
//      CProgressDlg::IsStopRequested() at least once per block: when it is set, close
//      the output, delete the partial file and go to the end (3).
//   3. On every way out: pProgress->CloseAndWait(); delete pProgress;
// Around a modal question: Suspend until it is not -1, the question, Resume until 0,
// then SetForegroundWindow (ConfirmOverwrite does this itself).
#pragma once

#include <afxwin.h>

#include <atomic>

#include "ProgressWindow.h"
#include "ShadeButton.h"
#include "resource.h"

// The remaining bytes of an operation. The operation writes it and the progress
// window reads it on another thread, always as one 64-bit unit.
typedef std::atomic<ULONGLONG> ProgressCounter;

// What control IDC_PROGRESS_KIND names.
enum ProgressKind : short {
  kProgressAdd = 1,     // writers and text encoders
  kProgressExtract = 2, // readers
  kProgressDecode = 3,  // text decoders
  kProgressSplit = 4,   // split
};

class CProgressDlg : public CProgressWindow {
public:
  enum { IDD = IDD_PROGRESS };

  explicit CProgressDlg(CWnd* pParent = NULL);
  ~CProgressDlg() override;

  // Starts the window's thread and returns at once.
  void Start(ProgressCounter* pRemaining, ULONGLONG nTotal, CString strFileText, int nIndex, int nCount,
             CString strCaption, short nKind);
  // A new count for the index text, from the thread that calls SetFileText:
  // kCountUnknown for a run that finds its entries as it goes, until it knows them all.
  void SetCount(int nCount) { m_nCount = nCount; }
  // The window's thread held around a modal question. Suspend gives the previous
  // suspend count or -1 when the thread could not be held; Resume the previous
  // count (1 when this call let the thread run again, 0 when it was running) or -1.
  // A window whose thread has not started or has ended has nothing to hold: 0.
  int Suspend();
  int Resume();

  // The stop button's request: the whole program is to end. Operations check it
  // and stop cleanly (no partial output left behind); once the job's handler has
  // returned, EndProgramIfStopped ends the program.
  static BOOL IsStopRequested();
  static void EndProgramIfStopped();
  // The same stop, asked for by a signal to end the program (a headless run has no
  // window to stop it): the program then ends with 1, as after any failure.
  static void RequestStopToEnd();
  // Set together with the stop, for whoever waits on something else meanwhile (an
  // outside program's run).
  static HANDLE StopEvent();
  // What leaves the task tray before the program ends after a stop (the main
  // window's part); called on the job's thread while the main window's thread pumps.
  typedef void (*PFN_LEAVETRAY)();
  static void SetLeaveTrayHandler(PFN_LEAVETRAY pfnLeaveTray);
  // What ends the program; tests put one of their own here so that they go on.
  typedef void (*PFN_ENDPROGRAM)(int nExitCode);
  static PFN_ENDPROGRAM SetEndProgramHandler(PFN_ENDPROGRAM pfnEndProgram);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnStopConfirmed() override;
  void OnWindowGone(CWnd* pThreadMainWnd) override;
  DECLARE_MESSAGE_MAP()

private:
  BOOL HasThreadEnded() const;

  const BOOL* m_pbTaskTray = NULL;
  CShadeButton m_btnAbort;
};
