// The GCA reader the job dispatcher runs: walks the entry table the GCA reader library
// parses and decodes each entry through it, asks for a password or a key file when a
// header cannot be read without one, and asks one yes/no question per run about files
// that already exist instead of the same-name dialog.
#pragma once

#include <afx.h>

#include <memory>
#include <utility>
#include <vector>

#include "ArchiveJob.h"
#include "../ExtractRun.h"

class IArchiveListSink;
class GcaArchive;

class CUnGca : public CExtractRun {
public:
  CUnGca();
  virtual ~CUnGca();

  // A whole-archive run asks for the credential; a selected-entry run tries the one
  // that opened the listing.
  void ExtractAll(const ExtractRequest& request, CRunContext& context);
  int ExtractSelected(const ExtractRequest& request, CRunContext& context);
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

private:
  // The run's hooks.
  BOOL OpenArchive(const CString& strPath) override;
  BOOL RestartWalk() override;
  PrescanResult Prescan() override;
  BOOL NextEntry() override;
  void SkipData(BOOL bCountDown) override;
  DataResult ReadData(const CString& strName) override;
  // Folders are given their attributes as the run ends.
  Admission AdmitEntry(const CString& strTarget) override;
  void EntryWritten(const CString& strPath) override;
  void CloseArchive() override;
  // One yes/no question a run; its answer holds for every file that is there.
  EntryQuestion AskExisting(const CString& strFolder, CString& strName, CString& strPath, BOOL bSelected) override;

  // Sets the archive's credential: FALSE, after its message or log line, when the file
  // is not a GCA archive, no credential opens it or its header is damaged.
  BOOL OpenWithCredential(const CString& strPath);
  enum HeaderState { kHeaderRead, kHeaderNeedsKey, kHeaderDamaged };
  HeaderState ReadHeader();
  // Up to three credentials: kHeaderRead when one opens the header, kHeaderDamaged
  // when one fits its key but the header fails its check.
  HeaderState AskCredential();
  BOOL HasCachedKey() const;
  // A damaged header is the archive's damage: a run logs it, a listing tells it.
  BOOL TellDamagedHeader();

  std::unique_ptr<GcaArchive> m_pArchive;
  BOOL m_bPrompt = FALSE;         // the run asks for a credential
  BOOL m_bListing = FALSE;
  int m_nIndex = 0;               // the next entry of the walk
  int m_nCurrent = -1;            // the entry NextEntry gave
  BOOL m_bWalkLost = FALSE;       // a solid archive's stream broke: nothing after it can be read
  BOOL m_bCrcShown = FALSE;       // the CRC message was shown in this run
  BOOL m_bQuestionAsked = FALSE;  // the overwrite question was asked in this run
  BOOL m_bOverwrite = FALSE;      // its answer was Yes
  CString m_strArchivePath;
  // Folders made by the run with their attributes, set once what is inside is written,
  // so that a read-only folder never refuses the entries that follow it.
  std::vector<std::pair<CString, DWORD>> m_folders;
};
