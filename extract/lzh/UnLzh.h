// The LZH reader: lists and extracts LZH archives, and LZH data behind an executable
// stub, header after header, decoding each entry with the LHA decoder.
#pragma once

#include <afx.h>

#include <atomic>
#include <vector>

#include "ArchiveJob.h"
#include "../ExtractRun.h"
#include "LzhFormat.h"

class IArchiveListSink;

// What the lister finds in an archive, for the archive views.
struct LzhListing {
  typedef ListedEntry Entry;  // nTime: as the header holds it, DOS date and time or Unix seconds
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;
  unsigned nMethodSet = 0;  // bits in the order of the method names of field 1115
  unsigned nLevelSet = 0;   // 0x1 level 0, 0x2 level 1, 0x4 level 2, 0x8 level 3
  CString strMethods;       // field 1115
  CString strLevels;        // field 1117
  BOOL bUnixTime = FALSE;
};

class CUnLzh : public CExtractRun {
public:
  CUnLzh();
  virtual ~CUnLzh();

  // The walk of ListEntries over one archive; FALSE when it cannot be opened or holds
  // no header.
  BOOL ListArchive(LPCTSTR lpszPath, LzhListing& listing);
  // The listing of the archive the main dialog shows; a header of level 3 is named
  // in the panel before the entries are shown.
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

private:
  // The run's hooks.
  BOOL OpenArchive(const CString& strPath) override;
  BOOL RestartWalk() override;
  PrescanResult Prescan() override;
  BOOL NextEntry() override;
  void SkipData(BOOL bCountDown) override;
  DataResult ReadData(const CString& strName) override;
  // A symbolic link, or a name with a NUL inside, is never made, and the log says so.
  Admission AdmitEntry(const CString& strTarget) override;
  // A walk that stopped at a damaged header or ended without the end mark.
  void WalkEnded(BOOL bWholeRun) override;
  // Times and attributes as the header's level keeps them.
  void EntryWritten(const CString& strPath) override;
  // Names keep a leading "./", and '\\' parts levels as '/' does.
  CString TargetOf(const CString& strName, BOOL bFlat) override;

  BOOL FindFirstHeader();

  ULONGLONG m_nFirstHeader;
  BOOL m_bStartDamaged;  // a damaged header stands before the first that passes

  // The current entry.
  lzhfmt::Header m_header;
  BOOL m_bLink;  // a Unix symbolic link ("name|target"), never made
  lzhfmt::WalkEnd m_nWalkEnd;  // how the last walk ended
  BOOL m_bLarcOnly;            // every entry the walk met so far is of an LArc method
};
