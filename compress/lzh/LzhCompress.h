// The LZH writer: one archive of all names, one per file or one per folder below the
// current folder. Files go in as -lh5- through the encoder or stored as -lh0-, folders
// as -lhd- entries, under headers of level 0, 1 or 2.
//
// Names go into the archive in code page 932, as on Windows; a name that code page
// cannot hold goes in as UTF-8 (LZH has no flag for it), never as something else.
#pragma once

#include <afx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "StoredName.h"
#include "WriterRun.h"

struct CompressRequest;

class CLzhCompress : public writer::CEntryWriter {
public:
  CLzhCompress();
  virtual ~CLzhCompress();

  // The entry kinds.
  enum { kKindFile = 1, kKindFolder = 2 };
  // The longest name a level-0 header holds: its size is one byte.
  enum { kMaxLevel0Name = 233 };

  // The header of the current entry, for the level chosen: Prepare builds it from
  // the entry path as the archive holds it ('/' separating, a folder ending with
  // '/') and returns its size in bytes, 0 when the name cannot go into a header
  // of that level; Write completes it with what the data gave and writes it at
  // the entry's offset, returning FALSE when the write failed.
  int PrepareHeader0(const std::string& strName, const char* pszMethod);
  // strCodePage: the code-page extended header's data, empty for none.
  int PrepareHeader1(const std::string& strName, const std::string& strCodePage, const char* pszMethod);
  int PrepareHeader2(const std::string& strName, const std::string& strCodePage, const char* pszMethod);
  BOOL WriteHeader0(writer::COutputFile& file);
  BOOL WriteHeader1(writer::COutputFile& file);
  BOOL WriteHeader2(writer::COutputFile& file);

  // The last-write time of a file or folder as a local DOS date << 16 | time; the
  // current time when the item cannot be looked at.
  static DWORD GetDosTime(LPCTSTR lpszPath);
  // The same time in seconds since 1970 (UTC).
  static DWORD GetUnixTime(LPCTSTR lpszPath);
  static BYTE HeaderChecksum(const BYTE* pBytes, size_t nLength);
  // CRC-16 (reflected polynomial 0xA001) running on from nCrc.
  uint16_t UpdateCrc16(uint16_t nCrc, const BYTE* pData, size_t nLength) const;
  // The bytes a name goes into the archive as (writer::Cp932Name): '\' parts its levels.
  static std::string ArchiveName(const CString& strName, writer::NameBytes* pBytes = nullptr);

  // What the current entry's header holds besides its name.
  short m_nEntryKind = kKindFile;
  DWORD m_nSize = 0;        // the source's length
  DWORD m_nTime = 0;        // DOS time (levels 0, 1) or Unix time (level 2)
  uint16_t m_nCrc = 0;      // of the data as read
  ULONGLONG m_nOffset = 0;  // where the entry's header begins

private:
  class CSourceStream;

  int PrepareHeader(int nLevel, const std::string& strName, writer::NameBytes nBytes, const char* pszMethod);
  BOOL WriteHeader(int nLevel, writer::COutputFile& file);
  void AddExtended(BYTE nType, const std::string& strData);

  // The run's hooks (WriterRun.h): a level-0 header refuses long names, and an
  // entry's header is written after its data, into the room left for it.
  const writer::WriterFormat& Format() const override;
  BOOL BeginRun(const CompressRequest& request) override;
  BOOL TakesName(const CString& strEntryName) override;
  ULONGLONG EntryTime(const CString& strPath) override;
  BOOL BeginArchive(const CString& strPath) override;
  writer::EntryOutcome WriteFolder(writer::CWriterRun& run, const CString& strEntryName, ULONGLONG nTime) override;
  writer::EntryOutcome WriteFile(writer::CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                 int nIndex) override;
  writer::EntryOutcome EndArchive(writer::CWriterRun& run) override;
  BOOL DiscardArchive() override;

  writer::EntryOutcome WriteEntry(writer::CWriterRun& run, const CString& strEntryName,
                                  const CString& strSourcePath, int nIndex, DWORD nTime);
  writer::EntryOutcome WriteData(writer::CWriterRun& run, HANDLE hSource, BOOL bStore);

  // The header image of the current entry: the fixed part, then the extended
  // headers (levels 1 and 2), each with the size of the next behind it.
  std::vector<BYTE> m_header;
  size_t m_nNextSizeAt = 0;   // where the size of the next extended header goes
  size_t m_nHeaderCrcAt = 0;  // where the header CRC goes; 0 when there is none
  int m_nLevel = 2;
  ULONGLONG m_nDataEnd = 0;   // where the entry's data ended
  int m_nRunLevel = 2;        // the header level of the run's archives
  BOOL m_bStoreAll = FALSE;   // the level setting stores every file
  writer::COutputFile m_file;
};
