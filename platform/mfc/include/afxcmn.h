// The framework's classes for the common controls.
#pragma once

#include "afxwin.h"
#include "mfc/comboboxex.h"
#include "mfc/imagelist.h"
#include "mfc/listctrl.h"
#include "mfc/treectrl.h"
#include "win/ctl_progress.h"

// Wraps a progress bar window. The inline methods each send one common-control message and cast
// the reply to int.
class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The 16-bit form packs lower and upper into the low and high words of lParam. The 32-bit form
  // sends lower as wParam and upper as lParam.
  void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
  void GetRange(int& nLower, int& nUpper);
  int GetPos() { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  // Each gives the previous position.
  int SetPos(int nPos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos))); }
  int OffsetPos(int nPos) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(nPos))); }
  int SetStep(int nStep) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep))); }
  // Moves the bar on by the amount last given to SetStep.
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};
