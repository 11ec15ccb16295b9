// The runs every writer makes over the names a compress command chose: all names
// into one archive, one archive per file, one archive per folder below the
// current folder. The run owns what is the same for every format: the archives of
// each run, the options asked once per run, the failure messages and the error
// log. For a format that writes its own bytes it owns as well the same-name
// question, the size and count limits, the progress window, the folder entries
// each name's path needs, the walk over the names, and keeping or removing the
// output, and the format only writes its own bytes; a format whose archives an
// outside program makes leaves those to the program (see below).
//
// Adding a format that writes its own bytes: derive from CEntryWriter, fill a
// WriterFormat with the format's extension, limits and texts, and write the hooks
// below; the writer's CompressAll / CompressEachFile / CompressEachFolder come
// with CEntryWriter. Only Format, EntryTime, BeginArchive, WriteFolder, WriteFile,
// EndArchive and DiscardArchive must be written. What a hook is asked, in order,
// for one archive:
//
//   BeginRun         once per run, before anything is asked: the run's options
//                    (a password, the levels of the settings); FALSE ends the run
//   TakesName        every name of the archive, before its output is made; a name
//                    the format cannot hold refuses the whole archive
//   BeginArchive     make the output under its final path (written under a
//                    temporary name: see COutputFile)
//   BeginNames       the archive's names are known (Order()); the ZIP writer
//   NextName         starts its packer there, queues the names ahead of the one
//   EndNames         about to be written, and ends the packer before the archive
//   WriteFolder      one folder entry; the run writes each folder level once,
//                    before the first name that lies in it
//   WriteFile        one file entry, its source read with ReadSource
//   EndArchive       the archive's end (central directory, end blocks, the end
//                    of a compressed stream) and its final name
//   DiscardArchive   remove the output after a failure or a stop
//
// EntryTime gives the times of the folder entries in the format's own form.
// An entry hook returns kEntryWritten or what ended the entry: the run then
// tells the text that goes with it, removes the archive and goes on with the
// next output of a per-item run. A format whose rule differs says so in its
// WriterFormat (limits, texts, the TAR family's size check before the
// same-name question) or in its hooks (the LZH level-0 name check in TakesName,
// the ZIP packer in BeginNames/NextName/EndNames, the TAR family's compressed
// streams in BeginArchive/EndArchive).
//
// The GZ and BZ2 writers are one-entry formats (WriterFormat::bSingleFile) that
// take only the per-file run: each output holds one file's bytes, with no folder
// entries and no folder named after the output, and is named after the file's
// whole name. Their output is made in WriteFile, where the file is known
// (tar/SingleFileCompress.h).
//
// The text encoders are flat formats (WriterFormat::bFlat) of the one-output and
// the per-file run: a section carries its file's name alone, so there are no
// folder entries, no folder named after the output, and the run's folder names
// are passed over. A name the encoder cannot hold is left out with its message
// while the others go in (bLeavesOutRefused), and their texts differ by run
// (nTooLargeBy, nCannotOpenBy, bCaptionWithoutOutput; text/TextEncodeRun.h).
//
// The writers that run an outside archiver (7z and RAR: external/ExternalCompress.h;
// GCA: gca/GcaCompress.h) are program formats (WriterFormat::bProgramMade, derived
// from CProgramWriter): their data step is the program, started once per archive,
// and the program reads the names, walks the folders, asks about an archive of the
// same name (it may extend one that is there, so nothing of it is ever removed),
// keeps its own limits and shows its own progress. The run keeps what is left to
// it: the three runs and their archives, the options asked once per run
// (BeginRun), the names a program would misread logged and left out (each
// ProgramRun's refused names), the exit judged once per archive (RunProgram) and
// the end of the run at a failure where the format says so, and the main window
// brought back to the front after the last archive. The hooks, in order:
//
//   BeginRun         as above: the program found and checked, the password asked
//   ProgramRuns      the runs of the program that make the run's archives
//   RunProgram       one of them, its exit judged and any failure told; with a
//                    screen it runs in the outside program's window (RunShown),
//                    whose stop ends the run (kEntryStopped), as a stop of the run
//                    context does (a signal, the display gone)
#pragma once

#include <afx.h>

#include <deque>
#include <set>
#include <vector>

#include "CompressFrame.h"
#include "CompressRequest.h"
#include "Wildcards.h"


namespace writer {

enum RunKind { kRunAll, kRunEachFile, kRunEachFolder };

// What ends an entry, and with it the archive.
enum EntryOutcome {
  kEntryWritten,
  kEntryStopped,       // the user stopped the run
  kSourceUnopened,     // kTextCannotOpen
  kSourceUnread,       // kTextCannotRead
  kEntryWriteFailed,   // kTextWriteFailed
  kEntryTooLarge,      // the format's strTooLarge
  kEntryUnfit,         // the format's nCreateFailed of the run
  kTooManyEntries,     // the format's nTooManyEntries
  kNameRefused,        // the format's nNameRefused
  kEntryTold,          // the format told the failure itself (a library's own code)
};

// Where the size limit can be passed; the bits of WriterFormat::nTooLargeEnds.
enum TooLargeAt {
  kTooLargeRun = 1,     // the names of a one-output run, before it begins
  kTooLargeSource = 2,  // a per-file run's source, before its output
  kTooLargeEnd = 4,     // the archive at its end
  kTooLargeEntry = 8,   // an entry while it is written
};

// The format's rules, and its words as string ids (0: none).
struct WriterFormat {
  CString strExtension;        // with its dot: ".zip"
  ULONGLONG nLimit = 0;        // the sources of a run, a file, the archive: one byte more is over
  int nMaxEntries = 0;         // names and entries an archive holds; 0 without a limit
  UINT nCaptions[3] = {};       // the progress window's, by RunKind
  UINT nCreateFailed[3] = {};   // the output could not be made, by RunKind
  CString strTooLarge;         // the limit was passed
  // Where the too-large text takes the ending of the run's kind (TooLargeAt
  // bits); a per-folder run's folder always takes it.
  int nTooLargeEnds = 0;
  UINT nTooManyNames = 0;       // a run or folder of more names than nMaxEntries
  UINT nTooManyEntries = 0;     // the names and their folder entries passed it
  UINT nNameRefused = 0;        // TakesName refused a name
  BOOL bRefusalShowsName = FALSE;     // "->" and the refused name follow that text
  // A per-folder run checks the folder's size before it asks about the output
  // (the TAR family) rather than after.
  BOOL bFolderSizeFirst = FALSE;
  // One file's bytes, not an archive; sections of files' names alone (bFlat); names
  // refused at their turn and left out (bLeavesOutRefused): see the top of this file.
  BOOL bSingleFile = FALSE;
  BOOL bFlat = FALSE;
  BOOL bLeavesOutRefused = FALSE;
  // Whole texts by RunKind, told as they are, where a format's words differ by run.
  UINT nTooLargeBy[3] = {};
  UINT nCannotOpenBy[3] = {};
  // The per-file run's caption stays as it is, without the output's name.
  BOOL bCaptionWithoutOutput = FALSE;
  // An outside program makes the archives (see the top of this file); a run of
  // such a format without names starts nothing unless bRunsWithoutNames, and its
  // first failed archive ends it when bFailureEndsRun.
  BOOL bProgramMade = FALSE;
  BOOL bRunsWithoutNames = FALSE;
  BOOL bFailureEndsRun = FALSE;
  UINT nRefusedLog = 0;  // the error log's tag before a name left out
};

// One start of an outside program: its arguments, the folder it runs in (empty:
// ours), the archive it makes, the names left out (the program would have read
// them as patterns taking other files along) and how many sources it is given:
// with none it would take a whole folder, so it is not started.
struct ProgramRun {
  CStringArray args;
  // What the program reads on its standard input (a password it asks for), never
  // an argument: other users can read a process's command line.
  CString strInput;
  CString strFolder;
  CString strArchive;
  // Where the program writes the archive, as its arguments name it: a name of the
  // run's own beside strArchive (BesideName), which becomes strArchive once the
  // program has ended well and is removed after a stop or a failure, so that nothing
  // cut ever lies under the archive's name; an archive being added to is copied
  // there first and keeps its old content until the new one is whole. Empty where
  // the program writes strArchive itself.
  CString strWritten;
  CStringArray refused;
  int nSources = 0;
  // The files and folders the program reads, as whole paths: a file among them that
  // changed while the program ran fails the archive, as a source cut short fails the
  // writers that read their own. Empty where the program's sources are not told.
  CStringArray sourcePaths;
};

// A name in strArchive's folder, with its extension (the program tells the kind of
// archive by it), that no file has, nor a volume or work file of it.
CString BesideName(const CString& strArchive);

class CWriterRun;

// What one format writes; see the top of this file.
class CEntryWriter {
public:
  virtual ~CEntryWriter() = default;

  // The three runs over this format, of the request's names from its folder; the
  // context's answers "overwrite all" and "skip all" hold for the whole job.
  int CompressAll(const CompressRequest& request, CRunContext& context);
  int CompressEachFile(const CompressRequest& request, CRunContext& context);
  int CompressEachFolder(const CompressRequest& request, CRunContext& context);

protected:
  friend class CWriterRun;

  virtual const WriterFormat& Format() const = 0;
  virtual BOOL BeginRun(const CompressRequest& request) { return TRUE; }
  virtual BOOL TakesName(const CString& strEntryName) { return TRUE; }
  virtual ULONGLONG EntryTime(const CString& strPath) = 0;
  virtual BOOL BeginArchive(const CString& strPath) = 0;
  virtual void BeginNames(CWriterRun& run) {}
  virtual void NextName(CWriterRun& run, size_t nAt) {}
  virtual void EndNames(CWriterRun& run) {}
  // strEntryName: the path in the archive, '/' between folders and after a
  // folder's own name; nTime from EntryTime.
  virtual EntryOutcome WriteFolder(CWriterRun& run, const CString& strEntryName, ULONGLONG nTime) = 0;
  // nIndex: the name's index in the run's names (Names()).
  virtual EntryOutcome WriteFile(CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                 int nIndex) = 0;
  // kEntryWritten, kEntryTooLarge, kEntryWriteFailed, kEntryTold or kEntryStopped
  // (a stop while the archive was ended); on failure the output is left for
  // DiscardArchive.
  virtual EntryOutcome EndArchive(CWriterRun& run) = 0;
  // FALSE when the output could not be removed.
  virtual BOOL DiscardArchive() = 0;

  // A program format's hooks (see the top of this file; CProgramWriter).
  // ProgramRuns: FALSE when the run's source makes no archive.
  virtual BOOL ProgramRuns(RunKind kind, const CompressRequest& request, std::deque<ProgramRun>& runs) {
    return FALSE;
  }
  // kEntryWritten, or kEntryTold after the failure's message (a failed exit is
  // logged in the context's log).
  virtual EntryOutcome RunProgram(const CompressRequest& request, CRunContext& context, const ProgramRun& run) {
    return kEntryTold;
  }
};

// A format whose archives an outside program makes: it writes Format, BeginRun,
// ProgramRuns and RunProgram; the entry hooks are never asked.
class CProgramWriter : public CEntryWriter {
protected:
  BOOL ProgramRuns(RunKind kind, const CompressRequest& request, std::deque<ProgramRun>& runs) override = 0;
  EntryOutcome RunProgram(const CompressRequest& request, CRunContext& context, const ProgramRun& run) override = 0;

  // Where somebody sees the screen, runs strProgram for one archive in a window that
  // shows what it writes and whose stop button ends it, and gives TRUE with its exit
  // code in nExit (-1 when it could not be started). A stopped program's files of
  // its archive (under run.strWritten where it writes there) are removed (a failure
  // to remove them told): bStopped, and the run ends. FALSE without a screen: nothing
  // ran, the format runs the program itself.
  BOOL RunShown(const CString& strProgram, const ProgramRun& run, int& nExit, BOOL& bStopped);

private:
  ULONGLONG EntryTime(const CString&) final { return 0; }
  BOOL BeginArchive(const CString&) final { return FALSE; }
  EntryOutcome WriteFolder(CWriterRun&, const CString&, ULONGLONG) final { return kEntryUnfit; }
  EntryOutcome WriteFile(CWriterRun&, const CString&, const CString&, int) final { return kEntryUnfit; }
  EntryOutcome EndArchive(CWriterRun&) final { return kEntryUnfit; }
  BOOL DiscardArchive() final { return TRUE; }
};

// One archive of a run, as the hooks see it.
class CWriterRun {
public:
  // The three runs; each returns what the writer's operation of the same name returns.
  static int CompressAll(CEntryWriter& writer, const CompressRequest& request, CRunContext& context);
  static int CompressEachFile(CEntryWriter& writer, const CompressRequest& request, CRunContext& context);
  static int CompressEachFolder(CEntryWriter& writer, const CompressRequest& request, CRunContext& context);

  const CompressRequest& Request() const { return m_request; }
  void Log(const CString& strLine) const { m_context.log.Add(strLine); }
  const CString* Names() const { return m_pNames; }
  const CPatternList& StoredPatterns() const { return m_patterns; }
  CRunProgress& Progress() const { return *m_pProgress; }
  RunKind Kind() const { return m_kind; }
  // Whether the non-compress list is on for the run (the list is in StoredPatterns()).
  BOOL NonCompress() const { return m_bNonCompress; }
  // "base/" when the entries lie in a folder named after the archive.
  const CString& Prefix() const { return m_strPrefix; }
  // The indexes into Names() of the archive's names, in the order written.
  const std::vector<int>& Order() const { return m_order; }
  // The file text of the progress window for the name nIndex, under the
  // method's word (lpszMethod).
  void SetFileText(const CString& strEntryName, int nIndex, LPCTSTR lpszMethod) const;

  // Whether the user stopped the run (in its progress window); a format asks at
  // least once per block.
  BOOL IsStopped() const { return m_context.IsStopRequested(); }
  // Reads the next part of a source into pBuffer, counting it in the progress:
  // kEntryWritten with *pnRead (0 at the end), kEntryStopped, or kSourceUnread (also
  // for a source that ends short of the size it had when its entry began).
  EntryOutcome ReadSource(CSourceReader& source, void* pBuffer, DWORD nLength, DWORD* pnRead) const;

private:
  // The runs of a program format.
  static int RunProgramFormat(CEntryWriter& writer, RunKind kind, const CompressRequest& request,
                              CRunContext& context);

  CWriterRun(CEntryWriter& writer, const CompressRequest& request, CRunContext& context,
             CRunProgress& progress, RunKind kind, BOOL bNonCompress);

  BOOL TakesNames(int nFirst, int nCount);
  EntryOutcome WriteNames(int nFirst, int nCount);
  EntryOutcome WriteName(int nIndex);
  EntryOutcome WriteFolders(const CString& strFolders);
  EntryOutcome Counted(EntryOutcome outcome);
  void FinishArchive(EntryOutcome outcome);
  CString FailureText(EntryOutcome outcome) const;
  CString NameRefusedText() const;
  BOOL IsPerItem() const { return m_kind != kRunAll; }
  BOOL HasFolderEntries() const { return !m_format.bSingleFile && !m_format.bFlat; }

  CEntryWriter& m_writer;
  const WriterFormat& m_format;
  const CompressRequest& m_request;
  CRunContext& m_context;
  const CString* m_pNames;
  int m_nNameCount;
  CPatternList m_patterns;
  CRunProgress* m_pProgress;
  RunKind m_kind;
  BOOL m_bNonCompress;
  CString m_strPrefix;
  CString m_strOnlyUnder;       // a per-folder run's folder + '/': only its names are taken
  ULONGLONG m_nPrefixTime = 0;  // a per-file run gives the prefix folder its file's time
  int m_nIndexBase = 0;         // the progress window counts from here
  std::vector<int> m_order;
  std::set<CString> m_folders;  // the folder entries written
  int m_nEntries = 0;
  CString m_strRefusedName;  // the name TakesName refused
};

// The too-large text of a format where it is told, with the ending of the run's kind.
CString TooLargeText(const WriterFormat& format, int nAt, RunKind kind);

}  // namespace writer
