// Dropped and copied file lists: the DROPFILES block that WM_DROPFILES and
// the CF_HDROP clipboard format carry, and the calls that read it.
#pragma once

#include "win/base.h"
#include "win/rect.h"

// The block behind an HDROP: this header, then the full paths, each ended
// by a NUL, and one more NUL. With fWide FALSE the paths are in the
// program's code page (UTF-8 here); with fWide TRUE in UTF-16.
typedef struct _DROPFILES {
  DWORD pFiles;  // offset of the first path from the start of the block
  POINT pt;
  BOOL fNC;
  BOOL fWide;
} DROPFILES, *LPDROPFILES;

// iFile 0xFFFFFFFF: the number of paths. Otherwise path iFile copied into
// lpszFile (at most cch - 1 bytes, cut at a character boundary) and its
// length returned; with lpszFile NULL the length it needs, without the NUL.
// 0 for an index past the end or a block that is not a file list.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
#define DragQueryFileA DragQueryFile
// Frees the block.
void DragFinish(HDROP hDrop);
