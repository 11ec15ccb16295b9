// The exceptions the program catches. As in MFC they are thrown as pointers
// (throw new ...) and the catcher calls Delete().
#pragma once

#include "mfc/object.h"
#include "mfc/string.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
public:
  CException() : CException(TRUE) {}
  explicit CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

  // Frees the exception unless it is one of the shared static ones.
  void Delete();
  // The text for the user, cut to nMaxError bytes with its NUL (never inside
  // a multibyte character); FALSE when there is no text.
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);

  BOOL m_bAutoDelete;

protected:
  static BOOL CopyMessage(const CString& text, LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext);
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
public:
  explicit CMemoryException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
public:
  explicit CNotSupportedException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
    generic = genericException
  };

  explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

  // The cause for a Windows error code (GetLastError's value).
  static int OsErrorToException(LONG lOsError);
  [[noreturn]] static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);

  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
