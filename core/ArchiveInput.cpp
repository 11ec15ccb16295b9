#include "ArchiveInput.h"

#include <afxwin.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const size_t kInputBufferSize = 65536;

// Every read names its position, so that a seek is only the buffer's bookkeeping:
// a walk that seeks past each entry's data costs one call per header, not two.
BOOL ReadAt(HANDLE hFile, ULONGLONG nPos, void* pData, DWORD nBytes, DWORD* pRead) {
  *pRead = 0;
  if (nPos > static_cast<ULONGLONG>(LLONG_MAX) - nBytes) return FALSE;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(nPos);
  at.OffsetHigh = static_cast<DWORD>(nPos >> 32);
  return ::ReadFile(hFile, pData, nBytes, pRead, &at);
}

}  // namespace

CArchiveInput::CArchiveInput()
    : m_hFile(INVALID_HANDLE_VALUE), m_nLength(0), m_nBufferStart(0), m_nPos(0), m_nFilled(0),
      m_nReadAhead(kInputBufferSize), m_nNextFill(kInputBufferSize), m_pBuffer(new unsigned char[kInputBufferSize]) {}

CArchiveInput::~CArchiveInput() {
  Close();
  delete[] m_pBuffer;
}

BOOL CArchiveInput::Open(LPCTSTR lpszPath) {
  Close();
  m_hFile = ::CreateFile(lpszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (m_hFile == INVALID_HANDLE_VALUE) return FALSE;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(m_hFile, &size)) {
    Close();
    return FALSE;
  }
  m_nLength = static_cast<ULONGLONG>(size.QuadPart);
  m_nBufferStart = 0;
  m_nPos = m_nFilled = 0;
  m_nReadAhead = m_nNextFill = kInputBufferSize;
  return TRUE;
}

void CArchiveInput::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  // A closed input answers nothing, never what its buffer held of the file before.
  m_nBufferStart = 0;
  m_nPos = m_nFilled = 0;
}

BOOL CArchiveInput::Seek(ULONGLONG nPos) {
  if (nPos >= m_nBufferStart && nPos <= m_nBufferStart + m_nFilled) {
    m_nPos = static_cast<size_t>(nPos - m_nBufferStart);
    return TRUE;
  }
  if (m_hFile == INVALID_HANDLE_VALUE || nPos > static_cast<ULONGLONG>(LLONG_MAX)) return FALSE;
  m_nBufferStart = nPos;
  m_nPos = m_nFilled = 0;
  m_nNextFill = m_nReadAhead;
  return TRUE;
}

void CArchiveInput::SetReadAhead(size_t nBytes) {
  m_nReadAhead = m_nNextFill = std::max<size_t>(1, std::min(nBytes, kInputBufferSize));
}

BOOL CArchiveInput::Fill() {
  m_nBufferStart += m_nFilled;
  m_nPos = m_nFilled = 0;
  DWORD nRead = 0;
  if (!ReadAt(m_hFile, m_nBufferStart, m_pBuffer, static_cast<DWORD>(m_nNextFill), &nRead)) return FALSE;
  // Reads that follow one another without a seek between read more each time.
  m_nNextFill = std::min(m_nNextFill * 2, kInputBufferSize);
  m_nFilled = nRead;
  return nRead > 0;
}

size_t CArchiveInput::Read(void* pData, size_t nBytes) {
  unsigned char* p = static_cast<unsigned char*>(pData);
  size_t nDone = 0;
  while (nDone < nBytes) {
    if (m_nPos == m_nFilled) {
      // Large reads go straight to the caller's buffer.
      if (nBytes - nDone >= kInputBufferSize) {
        m_nBufferStart += m_nFilled;
        m_nPos = m_nFilled = 0;
        DWORD nRead = 0;
        const DWORD nAsk = static_cast<DWORD>(std::min<size_t>(nBytes - nDone, 0x40000000));
        if (!ReadAt(m_hFile, m_nBufferStart, p + nDone, nAsk, &nRead) || nRead == 0) break;
        m_nBufferStart += nRead;
        nDone += nRead;
        continue;
      }
      if (!Fill()) break;
    }
    const size_t nTake = std::min(nBytes - nDone, m_nFilled - m_nPos);
    memcpy(p + nDone, m_pBuffer + m_nPos, nTake);
    m_nPos += nTake;
    nDone += nTake;
  }
  return nDone;
}
