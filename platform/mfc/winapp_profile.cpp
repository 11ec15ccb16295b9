/*
 * Reads and writes the application's profile through the INI file named by m_pszProfileName.
 * Without one, reads return the defaults and writes fail.
 */
#include <vector>

#include "afxwin.h"

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (!m_pszProfileName) return static_cast<UINT>(nDefault);
  return GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

// The buffer grows until the value fits, so a long value comes back whole.
CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  if (!m_pszProfileName) return CString(lpszDefault);
  std::vector<char> buf(4096);
  for (;;) {
    DWORD n = GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, buf.data(),
                                      static_cast<DWORD>(buf.size()), m_pszProfileName);
    // A value that filled the buffer (n = size-1) may be cut, so the buffer grows fourfold: 4096,
    // 16384 and so on, stopping at 1<<26 bytes.
    if (n + 1 < buf.size() || buf.size() >= (1u << 26)) return CString(buf.data(), static_cast<int>(n));
    buf.resize(buf.size() * 4);
  }
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  char text[16];
  // Sixteen bytes hold "-2147483648" and its NUL.
  wsprintf(text, "%d", nValue);
  return WriteProfileString(lpszSection, lpszEntry, text);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (!m_pszProfileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}
