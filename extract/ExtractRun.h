// The extraction run that every archive reader plugs into. The run owns what all
// readers do alike: the pre-scan and the destination, the progress window, each
// entry's path checks (names outside the destination, links on the way, names too
// long), the folders, the same-name question, the written file and its removal when
// it does not end well, the error log's lines, hard links made as copies, and
// opening what a selected-entry run wrote. A format gives only its own steps.
//
// Adding a format: derive the reader class from CExtractRun and hand the
// constructor a static ReaderFormat (captions, separators, which name the log
// gives). Then write these hooks:
//   OpenArchive  open m_input (OpenWithLimit does the usual), a stream over it, or
//                an input of the format's own (a mapped view, a program's listing;
//                IsArchiveOpen then tells); on failure show the message and leave
//                the input closed
//   Prescan      a whole-archive run's first walk: set m_nTotal (the bytes the
//                progress counts; 0 for no progress window), call AddToPrescan for
//                each entry or fill the result by a rule of the format's own, and
//                end back at the first entry; bRefused (after the log line) ends the
//                run; a format that cannot go back cheaply may stop early and mark
//                the result bPartial, and bDeferred where MayStartEarly does not
//                allow the start to settle where the entries go: the run then
//                decodes the entries it cannot place yet into a staging folder
//                (the format keeps what its later steps need with KeepEntry and
//                gets it back with RestoreEntry; its ReadData asks nothing there)
//   RestartWalk  back to the first entry after a selected-entry run's size count;
//                FALSE, after the message, when the archive cannot be read again
//   NextEntry    read the next header (or listed entry) and fill m_entry: the stored
//                name, the kind, the bytes a chosen run counts, the method text, the
//                time to set on the file; FALSE at the end or where the walk cannot
//                go on
//   SkipData     pass over the current entry's data, counting it down on the
//                progress (CountDown on m_nRemaining) when bCountDown says so
//   ReadData     decode the current entry's data into m_output, counting the input
//                down as it is read and ending with kDataStopped when IsStopped()
//                (the run context's stop); end at the entry's data end. A
//                format whose program extracted the file into the run's work folder
//                puts it in m_output's place instead (TakeFile)
// Where a format's rule differs from the run's, it overrides the one hook that says so:
//   AdmitEntry   refuse an entry before its path is looked at (links it never makes,
//                devices, entries whose map is damaged); the format logs why
//   AdmitData    refuse an entry's data once its folders are made (unknown methods,
//                data past the end of the file); the format logs why
//   EntryWritten finish a file after it is closed (times the header keeps in another
//                form, attributes)
//   WalkEnded    what a walk that reached the archive's end still owes the log
//                (damage after the last entry, a check value, entries hidden in others)
//   TargetOf     where a stored name goes below the destination (default: without a
//                leading "./", or its last level alone for a run that drops folders)
//   FolderNameOf the automatic folder's name (default: the archive's, without its
//                extension and the trailing digits and characters the settings name)
//   CloseArchive close the input and what the format kept over a run
//   AskExisting  the question about the file an entry would write (default: the
//                same-name dialog with its answers for all; it may rename the file)
//   IsArchiveOpen whether the archive is still open after a walk (default: m_input),
//                for a format that reads it through a handle of its own
//   ChooseSelectedFolders  where a selected-entry run writes: m_strOutputFolder, m_strBase
//                and m_strResultFolder (default: the chosen names' pre-scan and the
//                selected-entry settings); FALSE when the automatic folder has no name
// The reader's ListArchive opens the archive, walks it with WalkListed and fills
// its own listing from its header fields (or from its program's listing);
// ListEntries is the job face's.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ReaderFrame.h"

class CArchiveLister;

// One entry as the run sees it, filled in by the format's NextEntry.
struct ReaderEntry {
  // kLink: a symbolic link; kHardLink: a second name (or a copy) of a file stored
  // before it, written as a copy of what this run wrote of that file; kOther:
  // nothing to write.
  enum Kind { kFile, kFolder, kLink, kHardLink, kOther };
  Kind nKind = kFile;
  CString strName;         // as stored (UTF-8); it names the entry in the error log
  CString strLink;         // a hard link's target, as stored
  BOOL bListed = TRUE;     // shown in listings, counted and chosen by name
  ULONGLONG nCounted = 0;  // what a selected-entry run's progress counts for it
  CString strLevel;        // the progress window's level text (the method)
  BOOL bHasTime = FALSE;   // ftTime is set on the written file as it is closed
  FILETIME ftTime = {0, 0};
};

// One entry of a reader's listing, for the archive views.
struct ListedEntry {
  CString strName;  // 'd' or 'f', then the entry path
  ULONGLONG nSize = 0;
  ULONGLONG nPackedSize = 0;
  DWORD nTime = 0;  // as the format keeps it (DOS date << 16 | DOS time, or Unix seconds)
};

// What differs between formats as plain facts.
struct ReaderFormat {
  UINT nAllCaption;             // heads of the progress window's captions
  UINT nSelectedCaption;
  UINT nOpenCaption;
  LPCTSTR lpszSeparators;       // what parts the levels of a selected entry's name
  BOOL bLogStoredNames;         // data lines of the log name the stored entry, not the file written
  BOOL bOpensFilesAlone;        // a selected-entry run opens written files only, never folders
  BOOL bKeepsFolders = FALSE;   // a selected-entry run keeps the entries' folders even where
                                // the settings drop them (the format's reader makes them itself)
  BOOL bNumbersSelectedRun = FALSE;  // a selected-entry run's caption numbers the archive "(1/1) "
  BOOL bDecodes = FALSE;           // the progress window and the captions speak of decoding
  BOOL bSelectedFoldersWhole = FALSE;  // a chosen folder takes the entries below it that the walk
                                     // gives right after it
  BOOL bTakesFiles = FALSE;  // ReadData moves in a file made elsewhere (TakeFile), writing none
  BOOL bLinksToEntries = FALSE;  // a hard link or file copy names an entry written before it
  BOOL bReplacesReadOnly = FALSE;  // a file the same-name answer replaces may be read-only
};

// The files a run wrote, by name, and where each went. A name is kept as a keyed hash
// of it alone, 8 bytes in a table at most three quarters full, whatever its length:
// a run of a million entries keeps some 16 MB however long their names. Where a file
// went is kept only where its name does not say it (a file renamed at the same-name
// question, a run that drops folders). A hit is believed on the hash: the key is drawn
// for each table, so no archive can choose names whose hashes meet, and the caller
// looks at the file system for the file before it uses one.
class CWrittenNames {
public:
  CWrittenNames();
  void Set(const std::string& name, const std::string& place);
  void Erase(const std::string& name);
  // Whether a file of name was written, and where (*pPlace).
  bool Find(const std::string& name, std::string* pPlace) const;
  void Clear();

private:
  uint64_t HashOf(const std::string& name) const;
  // The slot holding nHash, or the empty one where it would go; kNoSlot where the
  // table has neither, which a table that grows as it should never meets.
  size_t SlotOf(uint64_t nHash) const;
  void Grow();

  static constexpr size_t kNoSlot = ~size_t(0);
  uint64_t m_key[2];
  std::vector<uint64_t> m_slots;  // 0 empty, 1 erased, else a name's hash
  size_t m_nUsed = 0;             // slots not empty (names and erased ones)
  std::unordered_map<uint64_t, std::string> m_places;  // by hash: where its name does not say
};

class CExtractRun : public CReaderJob {
public:
  // A format's own fields of an entry (KeepEntry).
  struct KeptEntry {
    virtual ~KeptEntry() {}
  };

  virtual ~CExtractRun();

  // The archive request.sources.names[request.sources.nIndex], whole.
  void ExtractAll(const ExtractRequest& request, CRunContext& context);
  // The selected entries request.sources.names of request.strArchivePath, as
  // request.nOpenMode says.
  int ExtractSelected(const ExtractRequest& request, CRunContext& context);

protected:
  explicit CExtractRun(const ReaderFormat& format);

  // kPassOver: the entry is not made (counted as skipped); kNothingToWrite: it is
  // done without a file (a name that is the destination itself).
  enum Admission { kAdmit, kPassOver, kNothingToWrite };
  // kDataCheckFailed: written whole and kept, but its check value differs (the CRC
  // line); kDataDamaged: not written whole, removed (the damage line); kDataDropped:
  // removed, and the format logged why; kDataWriteFailed and kDataStopped end the run.
  enum DataResult { kDataWritten, kDataCheckFailed, kDataDamaged, kDataDropped, kDataWriteFailed, kDataStopped };

  // The format's steps and rules, as the comment at the top of this file says.
  virtual BOOL OpenArchive(const CString& strPath) = 0;
  virtual BOOL RestartWalk() = 0;
  virtual PrescanResult Prescan() = 0;
  virtual BOOL NextEntry() = 0;
  virtual void SkipData(BOOL bCountDown) = 0;
  virtual DataResult ReadData(const CString& strName) = 0;
  virtual Admission AdmitEntry(const CString& strTarget);
  // A symbolic link is never made: logged as such, or as an unsafe path where its own
  // name would reach outside the output folder, and passed over.
  Admission RefuseLink(const CString& strTarget);
  virtual BOOL AdmitData(const CString& strName);
  virtual void EntryWritten(const CString& strPath);
  virtual void WalkEnded(BOOL bWholeRun);
  virtual CString TargetOf(const CString& strName, BOOL bFlat);
  virtual CString FolderNameOf(const CString& strArchiveName);
  virtual void CloseArchive();
  virtual EntryQuestion AskExisting(const CString& strFolder, CString& strName, CString& strPath, BOOL bSelected);
  virtual BOOL IsArchiveOpen();
  virtual BOOL ChooseSelectedFolders(short nOpenMode, const CString* pEntryNames, int nEntryCount, BOOL bFlat,
                                   const CString& strFolderName, const CString& strWorkFolder);
  // What the format's steps after NextEntry need of the current entry, kept while the
  // entry waits in the staging folder; NULL when they need nothing of their own.
  virtual std::unique_ptr<KeptEntry> KeepEntry();
  virtual void RestoreEntry(const KeptEntry* pKept);
  // Removes the folders the run made that are empty again (after a format took back
  // the files it had put in them).
  void RemoveMadeFolders() { m_folders.RemoveMadeFolders(); }
  // Moves in whole a folder made elsewhere on the destination's volume (strSource,
  // without its '\\') as the entry folder strTarget (TargetOf's form): by one rename,
  // which fails where anything stands at its name, after the run's checks of the
  // folders around it. The format must have looked at everything it holds: whatever
  // lies in it is the run's own from then on, each entry in it ready to be taken
  // with TakePlaced. FALSE where it was not moved.
  BOOL TakeFolder(const CString& strSource, const CString& strTarget);

  // Opens the archive file into m_input; FALSE, after the message, when it cannot be
  // opened or is nLimit bytes or longer.
  BOOL OpenWithLimit(const CString& strPath, ULONGLONG nLimit, LPCTSTR lpszLimitMessage);
  // The current entry's part in the one-item rule, under its TargetOf name.
  void AddToPrescan(CPrescanWalk& walk);
  // Whether a whole-archive run that starts from the pre-scan of the archive's start
  // alone (a Prescan result marked bPartial) may write its entries where they go at
  // once, its walk finding the rest: where the start settles the destination, or
  // where the start lies in one top folder that is not there yet and can still be
  // moved into the automatic folder should a later entry lie beside it. Elsewhere
  // the result is marked bDeferred.
  BOOL MayStartEarly(const CPrescanWalk& start);
  // Calls list for every listed entry of the opened archive, then closes it. With
  // m_pLister set, the listing's bar follows the walk through the input.
  void WalkListed(const std::function<void()>& list);
  CArchiveLister* m_pLister = NULL;
  // The start of ListEntries: FALSE when there is nothing to list or listArchive (the
  // reader's ListArchive over the shown archive, its bar following the walk) failed;
  // lpszFailed, when given, is then shown.
  BOOL StartListing(CArchiveLister& lister, const std::function<BOOL(LPCTSTR)>& listArchive, LPCTSTR lpszFailed);
  void AppendErrorLog(const CString& strText);
  // Ends a run: the progress window, an unfinished file, the archive. Each reader's
  // destructor calls it, since the format's CloseArchive is gone by the base's.
  void EndRun();

  const ReaderFormat& m_format;
  ReaderEntry m_entry;
  CArchiveInput m_input;
  CEntryOutput m_output;
  BOOL m_bWholeWalk = FALSE;    // a whole-archive run walks its entries
  BOOL m_bSelectedRun = FALSE;    // the run extracts selected entries
  const CString* m_pSelected = NULL;  // a selected-entry run's names
  int m_nSelected = 0;
  int m_nUnsafe = 0;            // entries refused as paths outside the destination or past a link
  int m_nEntriesMade = 0;       // files and folders the run made
  CString m_strArchiveName;
  CString m_strBase;
  CString m_strOutputFolder;
  const ExtractOptions& Options() const { return m_pRequest->options; }
  // A listing's request and context; the runs set theirs as they begin.
  void UseRequest(const ExtractRequest& request, CRunContext& context);
  // Where the run keeps the passwords it learns: the request's cache, or one of the
  // run's own when the request keeps none.
  CredentialCache& Credentials();
  // The readers' password prompt naming the archive lpszArchive (a name or a whole
  // path; the prompt shows the file's name) and, when one entry asks, lpszEntry: the
  // password strCache keeps, else the one typed, which strCache then keeps. FALSE
  // when none is given; after a cancel the prompt is not shown again while
  // m_bPasswordRefused stays set.
  BOOL GivePassword(CString& strCache, LPCTSTR lpszArchive, CString& strPassword, LPCTSTR lpszEntry = NULL);
  // After a wrong password: one strCache gave is forgotten without a word and asked
  // for; a typed one is said wrong and asked again, and the third gives up with its
  // message. TRUE to try again.
  BOOL MayTryAgain(CString& strCache, int& nWrong);
  BOOL m_bPasswordRefused = FALSE;
  BOOL m_bPasswordAsked = FALSE;  // the prompt was shown for the current try
  const ExtractRequest* m_pRequest = NULL;  // the run's; set while it runs
  CRunContext* m_pContext = NULL;
  // Whether the user stopped the run (in its progress window): the run ends where it
  // stands, and a format's decoding asks at least once per block.
  BOOL IsStopped() const { return m_pContext && m_pContext->IsStopRequested(); }
  // The answers "for all" this run shares (BeginRun says which); NULL asks each time.
  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;
  JobFlag* m_pCancelAll = NULL;
  CJobProgress* m_pProgress = NULL;
  std::atomic<ULONGLONG> m_nRemaining{0};
  ULONGLONG m_nTotal = 0;
  // Whether an entry may yet name a file the run wrote; a format whose pre-scan walked
  // the whole archive and met no such entry clears it, and the run then keeps no
  // table of what it wrote.
  BOOL m_bLinksAhead = TRUE;

private:
  enum EntryEnd { kEntryDone, kEntrySkipped, kRunEnds };

  void BeginRun(const ExtractRequest& request, CRunContext& context, const CString& strArchiveName, BOOL bSelectedRun);
  ULONGLONG SumSelectedSizes(const CString* pEntryNames, int nEntryCount);
  EntryEnd ExtractEntry(int nNumber, const CString& strTarget, BOOL bAsk, BOOL bSelected);
  // The same-name question for the entry's file: TRUE to write it (strName and strPath
  // as a rename left them); FALSE with end, after the log line, where it is not written.
  BOOL AskAbout(const CString& strFolder, CString& strName, CString& strPath, BOOL bSelected, EntryEnd& end);
  EntryEnd WriteEntry(const CString& strFolder, CString& strName, CString& strPath, BOOL bSelected, BOOL bAsk);
  EntryEnd CopyLinkTarget(const CString& strName, const CString& strPath);
  // Keeps where the current entry's file was written (bWritten), or forgets a file of
  // its name that did not come out whole, for the hard links that name it later.
  void NoteWritten(const CString& strPath, BOOL bWritten);
  // Whether strEntry lies in the folder strFolder names.
  BOOL IsBelow(const CString& strEntry, const CString& strFolder) const;
  BOOL MoveIntoAutoFolder(const CString& strFolderName, const CString& strTop);
  void SetFolderTimes();
  void SetFolderTime(const CString& strPath, const FILETIME& ftTime);
  void ForgetMadeFolders();

  // An entry met while the automatic folder is still open: its data decoded into the
  // staging folder, what it logged held back, and the rest of its steps (path checks,
  // the same-name question, the log) left for when the destination is known.
  struct StagedEntry {
    int nNumber = 0;
    ReaderEntry entry;
    std::unique_ptr<KeptEntry> pKept;
    CString strFile;  // the decoded data; "" when there is none
    DataResult nResult = kDataWritten;
    std::vector<CString> held;  // log lines of its data step
  };
  // FALSE when the run was stopped there.
  BOOL StageEntry(int nNumber);
  CString NewStagedFile();
  // Chooses the destination by the whole walk's findings and writes the staged entries
  // there, in order, as the walk would have; FALSE when the run ends.
  BOOL PlaceStaged(const PrescanResult& whole, const CString& strFolderName);
  void DropStaged();
  // An entry's data step: its staged result, or the format's.
  DataResult ReadOrTake(const CString& strName);
  void PassOver(BOOL bCountDown);

  int m_nFilesMade = 0;  // files (and links made as copies) the run wrote
  CFileTextPacer m_fileText;
  CredentialCache m_ownCredentials;
  CCheckedFolders m_folders;
  // The folder entries' times, set once the run has written what the folders hold
  // (each file made in a folder moves its time on); the paths below m_strBase, which
  // a move into the automatic folder changes. Each record is the time as 16 hex
  // digits, then the path: a folder entry costs little more than its name.
  CPackedRecords m_folderTimes;
  // The files this run wrote, by the entry name that a hard link gives (as its path
  // below the destination), each with where it went below m_strBase: a link is only
  // ever a copy of what the run itself wrote, never of a file it found there. Kept
  // only by formats whose entries can name another (bLinksToEntries).
  CWrittenNames m_written;
  std::vector<StagedEntry> m_staged;
  CString m_strStaging;  // the staging folder, with its '\\'; "" until needed
  int m_nStagedFiles = 0;
  StagedEntry* m_pPlacing = NULL;  // the staged entry being written
  std::vector<CString>* m_pHeld = NULL;  // where the log's lines go instead
};

// The line of an entry that was not made because it is a link.
extern const UINT kLogLinkNotMade;
