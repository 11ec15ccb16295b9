// The program's own resources (compiled in by bfrc from res/*.rc), string
// loading, and version information of the program and of Windows files.
// The program is one module: NULL and bfwin::ProgramInstance() both name it.
#pragma once

#include "win/base.h"

#ifndef MAKEINTRESOURCE
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA MAKEINTRESOURCE
#endif

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)
#define RT_MANIFEST MAKEINTRESOURCE(24)

#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02

#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#ifndef ERROR_RESOURCE_LANG_NOT_FOUND
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#endif

// A name is MAKEINTRESOURCE(id), "#id", or a string compared without case
// (the type "Divide" finds a resource declared as DIVIDE). FindResource takes
// any language; FindResourceEx the one given, where LANG_NEUTRAL takes any and
// SUBLANG_NEUTRAL any of the primary language. The data stays valid for the
// life of the program and is read-only.
HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HRSRC FindResourceEx(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);  // nothing to free: FALSE, as on Windows
#define FindResourceA FindResource
#define FindResourceExA FindResourceEx

// Copies string uID into the buffer, cut at a character boundary when it does
// not fit, and returns the bytes copied; 0 (and an empty buffer) when there is
// no such string. A caller that must not lose a cut tail (CString::LoadString)
// uses bfwin::FindStringResource instead of guessing from the length.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
#define LoadStringA LoadString

// ---------------------------------------------------------------------------
// Icons and bitmaps
// ---------------------------------------------------------------------------

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// The program's icons and bitmaps as new GDI objects. An icon is the image
// of its group nearest the size asked (0: the system icon size), scaled when
// none has it; LoadIcon asks for the system size. A bitmap becomes a 32-bit
// device bitmap, or with LR_CREATEDIBSECTION a DIB section of the resource's
// own depth and colour table. LR_LOADFROMFILE reads a .ico or .bmp file by
// its Windows path. LR_SHARED still gives a handle of the caller's own (so
// DestroyIcon on it is harmless); the colour-changing flags are not
// supported. Windows' own images (instance NULL) do not exist here: NULL
// with ERROR_RESOURCE_NAME_NOT_FOUND. Cursors come from LoadCursor.
HANDLE LoadImage(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);
#define LoadImageA LoadImage
#define LoadIconA LoadIcon
#define LoadBitmapA LoadBitmap

// ---------------------------------------------------------------------------
// Version information
// ---------------------------------------------------------------------------

#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VS_FF_PATCHED 0x00000004L
#define VS_FF_PRIVATEBUILD 0x00000008L
#define VS_FF_INFOINFERRED 0x00000010L
#define VS_FF_SPECIALBUILD 0x00000020L
#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS__WINDOWS32 0x00000004L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L

typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

// The version block of the running program (its path names it) or of a
// Windows executable or DLL, read without loading it. Strings come back in
// UTF-8. GetFileVersionInfo fails with ERROR_INSUFFICIENT_BUFFER rather than
// handing out a cut block that VerQueryValue would read past.
// VerQueryValue: "\" gives the VS_FIXEDFILEINFO, "\VarFileInfo\Translation"
// the language and code page pairs, "\StringFileInfo\041104b0\CompanyName"
// a string with its length in bytes counting the NUL (0 for an empty one).
// Keys compare without case.
DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
#define GetFileVersionInfoSizeA GetFileVersionInfoSize
#define GetFileVersionInfoA GetFileVersionInfo
#define VerQueryValueA VerQueryValue

namespace bfwin {

// The program's module handle, as GetModuleHandle(NULL) gives it on Windows.
HINSTANCE ProgramInstance();

// The module resources are loaded from (the framework's resource handle);
// the program's own module until set.
HINSTANCE GetResourceModule();
void SetResourceModule(HINSTANCE hInstance);

// String uID of the module without copying: its UTF-8 text (NUL-terminated)
// and length in bytes, or nullptr when there is none.
const char* FindStringResource(HINSTANCE hInstance, UINT uID, UINT* length);

}  // namespace bfwin
