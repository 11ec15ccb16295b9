/*
 * The system open and save file dialog. The constructor fills an OPENFILENAME whose file, filter
 * and extension pointers point into the object's own buffers. DoModal passes that structure to
 * GetOpenFileName or GetSaveFileName, and GetPathName reads the chosen path back from the same
 * file buffer.
 */
#include <algorithm>
#include <cstring>

#include "afxdlgs.h"
#include "afxstate.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Room for any path the layer can give, however deep the POSIX tree.
const size_t kMaxPath = 32768;

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(static_cast<LPCTSTR>(nullptr), pParentWnd), m_ofn(), m_bOpenFileDialog(bOpenFileDialog) {
  m_file.assign(kMaxPath, '\0');
  // The name is cut to kMaxPath - 1 characters, so the zero-filled buffer always keeps a
  // terminator.
  if (lpszFileName) std::copy_n(lpszFileName, std::min(strlen(lpszFileName), kMaxPath - 1), m_file.begin());
  if (lpszFilter) {
    m_filter = lpszFilter;
    std::replace(m_filter.begin(), m_filter.end(), '|', '\0');
    // For example, "Text|*.txt|" becomes "Text\0*.txt\0\0\0".
    m_filter.append(2, '\0');  // the list ends even when the caller left out the last '|'
  }
  if (lpszDefExt) m_defExt = lpszDefExt;
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFile = &m_file[0];
  m_ofn.nMaxFile = static_cast<DWORD>(kMaxPath);
  m_ofn.lpstrFilter = lpszFilter ? m_filter.c_str() : nullptr;
  m_ofn.lpstrDefExt = lpszDefExt ? m_defExt.c_str() : nullptr;
  m_ofn.Flags = dwFlags;
}

// The owner is worked out afresh at each call, with the same rules as a modal CDialog. Cancel and
// failure both return IDCANCEL.
INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = bfmfc::SafeOwner(m_pParentWnd);
  BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
  return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }
