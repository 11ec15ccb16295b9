// The ZIP writer: one archive of all names, one per file or one per folder below the
// current folder, each entry deflated through zlib or stored, optionally with the
// traditional PKWARE encryption.
//
// Names go into the archive in code page 932, as on Windows; a name that code page
// cannot hold goes in as UTF-8 with the UTF-8 flag, so that it is never written
// as something else. A code page 932 name that is not plain ASCII also carries
// its UTF-8 form in Info-ZIP's Unicode Path extra field, which unzip, 7-Zip and
// bsdtar show in its place. Folder entries are never encrypted.
#pragma once

#include <afx.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ArchiveJob.h"
#include "WriterRun.h"
#include "ZipPacker.h"
#include "zip/ZipCipher.h"

struct CompressRequest;
struct ZipWriteState;

// What OpenEntry takes of an entry besides its name.
struct ZipEntryInfo {
  int tm_sec = 0;
  int tm_min = 0;
  int tm_hour = 0;
  int tm_mday = 0;
  int tm_mon = 0;  // 0-11
  int tm_year = 0;
  uint32_t dosDate = 0;  // DOS date << 16 | DOS time; 0: from the fields above
  uint32_t internal_fa = 0;
  uint32_t external_fa = 0;
};

class CZipCompress : public writer::CEntryWriter {
public:
  CZipCompress();
  virtual ~CZipCompress();

  // The archive engine. Each returns 0 or one of the errors below, or zlib's.
  enum { kZipBadArgument = -102, kZipNoMemory = -104, kZipWriteFailed = -1, kZipTooLarge = -105 };
  // The entry methods it writes: stored (0) and this.
  enum { kMethodDeflated = 8 };
  ZipWriteState* OpenArchive(LPCTSTR lpszPath);
  int OpenEntry(ZipWriteState* pState, LPCTSTR lpszName, const ZipEntryInfo* pInfo, const void* pLocalExtra,
                UINT nLocalExtra, const void* pCentralExtra, UINT nCentralExtra, LPCTSTR lpszComment, int nMethod,
                int nLevel);
  // An entry whose data the caller has in its final form already (raw deflate
  // for method 8), with the CRC and size of the bytes it came from: what
  // WriteEntryData then takes goes in as it is, encrypted when the archive is.
  int OpenPackedEntry(ZipWriteState* pState, LPCTSTR lpszName, const ZipEntryInfo* pInfo, int nMethod, int nLevel,
                      uint32_t nCrc, ULONGLONG nSize);
  int WriteEntryData(ZipWriteState* pState, const void* pData, UINT nLength);
  int CloseEntry(ZipWriteState* pState);
  // Takes the open entry out again: the archive is cut back to where it began.
  int AbandonEntry(ZipWriteState* pState);
  // Writes the central directory and gives the archive its name; on failure,
  // and when the whole would pass 2 GB (kZipTooLarge), the file is removed.
  // Either way the state is freed.
  int CloseArchive(ZipWriteState* pState, LPCTSTR lpszComment);
  // Removes an archive that is not to be kept and frees the state; FALSE when
  // the file could not be removed.
  BOOL DiscardArchive(ZipWriteState* pState);
  int AskPassword(const ZipOptions& options);
  static DWORD GetDosTime(LPCTSTR lpszPath);
  static uint32_t TmToDosDateTime(const ZipEntryInfo& info);

  short m_nEntryKind = 0;  // 1 folder, 2 file
  CString m_strSourcePath;
  CString m_strPassword;   // the key's bytes: code page 932 where the text has a form there
  int m_bEncrypt = 0;
  // The CRC-32 of the entry's data, known before the entry is written: the
  // encryption header ends with it.
  uint32_t m_nHeaderCrc = 0;
  // Set when an archive that was not to be kept could not be removed.
  BOOL m_bDiscardFailed = FALSE;

private:
  friend struct ZipWriteState;  // its buffer flushes through FlushOutput

  // The run's hooks (WriterRun.h): the password is asked once per run, and the
  // files of an archive small enough to hold whole are deflated ahead of their
  // turn on the packer's threads while the entries before them are written.
  const writer::WriterFormat& Format() const override;
  BOOL BeginRun(const CompressRequest& request) override;
  ULONGLONG EntryTime(const CString& strPath) override;
  BOOL BeginArchive(const CString& strPath) override;
  void BeginNames(writer::CWriterRun& run) override;
  void NextName(writer::CWriterRun& run, size_t nAt) override;
  void EndNames(writer::CWriterRun& run) override;
  writer::EntryOutcome WriteFolder(writer::CWriterRun& run, const CString& strEntryName, ULONGLONG nTime) override;
  writer::EntryOutcome WriteFile(writer::CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                 int nIndex) override;
  writer::EntryOutcome EndArchive(writer::CWriterRun& run) override;
  BOOL DiscardArchive() override;

  writer::EntryOutcome WritePackedEntry(writer::CWriterRun& run, const CString& strEntryName, int nLevel,
                                        CZipPacker::Result& result);
  int LevelOf(const writer::CWriterRun& run, const CString& strEntryName) const;
  BOOL EncryptedCrcOf(const writer::CWriterRun& run, const CString& strPath, uint32_t* pCrc);

  int BeginEntry(ZipWriteState* pState, LPCTSTR lpszName, const ZipEntryInfo* pInfo, const void* pLocalExtra,
                 UINT nLocalExtra, const void* pCentralExtra, UINT nCentralExtra, LPCTSTR lpszComment, int nMethod,
                 int nLevel, bool bPacked);
  int FlushOutput(ZipWriteState* pState);

  zipfmt::TraditionalCipher m_cipher;
  ZipWriteState* m_pState = NULL;  // the archive being written by a run
  std::vector<BYTE> m_buffer;
  std::unique_ptr<CZipPacker> m_pPacker;
  size_t m_nLookedAhead = 0;  // how many of the archive's names the packer has looked at
};
