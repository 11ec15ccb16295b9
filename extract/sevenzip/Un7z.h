// The 7z reader: a format of the extraction run that reads 7z archives by running
// the 7z program. The program's technical listing gives the entries; the program
// extracts them into a private work folder of the run's, on the destination's file
// system, and the data step moves each file from there into the destination through
// the run's checks, so that nothing the program writes passes a link on the way; a
// top folder not yet at the destination comes whole, once a look at all it holds
// finds nothing but the plain files and folders the listing names.
// Link entries are never made. An encrypted archive's password is asked with the
// readers' prompt and handed to the program on its standard input, never on its
// command line, where other users could read it.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "../ExtractRun.h"
#include "SevenZipListing.h"

class IArchiveListSink;

class CUn7z : public CExtractRun {
public:
  CUn7z();
  virtual ~CUn7z();

  // The program's listing of an archive, with the password its headers need; FALSE,
  // after the message or the log line, when there is no program, the program could
  // not be started or no password opened the headers.
  BOOL ListArchive(const CString& str7zProgram, CErrorLog& log, LPCTSTR lpszPath, SevenZipListing& listing);
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

  // The arguments of the runs (after the program), for the program's own forms of
  // the paths; pExcluded: listed entries the program is to leave out. FALSE when a
  // chosen name cannot be passed as it is.
  static void ListArguments(LPCTSTR lpszArchive, CStringArray& args);
  static BOOL ExtractArguments(LPCTSTR lpszArchive, LPCTSTR lpszBase, BOOL bOverwrite, const CString* pEntryNames,
                               int nEntryCount, CStringArray& args, const CStringArray* pExcluded = NULL);

private:
  // One step of the walk: a listed entry, or a chosen name the listing lacks.
  struct WalkItem {
    int nListed;  // the entry's index in the listing, -1 for none
    CString strSelected;
  };

  // The listing: FALSE, after the message, when the program cannot list the archive.
  BOOL OpenArchive(const CString& strPath) override;
  BOOL RestartWalk() override;
  // The whole listing's pre-scan.
  PrescanResult Prescan() override;
  // The first entry of a run's walk comes once the program has extracted the archive
  // into the work folder.
  BOOL NextEntry() override;
  void SkipData(BOOL) override {}
  // Moves the file the program extracted into the destination.
  DataResult ReadData(const CString& strName) override;
  // Selected names the listing lacks, or that the program would read as patterns, and
  // every entry after the program failed, are not made.
  Admission AdmitEntry(const CString& strTarget) override;
  // The pre-scan of a selected-entry run counts the files alone where the settings drop
  // the folders, though the program keeps them.
  BOOL ChooseSelectedFolders(short nOpenMode, const CString* pEntryNames, int nEntryCount, BOOL bFlat,
                           const CString& strFolderName, const CString& strWorkFolder) override;
  // A run whose every entry was refused has no result folder; the work folder goes.
  void CloseArchive() override;
  BOOL IsArchiveOpen() override;

  // Runs the program into a fresh work folder; FALSE, after its message, when it failed.
  // Without a password the program runs on while the walk moves in each file it has
  // finished (kRunning); FinishProgram waits for its end.
  BOOL ExtractIntoWorkFolder();
  // The program's end, judged: where it failed, the files already moved in are taken
  // back with the folders made for them, so that the run leaves what a failure before
  // the first move would. FALSE when it failed.
  BOOL FinishProgram();
  // Whether the program has finished the listed entry's file (it has gone on to
  // another), waiting while it is still on it; FALSE once the program has ended.
  BOOL WaitUntilFinished(int nListed);
  void StartProgram(const CStringArray& args);
  // The program's run, with the password on its standard input when one is given.
  int RunProgram(const CStringArray& args, const CString* pPassword, CString& strOutput);
  // What the walk refuses of a listed entry before the program sees it: a link, a
  // name below a link, a name outside the folder, a name the system cannot write, an
  // encrypted entry without its password.
  enum Refusal { kNotRefused, kRefusedLink, kRefusedBelowLink, kRefusedUnsafe, kRefusedName, kRefusedLocked };
  Refusal RefusalOf(int nListed) const;
  CString ShownArchiveName(LPCTSTR lpszPath) const;
  BOOL MakeWorkFolder();
  void RemoveWorkFolder();
  struct WholeFolder;
  // What the walk needs of the listing beyond what the program is given, worked out
  // once the program has started, while it extracts: the names it cannot follow, the
  // folders to remove, the folders to move in whole.
  void PlanTheWalk();
  // The work folder's folders that the listing names, each with the walk's step after
  // which nothing of it is left to move out, for FreeEmptiedFolders: those of pOnly
  // alone, or those of no folder that may come whole.
  void PlanEmptiedFolders(const WholeFolder* pOnly = NULL);
  // Hands the folders emptied before the walk's step nStep (all of them for
  // kWholeWalk) to the thread that removes them.
  void FreeEmptiedFolders(size_t nStep);
  static constexpr size_t kWholeWalk = ~size_t(0);

  // A folder of the archive's top level that a whole-archive run may move in at once
  // (TakeFolder), where nothing has its name yet: file by file, each move is a look
  // and a rename and each folder is made at the destination and removed from the
  // work folder, where the removals wait on the disk.
  struct WholeFolder {
    enum State { kWaiting, kPlaced, kByFile };
    State nState = kWaiting;
    CString strName;  // as the listing names it, without a leading "./"
    // By the path each file and folder in it has below it (POSIX form; "" for
    // itself): whether it is a folder.
    std::unordered_map<std::string, bool> expected;
  };
  // The top folder the listed entry lies in (or is), for a whole-archive run; NULL
  // for none.
  WholeFolder* WholeFolderOf(int nListed);
  // Whether the current step's entry came in with its top folder.
  BOOL IsPlacedWhole() const { return m_pWhole && m_pWhole->nState == WholeFolder::kPlaced; }
  // The top folders whose every entry the walk takes as it stands (m_wholeFolders).
  void PlanWholeFolders();
  // Moves the folder in whole once the program has ended well, where the work folder
  // holds nothing but the plain files and folders the listing puts in it; otherwise
  // its files are moved one by one.
  void PlaceWholeFolder(WholeFolder& folder);
  BOOL HoldsListedAlone(const WholeFolder& folder) const;

  CString m_strProgram;
  CString m_strArchivePath;
  SevenZipListing m_listing;
  BOOL m_bOpen = FALSE;
  std::vector<WalkItem> m_walk;
  size_t m_nNext = 0;
  BOOL m_bRestarted = FALSE;  // a selected-entry run's walk after its size count
  enum { kNotRun, kRunning, kExtracted, kFailed } m_nProgram = kNotRun;
  struct ProgramRun;  // the program running while the walk goes on
  std::unique_ptr<ProgramRun> m_pRun;
  std::vector<CString> m_movedWhileRunning;  // files moved in before the program's end
  CString m_strWorkParent;  // the private folder the work folder lies in
  CString m_strWork;        // the work folder, with its '\\'
  BOOL m_bOtherVolume = FALSE;  // the work folder is not on the destination's volume
  int m_nTaken = 0;             // entries the run took up
  int m_nUnsafeBefore = 0;      // the run's unsafe count as the walk began
  std::unordered_set<std::string> m_links;  // the names of the listed link entries
  std::unordered_set<std::string> m_repeated;  // program names that more than one entry has (PlanTheWalk)
  BOOL m_bMayFollow = TRUE;  // the program's lines tell which file it has finished
  BOOL m_bHeadersLocked = FALSE;    // the listing needed the password
  BOOL m_bWithoutPassword = FALSE;  // none was given: the encrypted entries are not extracted
  struct FolderRemoval;  // the work folder's emptied folders, going while the walk goes on
  std::unique_ptr<FolderRemoval> m_pRemoval;
  std::unordered_map<std::string, WholeFolder> m_wholeFolders;  // by the top folder's listed name
  WholeFolder* m_pWhole = NULL;  // the current step's top folder, where it may come whole
};
