/*
 * Puts the same-name question as a modal box and turns every way of closing it into one of six
 * answer codes. Each button ends the dialog with its own code through the message map, and Enter
 * and Esc end it as overwrite and cancel. DoModal passes those codes on and turns any other result
 * into skip. Before showing, the box moves beside m_hBeside when that window is visible.
 */
#include "SameNameDlg.h"

#include <algorithm>
#include <cstdio>

#include "UiText.h"
#include "resource.h"
#include "win/controlchars.h"

namespace {

enum { kOverwrite = 1, kOverwriteAll = 2, kRename = 3, kSkip = 4, kSkipAll = 5, kCancel = 6 };

}  // namespace

BEGIN_MESSAGE_MAP(CSameNameDlg, CDialog)
  ON_BN_CLICKED(IDC_OVERWRITE, OnOverwrite)
  ON_BN_CLICKED(IDC_OVERWRITE_ALL, OnOverwriteAll)
  ON_BN_CLICKED(IDC_RENAME_AS, OnRename)
  ON_BN_CLICKED(IDC_SKIP, OnSkip)
  ON_BN_CLICKED(IDC_SKIP_ALL, OnSkipAll)
  ON_BN_CLICKED(IDC_CANCEL_BATCH, OnCancelAll)
END_MESSAGE_MAP()

CSameNameDlg::CSameNameDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

INT_PTR CSameNameDlg::DoModal() {
  const INT_PTR nResult = CDialog::DoModal();
  // A result outside 1-6 is one no button gives, such as the -1 CDialog::DoModal returns when the
  // box could not be made.
  if (nResult >= kOverwrite && nResult <= kCancel) return nResult;
  // The question could not be put at all: nothing is replaced, and the name goes
  // where someone may read it.
  CString strLine;
  strLine.Format(IDS_SAME_NAME_UNASKED, (LPCTSTR)m_strText);
  std::fputs(bfwin::EscapeControls(static_cast<LPCTSTR>(strLine), true).c_str(), stderr);
  return kSkip;
}

BOOL CSameNameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_SAME_NAME, m_strText);
  if (m_hBeside != NULL && ::IsWindowVisible(m_hBeside)) StandBeside(m_hBeside);
  return TRUE;
}

void CSameNameDlg::StandBeside(HWND hWnd) {
  CRect other, mine;
  ::GetWindowRect(hWnd, &other);
  GetWindowRect(&mine);
  const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  const int cx = mine.Width(), cy = mine.Height();
  // Below, above, right, left of the window, centred along its side; the first
  // place the screen holds whole.
  const int x = other.left + (other.Width() - cx) / 2, y = other.top + (other.Height() - cy) / 2;
  // For a 300x100 box beside a window at (100,100)-(500,300): x = 100 + (400-300)/2 = 150, so the
  // first place tried is (150,300), just under it.
  const CPoint places[] = {{x, other.bottom}, {x, other.top - cy}, {other.right, y}, {other.left - cx, y}};
  for (const CPoint& at : places) {
    // Each place is first pushed inside the screen; if that push makes it overlap the window it is
    // dropped, and when all four overlap the box stays where the system put it.
    const int left = std::max(screen.left, std::min<int>(at.x, screen.right - cx));
    const int top = std::max(screen.top, std::min<int>(at.y, screen.bottom - cy));
    CRect place(left, top, left + cx, top + cy), both;
    if (both.IntersectRect(&place, &other)) continue;
    SetWindowPos(NULL, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
}

void CSameNameDlg::OnOK() { EndDialog(kOverwrite); }
void CSameNameDlg::OnCancel() { EndDialog(kCancel); }
void CSameNameDlg::OnOverwrite() { EndDialog(kOverwrite); }
void CSameNameDlg::OnOverwriteAll() { EndDialog(kOverwriteAll); }
void CSameNameDlg::OnRename() { EndDialog(kRename); }
void CSameNameDlg::OnSkip() { EndDialog(kSkip); }
void CSameNameDlg::OnSkipAll() { EndDialog(kSkipAll); }
void CSameNameDlg::OnCancelAll() { EndDialog(kCancel); }
