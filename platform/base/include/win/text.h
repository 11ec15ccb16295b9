// Code page conversion (UTF-8 inside, CP932 at the borders) and multibyte stepping.
// The program's multibyte code page (CP_ACP) is UTF-8: a "double-byte character"
// is a UTF-8 sequence, and no byte of a sequence ever equals '\\'.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "win/base.h"

#define CP_ACP 0
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Code pages: CP_ACP and CP_UTF8 (both UTF-8) and 932. Undecodable input gives
// U+FFFD per byte, or fails with ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
// A character 932 cannot hold becomes the default character (lpUsedDefaultChar
// says so); no best-fit substitutes are ever made.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

// Stepping over UTF-8 sequences. A byte that does not start a well-formed
// sequence is a character of its own, so stepping never lands inside one.
BOOL IsDBCSLeadByte(BYTE TestChar);
LPSTR CharNextA(LPCSTR lpsz);
LPSTR CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent);
int _ismbblead(unsigned int c);
size_t _mbclen(const unsigned char* c);
unsigned char* _mbsinc(const unsigned char* current);
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);

int lstrlenA(LPCSTR lpString);
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

// ASCII letters only, so UTF-8 sequences pass unchanged. A pointer value below
// 0x10000 is a single character to convert, as on Windows.
LPSTR CharUpperA(LPSTR lpsz);
LPSTR CharLowerA(LPSTR lpsz);
DWORD CharUpperBuffA(LPSTR lpsz, DWORD cchLength);

// At most 1024 bytes including the terminator, as on Windows. 'l' means 32 bits
// (a Windows long), "I64" 64 bits; no floating point.
int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

#define CharNext CharNextA
#define CharPrev CharPrevA
#define lstrlen lstrlenA
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat lstrcatA
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA
#define CharUpper CharUpperA
#define CharLower CharLowerA
#define CharUpperBuff CharUpperBuffA
#define wsprintf wsprintfA
#define wvsprintf wvsprintfA

namespace bfwin {

bool IsValidUtf8(std::string_view bytes);

// Both fail (and leave *out alone) on any byte or character without a faithful
// counterpart. A character whose CP932 form would read back as another one
// (U+00A5 as '\\', U+301C as U+FF5E) counts as having no CP932 form.
bool Cp932ToUtf8(std::string_view cp932, std::string* out);
bool Utf8ToCp932(std::string_view utf8, std::string* out);

// Stepping over code page 932 text that is not converted yet, wherever a byte
// is looked for in it: the bytes of the character at p, of n >= 1 left (2 for a
// lead byte with a byte after it, else 1). The second byte may be 0x5C (十 is
// 0x8F 0x5C), which is no '\\', or '|' or '^'.
size_t Cp932CharLen(const char* p, size_t n);

// The UTF-8 name of an archive entry: the bytes as they are when flagged as
// UTF-8 or valid UTF-8, else decoded as CP932. A byte that decodes neither
// way becomes U+F000 + its value (U+F080..U+F0FF), so different names stay
// different, nothing is dropped and no '/', '\\' or NUL appears out of it.
std::string NameFromArchive(std::string_view bytes, bool utf8Flag);
// The same into *out, whose buffer a reader naming entry after entry keeps.
void NameFromArchive(std::string_view bytes, bool utf8Flag, std::string* out);
// The value c of a stand-in U+F000 + c (c below 0x100) whose UTF-8 starts at
// name[i], or -1: the file system layer's stand-ins for the characters a Windows
// name cannot hold, and NameFromArchive's for the bytes it cannot decode.
int StandInAt(std::string_view name, size_t i);
// The bytes a file of such a name has on disk: each stand-in (U+F080..U+F0FF) is
// its byte again, as other readers write it; the rest stays as it is.
std::string StandInsAsBytes(std::string_view name);

// Text in a part of ISO 8859 (1 to 16; there is no 12) as UTF-8. Fails (and leaves
// *out alone) for a part that does not exist and for a byte the part leaves undefined.
bool Iso8859ToUtf8(int part, std::string_view bytes, std::string* out);

// The Japanese encodings of mail and web pages besides CP932.
enum class JapaneseCode { kEucJp, kIso2022Jp };

// Text in EUC-JP or ISO-2022-JP as UTF-8, with the characters Windows adds to them
// (CP932's extensions, half-width katakana). A byte that starts no character, and
// a character cut off at the end, become U+FFFD: nothing is dropped silently.
std::string JapaneseToUtf8(JapaneseCode code, std::string_view bytes);

}  // namespace bfwin
