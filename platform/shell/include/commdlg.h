// The common file dialogs: GetOpenFileName and GetSaveFileName over the
// layer's own "open" and "save as" box.
#pragma once

#include "win/base.h"

// Flags the program passes. The read-only box of Windows is never shown, so
// OFN_HIDEREADONLY changes nothing, nor does OFN_NOCHANGEDIR (see below).
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  // Pairs of NUL-ended texts, a description and its patterns (';' between
  // patterns), ended by one more NUL. NULL lists every file.
  LPCSTR lpstrFilter;
  DWORD nFilterIndex;  // 1-based; the pair chosen comes back here
  // In: the initial name or path (may be empty). Out: the full path chosen.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // out, when not NULL: the name alone
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;  // NULL: "ファイルを開く" or "名前を付けて保存"
  DWORD Flags;
  WORD nFileOffset;     // out: where the name starts in lpstrFile
  WORD nFileExtension;  // out: where the extension starts (after the '.'), or the NUL when none
  LPCSTR lpstrDefExt;   // added, without its '.', to a name typed without an extension
} OPENFILENAMEA, *LPOPENFILENAMEA, OPENFILENAME, *LPOPENFILENAME;

// TRUE with the chosen path in lpstrFile; FALSE when the user cancelled or
// the call failed (CommDlgExtendedError tells which). The box is modal to
// hwndOwner's top-level window and starts in the folder of a path in
// lpstrFile, else lpstrInitialDir, else the current directory, which it
// never changes (no caller relies on Windows' change of it, and threads
// share it here).
//
// With no presenter to show the box and no test script driving it, it is
// cancelled, as every unattended modal dialog is.
BOOL GetOpenFileName(LPOPENFILENAME lpofn);
BOOL GetSaveFileName(LPOPENFILENAME lpofn);
#define GetOpenFileNameA GetOpenFileName
#define GetSaveFileNameA GetSaveFileName

// 0 after a cancel; otherwise why the last call of this thread failed.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003
DWORD CommDlgExtendedError();

namespace bfwin {

// The box's controls, for tests that drive it.
enum FileDialogItem {
  kFileDlgLookIn = 0x0471,  // drop-down list: the current folder, its parents and the drives
  kFileDlgUp = 0x04A0,      // one folder up
  kFileDlgList = 0x0460,    // report list view: folders first, then the files the filter takes
  kFileDlgName = 0x0480,    // the file name edit
  kFileDlgTypes = 0x0470,   // drop-down list: the filter's descriptions
};

}  // namespace bfwin
