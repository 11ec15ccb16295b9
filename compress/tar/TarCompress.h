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
#include <vector>

#include "ArchiveJob.h"
#include "StreamOutput.h"
#include "WriterRun.h"

struct CompressRequest;

class CTarCompress : public writer::CEntryWriter {
public:
  CTarCompress();
  virtual ~CTarCompress();

  // The header block of an entry: its name's bytes, a folder or a file, the
  // size, the modification time (seconds since 1970) and whether it runs.
  enum { kBlockSize = 512 };
  enum EntryType { kFile = '0', kFolder = '5', kLongName = 'L', kPaxHeader = 'x' };
  static void BuildHeader(BYTE* pBlock, const std::string& strName, EntryType type, ULONGLONG nSize,
                          ULONGLONG nTime, BOOL bExecutable);
  static DWORD HeaderChecksum(const BYTE* pBlock);
  // The name as it goes into the archive (writer::Cp932Name): only '/' parts its levels.
  static std::string ArchiveName(const CString& strName);
  // One record of a pax extended header.
  static std::string PaxRecord(const char* lpszKey, const std::string& strValue);

protected:
  // The stream of the archive being written; FALSE when it could not be created.
  virtual BOOL Open(LPCTSTR lpszPath);
  BOOL Write(const void* pData, DWORD nLength);

  enum Kind { kTar, kTbz, kTgz };
  explicit CTarCompress(Kind kind);
  BOOL OpenStream(LPCTSTR lpszPath, writer::CStreamOutput::Kind kind, int nLevel);

  Kind m_nKind;
  CString m_strExtension;
  short m_nBZip2Block = 9;
  short m_nGZipLevel = 9;
  CString m_strArchivePath;
  writer::CStreamOutput m_output;

private:
  // The run's hooks (WriterRun.h): a header gives the length the source has
  // when it is opened, and the archive ends with two zero blocks.
  const writer::WriterFormat& Format() const override;
  BOOL BeginRun(const CompressRequest& request) override;
  ULONGLONG EntryTime(const CString& strPath) override;
  BOOL BeginArchive(const CString& strPath) override;
  writer::EntryOutcome WriteFolder(writer::CWriterRun& run, const CString& strEntryName, ULONGLONG nTime) override;
  writer::EntryOutcome WriteFile(writer::CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                 int nIndex) override;
  writer::EntryOutcome EndArchive(writer::CWriterRun& run) override;
  BOOL DiscardArchive() override;

  writer::EntryOutcome WriteHeader(const CString& strEntryName, EntryType type, ULONGLONG nSize, ULONGLONG nTime,
                                   BOOL bExecutable);
  // A header of the given type followed by its data, padded to whole blocks.
  writer::EntryOutcome WriteRecord(const char* lpszHeaderName, EntryType type, const std::string& strData,
                                   ULONGLONG nTime, BOOL bExecutable);
  writer::EntryOutcome CheckWritten(BOOL bWritten) const;

  std::vector<BYTE> m_buffer;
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
