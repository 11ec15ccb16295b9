// The probes that read details of a file for the information pane and send
// them to the main window while the classifier's chain runs.
#include <afxwin.h>

#include <cstring>

#include "FileType.h"
#include "Mp3Info.h"
#include "PathNames.h"
#include "PreviewMessages.h"
#include "UiText.h"
#include "resource.h"

namespace {

void SendToMainWindow(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (CWnd* pMainWnd = AfxGetMainWnd()) ::SendMessage(pMainWnd->GetSafeHwnd(), nMsg, wParam, lParam);
}

bool MarkAt(const BYTE* pData, ULONGLONG nSize, ULONGLONG nPos, const char* pszMark, size_t nMark) {
  return nPos <= nSize && nMark <= nSize - nPos && memcmp(pData + nPos, pszMark, nMark) == 0;
}

// The packer leaves "UPX0", then "UPX1", then "UPX!" in this order. Once a
// search from one "UPX0" has failed, every later one fails too (its search
// ranges lie within the first's), so the answer is kept.
class CPackerChain {
public:
  CPackerChain(const BYTE* pData, ULONGLONG nSize) : m_pData(pData), m_nSize(nSize) {}
  bool FoundFrom(ULONGLONG nPos) {
    if (m_bFailed || !MarkAt(m_pData, m_nSize, nPos, "UPX0", 4)) return false;
    const ULONGLONG n1 = Find("UPX1", nPos + 1);
    if (n1 != kNone && Find("UPX!", n1 + 1) != kNone) return true;
    m_bFailed = true;
    return false;
  }

private:
  static constexpr ULONGLONG kNone = ~0ULL;
  ULONGLONG Find(const char* pszMark, ULONGLONG nFrom) const {
    for (ULONGLONG i = nFrom; i + 4 <= m_nSize; ++i)
      if (memcmp(m_pData + i, pszMark, 4) == 0) return i;
    return kNone;
  }
  const BYTE* m_pData;
  ULONGLONG m_nSize;
  bool m_bFailed = false;
};

// Which tool built the file, or which packer packed it; empty when no mark says.
CString GuessBuilder(const BYTE* pData, ULONGLONG nSize) {
  if (nSize < 4) return CString();
  CPackerChain packer(pData, nSize);
  const ULONGLONG nPositions = nSize - 3;
  if (memcmp(pData, "MZP", 3) == 0) {
    bool bDelphi = false;
    for (ULONGLONG i = 0; i < nPositions; ++i) {
      if (MarkAt(pData, nSize, i, "Borland C++", 11)) return "Borland C++";
      if (!bDelphi && MarkAt(pData, nSize, i, "Boolean", 7)) {
        bDelphi = true;
        continue;
      }
      if (packer.FoundFrom(i)) return "UPX";
    }
    return bDelphi ? "Delphi" : "";
  }
  for (ULONGLONG i = 0; i < nPositions; ++i) {
    if (MarkAt(pData, nSize, i, "MFC42.DLL", 9) || MarkAt(pData, nSize, i, "\0MSVC", 5) ||
        MarkAt(pData, nSize, i, "Visual C++", 10))
      return "Visual C++";
    if (MarkAt(pData, nSize, i, "MSVBVM", 6) || MarkAt(pData, nSize, i, "VB400", 5)) return "Visual Basic";
    if (packer.FoundFrom(i)) return "UPX";
  }
  return CString();
}

}  // namespace

bool CFileType::ProbeMp3(const BYTE* pHead, int n, LPCTSTR lpszPath) {
  if (GetExtension(GetFileName(lpszPath)).CompareNoCase(".mp3") != 0) return false;
  CMp3Info info;
  if (!info.Open(lpszPath)) return false;
  Mp3InfoRecord record;
  record.strDuration = FormatDuration(info.m_nDuration);
  record.nBitrate = info.m_nBitrate;
  record.nSampleRate = info.m_nSampleRate;
  record.nChannelMode = info.m_nChannelMode;
  record.strArtist = info.GetArtist();
  record.strTitle = info.GetTitle();
  record.strAlbum = info.GetAlbum();
  record.strComment = info.GetComment();
  record.strYear = info.GetYear();
  SendToMainWindow(WM_MP3_INFO, reinterpret_cast<WPARAM>(&record), 0);
  return true;
}

bool CFileType::ProbeSwf(const BYTE* pHead, int n) {
  if (n < 4) return false;
  SwfInfoRecord record;
  if (memcmp(pHead, "FWS", 3) == 0)
    record.strType = UiText(IDS_SWF_PLAIN);
  else if (memcmp(pHead, "CWS", 3) == 0)
    record.strType = UiText(IDS_SWF_COMPRESSED);
  else
    return false;
  record.strVersion.Format(IDS_SWF_VERSION, static_cast<int>(pHead[3]));
  SendToMainWindow(WM_SWF_INFO, reinterpret_cast<WPARAM>(&record), 0);
  return true;
}

void CFileType::AnalyzeExecutable(LPCTSTR lpszPath, int nTarget) {
  HANDLE hFile = ::CreateFile(lpszPath, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) {
    AfxMessageBox(IDS_PREVIEW_OPEN_FAILED, MB_OK);
    return;
  }
  // The whole file, not only the low 32 bits of its size, and no name: a
  // named mapping could open another program's object of that name.
  LARGE_INTEGER size;
  size.QuadPart = 0;
  HANDLE hMap = NULL;
  if (::GetFileSizeEx(hFile, &size) && size.QuadPart > 0 &&
      static_cast<ULONGLONG>(size.QuadPart) <= static_cast<ULONGLONG>(SIZE_MAX))
    hMap = ::CreateFileMapping(hFile, NULL, PAGE_READONLY, static_cast<DWORD>(size.QuadPart >> 32),
                               static_cast<DWORD>(size.QuadPart), NULL);
  if (!hMap) {
    AfxMessageBox(IDS_MAPPING_ERROR_1, MB_OK);
    ::CloseHandle(hFile);
    return;
  }
  const BYTE* pData = static_cast<const BYTE*>(::MapViewOfFile(hMap, FILE_MAP_READ, 0, 0, 0));
  if (!pData) {
    AfxMessageBox(IDS_MAPPING_ERROR_2, MB_OK);
    ::CloseHandle(hMap);
    ::CloseHandle(hFile);
    return;
  }
  CString strBuilder = GuessBuilder(pData, static_cast<ULONGLONG>(size.QuadPart));
  if (!strBuilder.IsEmpty()) SendToMainWindow(WM_EXE_INFO, reinterpret_cast<WPARAM>(&strBuilder), nTarget);
  if (!::UnmapViewOfFile(pData)) AfxMessageBox(IDS_UNMAPPING_ERROR, MB_OK);
  ::CloseHandle(hMap);
  ::CloseHandle(hFile);
}
