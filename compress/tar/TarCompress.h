// The TAR writer family: plain TAR archives, TAR through a gzip stream (TGZ) and
// TAR through a bzip2 stream (TBZ). The three share the runs and the headers;
// the derived classes only open their own stream.
//
// Names go into the headers in code page 932, as on Windows; a name that code
// page cannot hold goes in as UTF-8 rather than as something else. A name of
// 100 bytes or more is written as a GNU long-name record before its header,
// which GNU tar and bsdtar both read, whatever the name's length. A name that is
// not plain ASCII also gets a pax record with its UTF-8 form before its headers,
// which GNU tar, bsdtar and our own reader show in place of the header's bytes.
#pragma once

#include <afx.h>

#include <string>

#include "ArchiveJob.h"
#include "StreamOutput.h"

class CAppSettings;

class CTarCompress {
public:
  CTarCompress();
  virtual ~CTarCompress();

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount);

  // The header block of an entry: its name's bytes, a folder or a file, the
  // size, the modification time (seconds since 1970) and whether it runs.
  enum { kBlockSize = 512 };
  enum EntryType { kFile = '0', kFolder = '5', kLongName = 'L', kPaxHeader = 'x' };
  static void BuildHeader(BYTE* pBlock, const std::string& strName, EntryType type, ULONGLONG nSize,
                          ULONGLONG nTime, BOOL bExecutable);
  static DWORD HeaderChecksum(const BYTE* pBlock);
  // The name as it goes into the archive: code page 932, or UTF-8 where that
  // page cannot hold it.
  static std::string ArchiveName(const CString& strName);
  // One record of a pax extended header.
  static std::string PaxRecord(const char* lpszKey, const std::string& strValue);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;

protected:
  // The stream of the archive being written; FALSE when it could not be created.
  virtual BOOL Open(LPCTSTR lpszPath);
  BOOL Write(const void* pData, DWORD nLength);

  enum Kind { kTar = 6, kTbz = 5, kTgz = 4 };
  explicit CTarCompress(Kind kind);
  BOOL OpenStream(LPCTSTR lpszPath, writer::CStreamOutput::Kind kind, int nLevel);

  Kind m_nKind;
  CString m_strExtension;
  short m_nBZip2Block = 9;
  short m_nGZipLevel = 9;
  CString m_strArchivePath;
  writer::CStreamOutput m_output;

private:
  struct Run;
  enum Outcome { kWritten, kSourceUnopened, kSourceUnread, kWriteFailed, kTooLarge, kStopped };

  Outcome WriteHeader(Run& run, const CString& strEntryName, EntryType type, ULONGLONG nSize, ULONGLONG nTime,
                      BOOL bExecutable);
  // A header of the given type followed by its data, padded to whole blocks.
  Outcome WriteRecord(const char* lpszHeaderName, EntryType type, const std::string& strData, ULONGLONG nTime,
                      BOOL bExecutable);
  Outcome WriteFolderHeaders(Run& run, const CString& strEntryName);
  Outcome WriteFile(Run& run, const CString& strEntryName, const CString& strSourcePath, int nIndex);
  Outcome WriteName(Run& run, int nIndex);
  Outcome CheckWritten(BOOL bWritten) const;
  int WriteNames(Run& run, int nFirst, int nCount, BOOL bPerItem);
  void FinishArchive(Run& run, int nOutcome, BOOL bPerItem);
  CString Caption(int nRun) const;
  void TakeLevels(const CAppSettings* pSettings);
  CString TooLargeText() const;
};

class CTgzCompress : public CTarCompress {
public:
  CTgzCompress();

protected:
  BOOL Open(LPCTSTR lpszPath) override;
};

class CTbzCompress : public CTarCompress {
public:
  CTbzCompress();

protected:
  BOOL Open(LPCTSTR lpszPath) override;
};
