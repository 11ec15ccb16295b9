// The progress window of the program's own long operations. So far only the part the
// same-name question uses: holding the window's thread while a question is open. The
// window and its thread arrive with the window system.
#pragma once

class CProgressDlg {
public:
  CProgressDlg() {}

  // The previous suspend count, or -1 when the thread could not be suspended.
  int Suspend();
  // The previous suspend count: 1 when this call let the thread run again, 0 when it was running.
  int Resume();
  int SetForegroundWindow() { return 1; }

private:
  int m_nSuspendCount = 0;
};
