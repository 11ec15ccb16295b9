/*
 * Shows a file's first bytes as a hex dump in one edit that fills the dialog. SetSource keeps a
 * copy of the source and sets the edit's font. Refresh shows a heading, then reads up to the
 * clamped byte count and replaces the heading with the dump.
 */
#include "DumpDlg.h"

#include <vector>

#include "HeadReader.h"
#include "HexDump.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDumpDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDumpDlg::CDumpDlg() : CDialog(IDD, NULL) {}

void CDumpDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CDumpDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape are swallowed here, so the keyboard never closes the child dialog.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CDumpDlg::SetSource(const DumpSource& source) {
  m_source = source;
  // ApplyFont does nothing until the edit exists, so a source set before the window is created
  // needs ApplyFont again afterwards.
  ApplyFont();
}

void CDumpDlg::ApplyFont() {
  CWnd* pEdit = GetDlgItem(IDC_DUMP_TEXT);
  if (m_source.useFont && m_source.font != NULL && pEdit != NULL)
    pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_source.font->GetSafeHandle()), TRUE);
}

void CDumpDlg::Refresh() {
  SetDlgItemText(IDC_DUMP_TEXT, DumpHeading());
  CHeadReader reader;
  // Only a regular file has a length here: a device or a pipe shows nothing,
  // and nothing waits on it.
  if (!reader.Open(m_source.path)) {
    AfxMessageBox(IDS_PREVIEW_OPEN_FAILED, MB_ICONEXCLAMATION);
    return;
  }
  if (reader.Length() == 0) {
    AfxMessageBox(IDS_DUMP_NO_DATA, MB_ICONEXCLAMATION);
    return;
  }
  const int nMax = ClampHeadCount(m_source.maxBytes);
  // The smaller of the file's length and the clamped maximum: a 300-byte file read with a clamped
  // maximum of 1024 reads 300 bytes.
  const int nWant = reader.Length() < static_cast<ULONGLONG>(nMax) ? static_cast<int>(reader.Length()) : nMax;
  std::vector<BYTE> buf;
  // A short read counts as a failure, so a partial dump is never shown.
  if (reader.ReadHead(nWant, buf) < nWant) {
    AfxMessageBox(IDS_DUMP_READ_FAILED, MB_ICONEXCLAMATION);
    return;
  }
  SetDlgItemText(IDC_DUMP_TEXT, BuildDumpText(buf.data(), nWant));
}

void CDumpDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  CWnd* pEdit = GetDlgItem(IDC_DUMP_TEXT);
  if (pEdit != NULL) pEdit->MoveWindow(0, 0, cx, cy);
}
