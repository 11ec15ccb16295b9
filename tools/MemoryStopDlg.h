// A small box beside the shut main window while a memory release runs: its
// one button stops the release after the step in work.
#pragma once

#include <afxwin.h>

#include "resource.h"

class CMemoryStopDlg : public CDialog {
public:
  enum { IDD = IDD_MEMORY_STOP };
  CMemoryStopDlg();

  // Shows the box, owned by pOwner, centred on it; DestroyWindow takes it away.
  BOOL Show(CWnd* pOwner);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  // The stop button and Escape.
  void OnCancel() override;
};
