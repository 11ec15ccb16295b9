#include "SameNameDlg.h"

#include <cstdio>

#include "resource.h"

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
  if (nResult >= kOverwrite && nResult <= kCancel) return nResult;
  // The question could not be put at all: nothing is replaced, and the name goes
  // where someone may read it.
  std::fprintf(stderr, "同一ﾌｧｲﾙ名: 作成先に同一ﾌｧｲﾙ名のﾌｧｲﾙがあります。上書きしてよろしいですか？ %s [いいえ]\n",
               (LPCTSTR)m_strText);
  return kSkip;
}

BOOL CSameNameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_SAME_NAME, m_strText);
  return TRUE;
}

void CSameNameDlg::OnOK() { EndDialog(kOverwrite); }
void CSameNameDlg::OnCancel() { EndDialog(kCancel); }
void CSameNameDlg::OnOverwrite() { EndDialog(kOverwrite); }
void CSameNameDlg::OnOverwriteAll() { EndDialog(kOverwriteAll); }
void CSameNameDlg::OnRename() { EndDialog(kRename); }
void CSameNameDlg::OnSkip() { EndDialog(kSkip); }
void CSameNameDlg::OnSkipAll() { EndDialog(kSkipAll); }
void CSameNameDlg::OnCancelAll() { EndDialog(kCancel); }
