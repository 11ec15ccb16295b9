#include "SameNameDlg.h"

#include <cstdio>

CSameNameDlg::CSameNameDlg(CWnd* /*pParent*/) {}

int CSameNameDlg::DoModal() {
  std::fprintf(stderr, "同一ﾌｧｲﾙ名: 作成先に同一ﾌｧｲﾙ名のﾌｧｲﾙがあります。上書きしてよろしいですか？ %s [いいえ]\n",
               (LPCTSTR)m_strText);
  return 4;  // skip this file
}
