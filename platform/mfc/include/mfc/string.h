// CString: the program's text, held as bytes of its multibyte code page (UTF-8).
// Indexes and lengths count bytes, as they count code units in a multibyte
// MFC program.
#pragma once

#include <compare>
#include <cstdarg>
#include <string>

#include "win/base.h"

class CString {
public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(LPCTSTR psz) : m_str(psz ? psz : "") {}
  CString(LPCTSTR pch, int nLength) : m_str(pch ? pch : "", pch && nLength > 0 ? nLength : 0) {}
  CString(TCHAR ch, int nRepeat = 1) : m_str(nRepeat > 0 ? nRepeat : 0, ch) {}
  CString(const unsigned char* psz) : CString(reinterpret_cast<LPCTSTR>(psz)) {}

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCTSTR psz) { m_str.assign(psz ? psz : ""); return *this; }
  CString& operator=(TCHAR ch) { m_str.assign(1, ch); return *this; }
  CString& operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCTSTR>(psz); }

  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }

  // An index outside the text stops a debug build; a release build reads NUL
  // and ignores the write, so a bad index can never touch other memory.
  TCHAR GetAt(int nIndex) const;
  TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, TCHAR ch);

  operator LPCTSTR() const { return m_str.c_str(); }

  CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
  CString& operator+=(LPCTSTR psz) { if (psz) m_str += psz; return *this; }
  CString& operator+=(TCHAR ch) { m_str += ch; return *this; }

  friend CString operator+(CString a, const CString& b) { a += b; return a; }
  friend CString operator+(CString a, LPCTSTR b) { a += b; return a; }
  friend CString operator+(LPCTSTR a, const CString& b) { CString s(a); s += b; return s; }
  friend CString operator+(CString a, TCHAR b) { a += b; return a; }
  friend CString operator+(TCHAR a, const CString& b) { CString s(a); s += b; return s; }

  // Byte order, as strcmp; CompareNoCase folds ASCII letters only, so
  // multibyte text compares by its bytes.
  int Compare(LPCTSTR psz) const;
  int CompareNoCase(LPCTSTR psz) const;

  friend bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
  friend bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.Compare(b) <=> 0; }
  friend std::strong_ordering operator<=>(const CString& a, LPCTSTR b) { return a.Compare(b) <=> 0; }

  // Out-of-range arguments are clamped to the text, as MFC does.
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCTSTR lpszCharSet) const;
  CString SpanExcluding(LPCTSTR lpszCharSet) const;

  void MakeUpper();
  void MakeLower();

  // Each returns the number of replacements or removals made.
  int Replace(TCHAR chOld, TCHAR chNew);
  int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
  int Remove(TCHAR ch);
  // Each returns the new length.
  int Insert(int nIndex, TCHAR ch);
  int Insert(int nIndex, LPCTSTR psz);
  int Delete(int nIndex, int nCount = 1);

  // With no argument white space goes; otherwise the given character or any
  // character of the set (a multibyte character counts whole).
  void TrimLeft();
  void TrimLeft(TCHAR chTarget);
  void TrimLeft(LPCTSTR lpszTargets);
  void TrimRight();
  void TrimRight(TCHAR chTarget);
  void TrimRight(LPCTSTR lpszTargets);
  void Trim() { TrimRight(); TrimLeft(); }
  void Trim(TCHAR chTarget) { TrimRight(chTarget); TrimLeft(chTarget); }
  void Trim(LPCTSTR lpszTargets) { TrimRight(lpszTargets); TrimLeft(lpszTargets); }

  // Byte indexes, -1 when absent.
  int Find(TCHAR ch) const { return Find(ch, 0); }
  int Find(TCHAR ch, int nStart) const;
  int Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }
  int Find(LPCTSTR lpszSub, int nStart) const;
  int ReverseFind(TCHAR ch) const;
  int FindOneOf(LPCTSTR lpszCharSet) const;

  // printf formats with the Windows size prefixes: "%I64d"/"%I64u" take
  // 64-bit values and "l" on an integer is 32 bits, as LONG and DWORD are.
  // A CString argument must be passed as (LPCTSTR).
  void Format(LPCTSTR lpszFormat, ...);
  // The format is string nFormatID of the resources.
  void Format(UINT nFormatID, ...);
  void FormatV(LPCTSTR lpszFormat, va_list argList);
  void AppendFormat(LPCTSTR lpszFormat, ...);

  // String nID of the resources (AfxGetResourceHandle), whole however long;
  // FALSE and the text unchanged when there is no such string.
  BOOL LoadString(UINT nID);

  // The buffer holds at least nMinBufLength bytes plus a NUL; ReleaseBuffer(-1)
  // takes the text up to the first NUL.
  LPTSTR GetBuffer(int nMinBufLength);
  LPTSTR GetBufferSetLength(int nNewLength);
  void ReleaseBuffer(int nNewLength = -1);

private:
  std::string m_str;
};
