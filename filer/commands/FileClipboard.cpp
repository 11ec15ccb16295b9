// The file clipboard: a DROPFILES block of full paths and the drop effect
// beside it, as the shell writes them, so a paste elsewhere moves or copies.
#include "commands/FileClipboard.h"

#include <afxwin.h>
#include <shellapi.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "win/clipboard.h"
#include "UiText.h"
#include "resource.h"

namespace {

const char kDropEffect[] = "Preferred DropEffect";
const DWORD kEffectCopy = 1, kEffectMove = 2;

// A moveable, zeroed block holding the bytes; NULL when none could be had.
HGLOBAL BlockOf(const void* pBytes, size_t nSize) {
  HGLOBAL hMem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nSize);
  if (hMem == NULL) return NULL;
  void* p = ::GlobalLock(hMem);
  if (p == NULL) {
    ::GlobalFree(hMem);
    return NULL;
  }
  memcpy(p, pBytes, nSize);
  ::GlobalUnlock(hMem);
  return hMem;
}

}  // namespace

int CFileClipboard::SetFiles(CString strFolder, const CString* pNames, int nCount, BOOL bCut) {
  // The header, every path with its NUL, and the NUL that ends the list.
  std::vector<BYTE> block(sizeof(DROPFILES));
  DROPFILES header = {};
  header.pFiles = sizeof(DROPFILES);
  memcpy(block.data(), &header, sizeof header);
  for (int i = 0; i < nCount; i++) {
    const CString strPath = strFolder + pNames[i];
    block.insert(block.end(), static_cast<LPCTSTR>(strPath), static_cast<LPCTSTR>(strPath) + strPath.GetLength());
    block.push_back(0);
  }
  block.push_back(0);
  const DWORD dwEffect = bCut ? kEffectMove : kEffectCopy;
  HGLOBAL hDrop = BlockOf(block.data(), block.size());
  HGLOBAL hEffect = BlockOf(&dwEffect, sizeof dwEffect);
  const UINT nEffectFormat = ::RegisterClipboardFormat(kDropEffect);
  if (hDrop == NULL || hEffect == NULL || !::OpenClipboard(NULL)) {
    if (hDrop != NULL) ::GlobalFree(hDrop);
    if (hEffect != NULL) ::GlobalFree(hEffect);
    return -1;
  }
  ::EmptyClipboard();
  if (::SetClipboardData(CF_HDROP, hDrop) == NULL) ::GlobalFree(hDrop);
  if (::SetClipboardData(nEffectFormat, hEffect) == NULL) ::GlobalFree(hEffect);
  ::CloseClipboard();
  return 0;
}

int CFileClipboard::Paste(CString strDestination) {
  if (!::OpenClipboard(NULL)) {
    AfxMessageBox(UiTextPtr(IDS_FILER_CLIPBOARD_CANNOT_OPEN));
    return 0;
  }
  HDROP hDrop = static_cast<HDROP>(::GetClipboardData(CF_HDROP));
  if (hDrop == NULL) {
    AfxMessageBox(UiTextPtr(IDS_FILER_CLIPBOARD_EMPTY));
    ::CloseClipboard();
    return 0;
  }
  // Each path as long as it is: the source list takes paths of any length.
  std::vector<char> sources;
  const UINT nFiles = ::DragQueryFile(hDrop, 0xFFFFFFFF, NULL, 0);
  for (UINT i = 0; i < nFiles; i++) {
    const UINT nLength = ::DragQueryFile(hDrop, i, NULL, 0);
    const size_t nAt = sources.size();
    sources.resize(nAt + nLength + 1);
    ::DragQueryFile(hDrop, i, sources.data() + nAt, nLength + 1);
  }
  sources.push_back('\0');
  HANDLE hEffect = ::GetClipboardData(::RegisterClipboardFormat(kDropEffect));
  if (hEffect == NULL) {
    AfxMessageBox(UiTextPtr(IDS_FILER_CLIPBOARD_REGISTER_FAILED));
    ::CloseClipboard();
    return 0;
  }
  const DWORD* pEffect = static_cast<const DWORD*>(::GlobalLock(hEffect));
  if (pEffect == NULL || ::GlobalSize(hEffect) < sizeof(DWORD)) {
    if (pEffect != NULL) ::GlobalUnlock(hEffect);
    AfxMessageBox(UiTextPtr(IDS_FILER_CLIPBOARD_LOCK_FAILED));
    ::CloseClipboard();
    return 0;
  }
  const DWORD dwEffect = *pEffect;
  ::GlobalUnlock(hEffect);
  ::CloseClipboard();
  if (nFiles == 0) return 0;

  // Copy unless only the move bit is set: an effect with neither bit (a
  // link) copies, which loses nothing.
  const UINT wFunc = !(dwEffect & kEffectCopy) && (dwEffect & kEffectMove) ? FO_MOVE : FO_COPY;
  std::vector<char> destination(static_cast<LPCTSTR>(strDestination),
                                static_cast<LPCTSTR>(strDestination) + strDestination.GetLength());
  destination.push_back('\0');
  destination.push_back('\0');
  SHFILEOPSTRUCT op = {};
  op.hwnd = NULL;
  op.wFunc = wFunc;
  op.pFrom = sources.data();
  op.pTo = destination.data();
  op.fFlags = FOF_ALLOWUNDO;
  return ::SHFileOperation(&op) != 0 ? 1 : 0;
}
