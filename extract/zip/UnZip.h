// The ZIP reader: lists and extracts ZIP archives, and ZIP data behind an executable
// stub: the entries its central directory lists, in the order of their local
// headers, or where the directory is missing or damaged, front to back by the local
// headers alone.
#pragma once

#include <afx.h>

#include <atomic>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "../ExtractRun.h"
#include "Inflater.h"
#include "PiecePipeline.h"
#include "ZipCentral.h"
#include "ZipFormat.h"
#include "zip/ZipCipher.h"

class IArchiveListSink;

// What the lister finds in an archive, for the archive views.
struct ZipListing {
  typedef ListedEntry Entry;  // nTime: DOS date << 16 | DOS time
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;
  CString strPasswordNote;  // field 1118
  CString strVersion;       // field 1117
  CString strMethods;       // field 1115
  int nUnlistableReason = 0;  // 0 listed, 1 Deflate64 entries, 2 no entries and no sound directory
};

class CUnZip : public CExtractRun {
public:
  CUnZip();
  virtual ~CUnZip();

  // The walk of ListEntries over one archive; FALSE when it cannot be opened.
  BOOL ListArchive(LPCTSTR lpszPath, ZipListing& listing);
  // The listing of the archive the main dialog shows, into its record and panel.
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

private:
  enum DecodeResult { kDecodeOk, kDecodeDamaged, kDecodeUnsupported, kDecodeWriteFailed, kDecodeStopped };

  // The run's hooks. The walk goes from record to record of a sound directory, or
  // finds each local header by its signature, behind an executable stub too; a
  // whole-archive run refuses Deflate64 entries, and archives without entries where
  // no sound directory says they are empty, in its pre-scan.
  BOOL OpenArchive(const CString& strPath) override;
  PrescanResult Prescan() override;
  BOOL RestartWalk() override;
  BOOL NextEntry() override;
  // An entry whose local header names it otherwise than the central directory, or
  // differs from it in being encrypted, its method, CRC or sizes, is logged and
  // passed over.
  Admission AdmitEntry(const CString& strTarget) override;
  // Entries whose data ends past the file or whose method or cipher is unknown are
  // logged and passed over once their folders are made.
  BOOL AdmitData(const CString& strName) override;
  // Asks for the password of an encrypted entry, and reads the data descriptor of
  // an entry whose sizes follow its data.
  DataResult ReadData(const CString& strName) override;
  void SkipData(BOOL bCountDown) override;
  // After a whole-archive walk: the central directory against what the walk met.
  void WalkEnded(BOOL bWholeRun) override;
  void CloseArchive() override;

  int ReadNextHeader();
  // The next record's local header, in a walk of a sound directory.
  int ReadRecordedHeader();
  void BeginWalk();
  // kHeaderNone: no entry there, only a stray signature in other data; kHeaderFiller:
  // a header without a name, as aligning tools fill the room between entries.
  enum { kHeaderNone, kHeaderEntry, kHeaderNulName, kHeaderFiller };
  int ReadLocalHeader();
  // The local header's fields behind its signature; FALSE where they end early.
  BOOL ReadLocalFields();
  // Logs and passes over an entry whose name holds a NUL.
  void LeaveNulNamed();
  // Whether the descriptor of an empty entry follows the header.
  BOOL EmptyDescriptorFollows();
  // Holds the local header against the record it agrees with by name and takes the
  // record's CRC and sizes.
  void TakeRecord(const zipfmt::CentralRecord& record);
  ULONGLONG SkipSfxStub();
  int PasswordStep(const CString& strFileName);
  int CheckPassword(const std::string* pPassword);
  int TryPassword(const CString& strPassword);
  DecodeResult Decode();
  DecodeResult CopyStored();
  DecodeResult Inflate();
  BOOL HoldWholeBuffer(size_t nBytes);
  DecodeResult InflateWhole();
  // Writes the pieces produce makes, on a worker when bOverlap, else in turns.
  DecodeResult RunPieces(BOOL bOverlap, const CPiecePipeline::Producer& produce);
  BOOL ReadDescriptor();
  size_t ReadInput(unsigned char* pBuffer, size_t nLength);
  BOOL WriteOutput(const unsigned char* pData, size_t nLength);
  // Large reads and writes of a whole entry, with the stop button looked at between steps.
  size_t ReadInputInSteps(unsigned char* pBuffer, size_t nLength, BOOL* pbStopped);
  DecodeResult WriteOutputInSteps(const unsigned char* pData, size_t nLength);
  // The central directory, as the archive opens; the input is left at its start.
  void ReadCentral(LPCTSTR lpszPath);
  zipfmt::ReadAtFunction DirectoryAt();
  // Marks the directory's record of the local header the walk stands at (one, however
  // many point there), whether they name the entry otherwise, and whether it is a
  // link or a folder; its index, or the directory's size when no record points
  // there. m_record holds what the record says.
  size_t MeetInCentral();
  // Marks the directory's records whose local headers lie inside the data of the entry
  // the walk stands at, as zip bombs overlap them.
  void MarkInData();
  // After a whole-archive walk: logs a missing or damaged directory, each entry it
  // lists that the walk never met, and in one line how many of those lay inside the
  // data of an entry passed over by its size.
  void CheckAgainstCentral();

  unsigned char* m_pBuffer;  // header names and packed pieces
  CPiecePipeline m_pipeline;

  // The current entry.
  zipfmt::LocalHeader m_header;
  ULONGLONG m_nHeaderOffset;
  ULONGLONG m_nDataStart;
  ULONGLONG m_nDataEnd;       // as the header claims it
  BOOL m_bDataPastEnd;        // the claimed data runs past the end of the file
  BOOL m_bLengthUnknown;      // sizes follow the data
  BOOL m_bStoredLengthUnknown;  // and the data is stored: its end cannot be found
  CString m_strEntryName;
  ULONGLONG m_nPackedLeft;    // packed bytes this entry may still read
  ULONGLONG m_nWritten;
  uint32_t m_nCrc;
  BOOL m_bEncrypted;
  zipfmt::TraditionalCipher m_keys;
  std::string m_strNameField;
  zipfmt::NameFields m_name;
  BOOL m_bHeadersDisagree;   // the central directory says otherwise of it: name, encryption, method, CRC or sizes
  BOOL m_bLink;              // the central directory marks it a symbolic link
  BOOL m_bFolder;            // or a folder, by its attributes
  CString m_strCentralName;  // and this is the name it gives

  // Entries inflated whole: packed data, then the output; kept across the run's entries.
  unsigned char* m_pWhole;
  size_t m_nWholeSize;
  CInflater m_inflater;

  // The central directory of a whole-archive run, by local header offset, and which
  // of its records the walk met.
  zipfmt::CentralResult m_nCentral;
  BOOL m_bByDirectory;       // it is sound: its records are the entries
  ULONGLONG m_nWalkEnd;      // where a walk of the local headers stops: the directory's start
  size_t m_nNextRecord;      // the walk of the records
  ULONGLONG m_nMetEnd;       // the end of the data of the entries met so far
  std::vector<zipfmt::CentralEntry> m_central;
  zipfmt::CentralRecord m_record;  // the one MeetInCentral read last
  CArchiveInput m_directory;       // the archive again, for reading the directory's records
  std::vector<bool> m_centralMet;
  std::vector<bool> m_centralInData;  // its local header lies inside the data of an entry met
};
