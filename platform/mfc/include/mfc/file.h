// CFile over the kernel's file handles and CStdioFile, its buffered text form.
#pragma once

#include "mfc/exception.h"
#include "mfc/object.h"
#include "mfc/string.h"
#include "win/file.h"

// MFC keeps CTime stamps here; the program has no CTime, so the stamps are
// the FILETIMEs they come from.
struct CFileStatus {
  FILETIME m_ctime;  // creation
  FILETIME m_mtime;  // last write
  FILETIME m_atime;  // last access
  ULONGLONG m_size;
  BYTE m_attribute;
  BYTE m_padding;
  TCHAR m_szFullName[_MAX_PATH];
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

  static const HANDLE hFileNull;

  CFile() = default;
  explicit CFile(HANDLE hFile) : m_hFile(hFile) {}
  // Opens or throws the CFileException that Open would have filled.
  CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
  // Closes an open file without throwing: errors of a last close are lost,
  // as they would be in a destructor anyway.
  ~CFile() override;

  operator HANDLE() const { return m_hFile; }

  // FALSE on failure, with the cause, the system error and the name in
  // *pError when one is given.
  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  // Read, Write and the rest throw CFileException* on failure; a Write that
  // cannot write every byte throws diskFull.
  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  // Moves the position to the new end, as MFC does.
  virtual void SetLength(ULONGLONG dwNewLen);
  virtual void Flush();
  virtual void Close();
  // Closes without reporting errors; harmless on a closed file.
  virtual void Abort();

  // The full path given at Open, its last component, and that without its
  // extension.
  virtual CString GetFilePath() const { return m_strFileName; }
  virtual CString GetFileName() const;
  virtual CString GetFileTitle() const;
  virtual void SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

  BOOL GetStatus(CFileStatus& rStatus) const;
  static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
  static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
  static void Remove(LPCTSTR lpszFileName);

  HANDLE m_hFile = INVALID_HANDLE_VALUE;

protected:
  // Throws invalidFile for an operation on a closed file.
  void CheckOpen() const;
  [[noreturn]] void ThrowLastError() const;

  BOOL m_bCloseOnDelete = FALSE;
  CString m_strFileName;
};

// Buffered; in text mode (the default) "\r\n" reads as "\n" and "\n" is
// written as "\r\n", as the C runtime's text streams do on Windows.
class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
public:
  CStdioFile() = default;
  CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
  ~CStdioFile() override;

  BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

  // One line without its "\n"; FALSE at the end of the file.
  BOOL ReadString(CString& rString);
  // As fgets: at most nMax - 1 bytes, up to and with the "\n"; NULL at the end.
  LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  void WriteString(LPCTSTR lpsz);

  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  void SetLength(ULONGLONG dwNewLen) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

private:
  // The next byte as read from the file, -1 at the end.
  int GetByte();
  int PeekByte();
  // The next character after text-mode translation, -1 at the end.
  int GetChar();
  // Writes out buffered bytes and gives back read-ahead, so that the handle's
  // position is the stream's position.
  void Sync() const;
  void FlushWrites() const;

  bool m_bText = true;
  mutable std::string m_readAhead;
  mutable size_t m_readPos = 0;
  mutable std::string m_pending;
};
