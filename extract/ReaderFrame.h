// What every archive reader shares around its own decoding: the buffered input and
// the entry output, the pre-scan that decides the automatic folder, the automatic
// folder's name, the destination and result folder, the guard that keeps entries
// inside the destination, the same-name questions, the progress window's start and
// end, and the error log.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ArchiveInput.h"
#include "ExtractRequest.h"

class CJobProgress;

// The frame's messages, shown in the reader's thread.
extern const UINT kReaderOpenFailed;
extern const UINT kReaderFolderFailed;
extern const UINT kReaderFolderInTheWay;
extern const UINT kReaderWriteFailed;
// The error log's lines for an entry or archive that was not written whole; the
// name and "\r\n" follow.
extern const UINT kLogCrcError;
extern const UINT kLogUnsafePath;
extern const UINT kLogDamaged;
extern const UINT kLogWriteFailed;
// An entry whose path is beyond the system's limits for names (FitsSystemLimits).
extern const UINT kLogNameTooLong;
// An entry whose stored name holds a NUL: written under the part before it, it would
// be another file than the one named.
extern const UINT kLogNulName;
// An entry whose name holds a control character (ESC, a line end, a tab...): no Windows
// name does, and written as it stands it would carry them into every listing of
// the folder. The log names it with those characters escaped (ControlsEscaped).
extern const UINT kLogControlName;
CString ControlsEscaped(const CString& strName);
// An entry not written because a file of its name stands there: the same-name
// question was answered with a skip (or "skip all" holds), or with a cancel, which
// ends the run there. A skipped entry is not a success, even when nobody was there to
// answer.
extern const UINT kLogSameNameSkipped;
extern const UINT kLogSameNameCancelled;

// One extracted file while it is written. A file that does not end well is
// removed, so that nothing half-written is left behind; a file that stood at the
// name is replaced only once the new one is whole, and stays as it was otherwise.
class CEntryOutput {
public:
  CEntryOutput();
  ~CEntryOutput();
  CEntryOutput(const CEntryOutput&) = delete;
  CEntryOutput& operator=(const CEntryOutput&) = delete;

  // Writes beside lpszPath, under a name of its own, and renames the file over
  // lpszPath as it is closed. Fails at once where the name is a folder's, or a
  // read-only file's without bOverReadOnly, as opening such a file would.
  BOOL Open(LPCTSTR lpszPath, BOOL bOverReadOnly = FALSE);
  // Makes the file only where nothing has its name yet: FALSE, with NameTaken(), where
  // a file, folder or link has it. A run asks its same-name question only then, so a
  // new name costs no look beforehand.
  BOOL OpenNew(LPCTSTR lpszPath);
  // Readies the output for TakeFile without making a file first; without bReplace a
  // file of the name is left as it is and TakeFile fails with NameTaken().
  void OpenForTake(LPCTSTR lpszPath, BOOL bReplace);
  BOOL NameTaken() const { return m_bNameTaken; }
  // Whether a file stood at the name as the output was opened to replace it.
  BOOL Replaces() const { return m_bReplaces; }
  const CString& GetPath() const { return m_strPath; }
  // FALSE when not every byte was written (a full disk).
  BOOL Write(const void* pData, size_t nBytes);
  // Moves on over nBytes of zeros without writing them: a sparse entry's hole, which
  // stays a hole where the file system keeps them.
  BOOL WriteHole(ULONGLONG nBytes);
  // Empties the file to write it again from its start (data decoded with a password
  // that turned out wrong).
  BOOL Rewind();
  // pTime, when given, becomes the file's creation and last-write time: set on the
  // open file, it costs no second opening by name. FALSE, with nothing of the output
  // left, when the file cannot be closed or put in its place.
  BOOL Close(const FILETIME* pTime = NULL);
  void Discard();
  // Puts a file made elsewhere in the output's place, by a rename (a copy, with
  // bOtherVolume, from another volume); the output ends as a written one does, the
  // file keeping the times it has.
  BOOL TakeFile(LPCTSTR lpszSource, BOOL bOtherVolume);
  // The file already stands at the name, moved in with the folder around it (see
  // CExtractRun::TakeFolder): the output ends as a taken one.
  void TakePlaced() { m_bTaken = m_bTaking; }
  BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

private:
  HANDLE m_hFile;
  CString m_strPath;
  CString m_strTemp;        // Open: the file written beside m_strPath
  BOOL m_bOverReadOnly = FALSE;
  BOOL m_bTaking = FALSE;   // OpenForTake: no file of ours is at m_strPath until taken
  BOOL m_bReplace = FALSE;
  BOOL m_bTaken = FALSE;
  BOOL m_bNameTaken = FALSE;
  BOOL m_bReplaces = FALSE;
};

// The pre-scan's findings over the entries of a run.
struct PrescanResult {
  int nEntries = 0;
  CString strTopFolder;  // without its separator
  BOOL bOneItem = FALSE;
  BOOL bSingleTopFolder = FALSE;
  BOOL bRefused = FALSE;
  BOOL bPartial = FALSE;  // only the archive's start was walked; the run's walk does the rest
  // With bPartial: the start leaves open whether the automatic folder is made, and
  // the run's entries wait in a staging folder until its walk tells.
  BOOL bDeferred = FALSE;
};

// Collects entry names in archive order and decides the one-item rule.
class CPrescanWalk {
public:
  // nSeparator: the index of the entry's first separator, -1 when it has none.
  void AddEntry(const CString& strName, int nSeparator);
  // Selected-entry runs that drop the entries' folders count the files alone.
  void AddFlatEntry(BOOL bFolder);
  PrescanResult Finish(const ExtractOptions& options) const;
  // Whether more entries could still make Finish's one-item rule hold.
  BOOL CouldBeOneItem(const ExtractOptions& options) const;
  int GetEntries() const { return m_nEntries; }

private:
  int m_nEntries = 0;
  int m_nTopFiles = 0;
  BOOL m_bFolderFound = FALSE;
  BOOL m_bMismatch = FALSE;
  BOOL m_bFlat = FALSE;
  CString m_strTop;  // with its separator
};

// The archive's path: names are relative to the current folder, but a whole path
// (a drive or a leading '\\') stands as it is, so that archives handed over from
// several folders are each found where they lie.
CString ArchivePathOf(const ExtractRequest& request, const CString& strArchiveName);

// The automatic folder's name for an archive; empty when the archive's name gives
// none that IsPlainFileName allows (an archive named "...zip" would give "..").
CString FolderNameFromArchive(const ExtractOptions& options, const CString& strArchiveName);

// Where a run writes (strBase) and what the command opens afterwards (strResult).
// FALSE, with both empty, when the run calls for an automatic folder whose name is
// not a plain name: the run writes nothing then, and logs the archive's name as a
// path it refused (kLogUnsafePath).
BOOL ChooseDestination(const CString& strOutputFolder, BOOL bAutoFolder, const PrescanResult& prescan,
                       const CString& strFolderName, CString& strBase, CString& strResult);

// The pre-scan of a selected-entry run over the names it was given; bFlat when the
// entries' folders are dropped. lpszSeparators: what parts an entry's levels in the
// reader's names.
PrescanResult PrescanSelectedEntries(const ExtractOptions& options, const CString* pEntryNames, int nEntryCount,
                                   BOOL bFlat, LPCTSTR lpszSeparators = "/\\");
// Where a selected-entry run writes: the output folder's rules for OpenMode 2, the work
// folder for the modes that open what they wrote. FALSE as ChooseDestination says.
BOOL ChooseSelectedDestination(const ExtractRequest& request, short nOpenMode, const PrescanResult& prescan,
                             const CString& strFolderName, const CString& strWorkFolder, CString& strOutputFolder,
                             CString& strBase, CString& strResult);

// The work folder of the open modes that open what they wrote; FALSE, after the
// message, when it cannot be made.
BOOL PrepareWorkFolder(short nOpenMode, const CString& strWorkFolder);

// The progress window's caption of a whole-archive run (lpszHead names the reader)
// and of a selected-entry run (lpszIntoFolder for OpenMode 2, lpszOpen for the modes
// that open what they wrote); bDecodes for the text decoders' words.
CString ExtractAllCaption(LPCTSTR lpszHead, int nIndex, int nCount, const CString& strArchiveName,
                          BOOL bDecodes = FALSE);
CString ExtractSelectedCaption(short nOpenMode, LPCTSTR lpszIntoFolder, LPCTSTR lpszOpen,
                               const CString& strArchiveName, BOOL bDecodes = FALSE);

// Where an entry goes below the destination: a leading "./" (as tar-minded writers
// put it) names the destination itself.
CString WithoutDotSlash(const CString& strEntry);
// An entry path with '\\' between its levels.
CString Backslashed(const CString& strEntry);
// An entry path as its file below the destination is named: '\\' between its levels,
// and each character a Windows name cannot hold (a '?' that an archiver wrote for a
// character its code page lacked, say) as the private-use character that the file
// system layer writes as that very character, so such a name is made as it stands;
// a byte the name was read with as a stand-in is that byte again, so a Latin-1 name
// made into an archive here comes back as it went in.
CString EntryPathOnDisk(const CString& strEntry);

// An entry path ('/' or '\' between levels) that stays below the destination: no
// drive root, no leading separator, no ".." level.
BOOL IsSafeEntryPath(const CString& strEntryPath);
// A name of one level that stays where it is put (a name typed in the rename box,
// the automatic folder's name): a safe entry path that is not "." and has no
// separator or drive part.
BOOL IsPlainFileName(const CString& strName);
// Whether writing strPath would pass through a symbolic link at or below the
// level of strFolder (which ends with '\'): an existing folder or file of the path
// that is a link.
BOOL PathCrossesLink(const CString& strFolder, const CString& strPath);

// Records of text one after another, each ended by '\0', in blocks of a fixed size:
// a million records cost their bytes and no more, with no block copied as they grow.
class CPackedRecords {
public:
  void Add(const std::string& record);
  // Each record from the first or from the last, as long as f returns true.
  template <typename F> void ForEach(F f) const {
    for (const std::string& block : m_blocks)
      for (size_t i = 0; i < block.size(); i += std::strlen(block.c_str() + i) + 1)
        if (!f(block.c_str() + i)) return;
  }
  template <typename F> void ForEachBackward(F f) const {
    std::vector<size_t> starts;
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
      starts.clear();
      for (size_t i = 0; i < it->size(); i += std::strlen(it->c_str() + i) + 1) starts.push_back(i);
      for (auto start = starts.rbegin(); start != starts.rend(); ++start)
        if (!f(it->c_str() + *start)) return;
    }
  }
  void Clear() { m_blocks = std::vector<std::string>(); }

private:
  std::vector<std::string> m_blocks;
};

// The folders a run has passed on its way to its entries, for readers that make no
// links: a folder found free of links once stays so for the run, and in one the run
// made only its own files stand. Looking at every level of every entry's path again
// would cost more than writing thousands of small files. Only the folders met lately
// are remembered, so that an archive of a million folders costs no more memory than
// one of a thousand: a folder forgotten is looked at whole again, as when first met.
class CCheckedFolders {
public:
  enum Result { kReady, kCrossesLink, kFolderFailed };
  // Makes strPath's folders below strOutputFolder (which ends with '\\') unless
  // writing strPath would pass through a symbolic link there.
  Result Prepare(const CString& strOutputFolder, const CString& strPath);
  // Whether the folder strFolder (ending with '\\') is one the run made and still
  // remembers: nothing but the run's own stands in it.
  bool IsKnownMade(const CString& strFolder) const;
  // Takes strFolder (ending with '\\'), which the run moved in whole after a look at
  // all it holds, and every folder in it as the run's own: they are ready without a
  // look, as folders it made are.
  void Adopt(const CString& strFolder);
  void Clear();
  // Removes the folders Prepare made that are still empty, innermost first, and
  // forgets them; Clear keeps them. A run forgets them as soon as it has made
  // anything, since then it removes none.
  void RemoveEmptyMade();
  void ForgetMade();
  // Removes the folders Prepare made that are empty again, the deepest first, and
  // forgets every folder.
  void RemoveMadeFolders();

private:
  // Whether key's folder was met lately, and then whether the run made it.
  bool Recall(const std::string& key, bool& bMade);
  // Whether key's folder is or lies in one the run adopted.
  bool IsAdopted(const std::string& key) const;
  void Remember(const std::string& key, bool bMade);
  void NoteMadeLevel(const CString& strOutputFolder, const CString& strLevel);
  // Makes each level, outermost first, noting those it made; one that stands must be
  // a folder. FALSE where one cannot be made.
  bool MakeLevels(const CString& strOutputFolder, const std::vector<CString>& levels);

  // Whether each folder met lately was made by the run (or existed when the run
  // first came by), in two generations: the older one goes when the newer fills.
  std::unordered_map<std::string, bool> m_recent, m_older;
  std::unordered_set<std::string> m_adopted;
  // Every level made since the run last forgot them, outermost first: below the
  // first output folder a run gives (held once, in m_strMadeRoot) after a '\1',
  // elsewhere whole after a '\2'.
  std::string m_strMadeRoot;
  CPackedRecords m_madeLevels;
};

// The same-name questions for one entry (a rename may change strName and strPath),
// then the check a rename calls for: a renamed file may
// meet a link of its own name below strOutputFolder (kEntryUnsafe).
enum EntryQuestion { kEntryWrite, kEntrySkip, kEntryUnsafe, kEntryCancel };
EntryQuestion AskSameNameInside(const CString& strOutputFolder, const CString& strFolder, CString& strName,
                                CString& strPath, JobFlag* pOverwriteAll, JobFlag* pSkipAll, JobFlag* pCancelAll,
                                CJobProgress* pProgress);

// The progress window of a run: made only when the total is not 0; bDecodes for the
// text decoders' window.
CJobProgress* StartReaderProgress(CRunContext& context, std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal,
                                  const CString& strFileText, int nCount, const CString& strCaption,
                                  BOOL bDecodes = FALSE);
void EndReaderProgress(CJobProgress*& pProgress);
// The bytes done, counted down from the counter; the window closes itself at 0, so
// the count stays above 0 until the run ends.
void CountDown(std::atomic<ULONGLONG>& remaining, ULONGLONG nBytes);

// Gives the progress window an entry's name at most ten times a second. Each text
// is a message to the window's thread and a repaint there: over thousands of small
// entries they would cost more than the entries themselves, and nobody reads faster.
class CFileTextPacer {
public:
  void Show(CJobProgress* pProgress, const CString& strText, int nIndex, LPCTSTR lpszLevel);

private:
  enum { kInterval = 100 };  // milliseconds
  BOOL m_bShown = FALSE;
  DWORD m_nLast = 0;
};

// The damage line for each selected entry that a selected-entry run never met in the
// archive: one that is gone since the listing was taken was not written.
void LogSelectedNotMet(CErrorLog& log, const CString* pEntryNames, int nEntryCount);

// After a selected-entry run: opens the result folder (into the output folder, when the
// settings ask for it) or each written entry of the work folder with the program the
// open mode names.
void OpenWrittenEntries(const ExtractRequest& request, short nOpenMode, const CString& strResultFolder,
                        const CString& strWorkFolder, const CStringArray& written);

// What the job worker sees of every archive reader besides its runs: the folder to
// show after a run.
class CReaderJob {
public:
  CString GetResultFolder() { return m_strResultFolder; }

protected:
  CString m_strResultFolder;
};

// Holds the progress window's thread while a question of the reader is open.
class CProgressHold {
public:
  explicit CProgressHold(CJobProgress* pProgress);
  ~CProgressHold();

private:
  CJobProgress* m_pProgress;
  BOOL m_bHeld;
};
