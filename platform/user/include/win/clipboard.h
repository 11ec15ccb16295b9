// The clipboard: one per process, holding global memory blocks by format.
// CF_TEXT holds UTF-8 text; CF_HDROP a DROPFILES block (see shellapi.h).
#pragma once

#include "win/user.h"

#define CF_TEXT 1
#define CF_UNICODETEXT 13
#define CF_HDROP 15

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

// Fails (ERROR_ACCESS_DENIED) while another thread has the clipboard open.
// hWndNewOwner, which may be NULL, becomes the owner at EmptyClipboard.
BOOL OpenClipboard(HWND hWndNewOwner);
// Frees what the clipboard holds and makes the opener its owner.
BOOL EmptyClipboard();
// The clipboard takes the block (from GlobalAlloc) and frees it when it is
// replaced or emptied; the caller must not free it. NULL with
// ERROR_CLIPBOARD_NOT_OPEN unless this thread has the clipboard open.
// A NULL block (rendering on request) is not supported.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's own block: read it through GlobalLock, never free it.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
BOOL CloseClipboard();
HWND GetClipboardOwner();
// The same name (compared without case) gives the same number, from 0xC000.
UINT RegisterClipboardFormat(LPCSTR lpszFormat);
#define RegisterClipboardFormatA RegisterClipboardFormat
