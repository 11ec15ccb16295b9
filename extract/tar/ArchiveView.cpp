#include "ArchiveView.h"

#include <afxwin.h>

#include <algorithm>
#include <cstring>

namespace {

// What lies this far behind the reader is let go: some megabytes of a view held
// at once are no matter, and a call per megabyte costs nothing.
const ULONGLONG kReleasePiece = 1 << 20;

}  // namespace

CArchiveView::~CArchiveView() {
  if (m_pView) ::UnmapViewOfFile(m_pView);
}

BOOL CArchiveView::Open(LPCTSTR lpszPath) {
  HANDLE hFile = ::CreateFile(lpszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  LARGE_INTEGER size;
  // The mapping keeps the file open by itself.
  HANDLE hMapping = ::GetFileSizeEx(hFile, &size) && size.QuadPart > 0
                        ? ::CreateFileMapping(hFile, NULL, PAGE_READONLY, 0, 0, NULL)
                        : NULL;
  ::CloseHandle(hFile);
  if (!hMapping) return FALSE;
  m_pView = static_cast<const unsigned char*>(::MapViewOfFile(hMapping, FILE_MAP_READ, 0, 0, 0));
  ::CloseHandle(hMapping);
  m_nLength = static_cast<ULONGLONG>(size.QuadPart);
  return m_pView != NULL;
}

size_t CArchiveView::Read(unsigned char* pBuffer, size_t nBytes) {
  const size_t n = static_cast<size_t>(std::min<ULONGLONG>(nBytes, Remaining()));
  memcpy(pBuffer, m_pView + m_nPos, n);
  Advance(n);
  return n;
}

bool CArchiveView::Skip(uint64_t nBytes) {
  const bool bWhole = nBytes <= Remaining();
  Advance(bWhole ? nBytes : Remaining());
  return bWhole;
}

const unsigned char* CArchiveView::Take(size_t nBytes) {
  const unsigned char* p = m_pView + m_nPos;
  Advance(nBytes);
  return p;
}

void CArchiveView::Advance(ULONGLONG nBytes) {
  m_nPos += nBytes;
  // What was taken stays until the reader is a piece further on. (A page let go is
  // read from the file again, should it be looked at once more.)
  if (m_nPos >= m_nReleased + 2 * kReleasePiece) {
    const ULONGLONG nUpTo = m_nPos - kReleasePiece;
    ::VirtualUnlock(const_cast<unsigned char*>(m_pView + m_nReleased), static_cast<SIZE_T>(nUpTo - m_nReleased));
    m_nReleased = nUpTo;
  }
}
