// A run asks about an output and checks its limits before the output is made,
// makes the output before the progress window shows it, and keeps nothing of an
// archive whose names did not all go in.
#include "WriterRun.h"

#include <afxwin.h>

#include "ExternalArchiver.h"
#include "Files.h"
#include "PathNames.h"
#include "SourceStates.h"
#include "StoredName.h"
#include "UiText.h"
#include "resource.h"

namespace writer {

namespace {

CString Ending(BOOL bPerItem) { return UiText(bPerItem ? kSkipsItem : kEndsRun); }

// The output name of a per-file run's file strFileName: an archive drops the
// file's extension for its own; a one-entry format adds its extension to the whole
// name, and a single file takes the name chosen in the dialog with its extension.
void EachFileOutput(const WriterFormat& format, const CompressRequest& request,
                    const CString& strFileName, int nCount, CString& strBase, CString& strExtension) {
  strBase = EachFileBase(request, strFileName, nCount);
  strExtension = format.strExtension;
  if (!format.bSingleFile) return;
  if (nCount == 1 && !request.strOutputName.IsEmpty())
    strExtension = request.strOutputName.Mid(strBase.GetLength());
  else
    strBase = strFileName;
}

// What the program wrote under run.strWritten (volumes and its own work file
// "<name>.tmp" included) goes; FALSE when something of it could not be removed.
BOOL RemoveWritten(const ProgramRun& run) {
  const CStringArray none;
  return CExternalArchiver::RemoveNewArchiveFiles(run.strWritten, none);
}

// An archive being added to is copied under run.strWritten for the program to add to.
BOOL StartWritten(const ProgramRun& run) {
  const DWORD nAttributes = ::GetFileAttributes(run.strArchive);
  if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) return TRUE;
  return ::CopyFile(run.strArchive, run.strWritten, TRUE);
}

// Each file the program wrote under run.strWritten takes the archive's name with the
// same ending ("~bf1a2b3c4d.7z.002" becomes "pack.7z.002"), the archive itself last,
// so that it appears once its volumes are there. FALSE when one could not be renamed.
BOOL EndWritten(const ProgramRun& run) {
  CStringArray written;
  CExternalArchiver::ListArchiveFiles(run.strWritten, written);
  const CString strName = GetFileName(run.strWritten);
  const CString strFolder = run.strWritten.Left(run.strWritten.GetLength() - strName.GetLength());
  const CString strFrom = RemoveExtension(strName);
  const CString strTo = RemoveExtension(GetFileName(run.strArchive));
  BOOL bRenamed = TRUE;
  for (int nPass = 0; nPass < 2; ++nPass) {
    for (int i = 0; i < written.GetSize(); ++i) {
      if ((written[i] == strName) != (nPass == 1)) continue;
      const CString strTarget = strFolder + strTo + written[i].Mid(strFrom.GetLength());
      if (!::MoveFileEx(strFolder + written[i], strTarget, MOVEFILE_REPLACE_EXISTING)) bRenamed = FALSE;
    }
  }
  return bRenamed;
}

}  // namespace

CString BesideName(const CString& strArchive) {
  const CString strName = GetFileName(strArchive);
  const CString strFolder = strArchive.Left(strArchive.GetLength() - strName.GetLength());
  const int nDot = strName.ReverseFind('.');
  const CString strExtension = nDot > 0 ? strName.Mid(nDot) : CString();
  CString strBeside;
  for (int i = 0; i < 100; ++i) {
    DWORD nRandom = 0;
    if (!RtlGenRandom(&nRandom, sizeof nRandom)) nRandom = ::GetTickCount() + i;
    strBeside.Format("%s~bf%08lx%s", (LPCTSTR)strFolder, (unsigned long)nRandom, (LPCTSTR)strExtension);
    CStringArray taken;
    CExternalArchiver::ListArchiveFiles(strBeside, taken);
    if (taken.GetSize() == 0) break;
  }
  return strBeside;
}

CString TooLargeText(const WriterFormat& format, int nAt, RunKind kind) {
  if (format.nTooLargeBy[kind]) return UiText(format.nTooLargeBy[kind]);
  return format.strTooLarge + ((format.nTooLargeEnds & nAt) ? Ending(kind != kRunAll) : "");
}

int CEntryWriter::CompressAll(const CompressRequest& request, CRunContext& context) {
  return CWriterRun::CompressAll(*this, request, context);
}

int CEntryWriter::CompressEachFile(const CompressRequest& request, CRunContext& context) {
  return CWriterRun::CompressEachFile(*this, request, context);
}

int CEntryWriter::CompressEachFolder(const CompressRequest& request, CRunContext& context) {
  return CWriterRun::CompressEachFolder(*this, request, context);
}

CWriterRun::CWriterRun(CEntryWriter& writer, const CompressRequest& request, CRunContext& context,
                       CRunProgress& progress, RunKind kind, BOOL bNonCompress)
    : m_writer(writer),
      m_format(writer.Format()),
      m_request(request),
      m_context(context),
      m_pNames(request.sources.names.GetData()),
      m_nNameCount(request.sources.GetCount()),
      m_pProgress(&progress),
      m_kind(kind),
      m_bNonCompress(bNonCompress) {
  if (bNonCompress) m_patterns.SetPatternList(request.strNonCompressList);
}

void CWriterRun::SetFileText(const CString& strEntryName, int nIndex, LPCTSTR lpszMethod) const {
  m_pProgress->SetFileText(GetFileName(strEntryName), nIndex - m_nIndexBase + 1, lpszMethod);
}

EntryOutcome CWriterRun::ReadSource(CSourceReader& source, void* pBuffer, DWORD nLength, DWORD* pnRead) const {
  *pnRead = 0;
  if (IsStopped()) return kEntryStopped;
  if (!source.Read(pBuffer, nLength, pnRead)) return kSourceUnread;
  m_pProgress->Consume(*pnRead);
  return kEntryWritten;
}

// ---------------------------------------------------------------------------
// Names

// Whether the format takes every name of the archive, before anything is
// written: an archive that silently lacked some would look whole.
BOOL CWriterRun::TakesNames(int nFirst, int nCount) {
  if (m_format.bLeavesOutRefused) return TRUE;
  int nTaken = 0;
  for (int i = nFirst; i < m_nNameCount && nTaken < nCount; ++i) {
    if (!IsTaken(m_pNames[i], m_strOnlyUnder)) continue;
    ++nTaken;
    if (!m_writer.TakesName(m_strPrefix + m_pNames[i])) {
      m_strRefusedName = m_strPrefix + m_pNames[i];
      return FALSE;
    }
  }
  return TRUE;
}

EntryOutcome CWriterRun::Counted(EntryOutcome outcome) {
  if (outcome == kEntryWritten) ++m_nEntries;
  return outcome;
}

EntryOutcome CWriterRun::WriteFolders(const CString& strFolders) {
  // Each folder level the name lies in gets its entry once, before the name.
  for (int nSlash = strFolders.Find('/'); nSlash >= 0; nSlash = strFolders.Find('/', nSlash + 1)) {
    const CString strLevel = strFolders.Left(nSlash + 1);
    if (m_folders.count(strLevel)) continue;
    ULONGLONG nTime;
    if (!m_strPrefix.IsEmpty() && strLevel == m_strPrefix && m_nPrefixTime) {
      nTime = m_nPrefixTime;
    } else {
      // The folder on disk: the level without the archive's own folder.
      const CString strOnDisk = m_strPrefix.IsEmpty() ? strLevel : strLevel.Mid(m_strPrefix.GetLength());
      nTime = m_writer.EntryTime(SourcePath(m_request, strOnDisk));
    }
    if (m_format.nMaxEntries && m_nEntries >= m_format.nMaxEntries) return kTooManyEntries;
    const EntryOutcome outcome = Counted(m_writer.WriteFolder(*this, strLevel, nTime));
    if (outcome != kEntryWritten) return outcome;
    m_folders.insert(strLevel);
  }
  return kEntryWritten;
}

EntryOutcome CWriterRun::WriteName(int nIndex) {
  const CString& strName = m_pNames[nIndex];
  const CString strEntryName = m_strPrefix + strName;
  if (HasFolderEntries() && strEntryName.Find('/') >= 0) {
    const EntryOutcome outcome = WriteFolders(strEntryName.Left(strEntryName.ReverseFind('/') + 1));
    if (outcome != kEntryWritten) return outcome;
  }
  // A name ending with '/' is an empty folder: its entries are all it gives.
  if (strName.IsEmpty() || IsFolderName(strName)) return kEntryWritten;
  if (m_format.nMaxEntries && m_nEntries >= m_format.nMaxEntries) return kTooManyEntries;
  if (m_format.bLeavesOutRefused && !m_writer.TakesName(strEntryName)) {
    Tell(UiText(m_format.nNameRefused));
    return kEntryWritten;
  }
  return Counted(m_writer.WriteFile(*this, strEntryName, SourcePath(m_request, strName), nIndex));
}

// Writes the names of the archive; the result is the outcome that ended them.
EntryOutcome CWriterRun::WriteNames(int nFirst, int nCount) {
  m_order.clear();
  for (int i = nFirst; i < m_nNameCount && static_cast<int>(m_order.size()) < nCount; ++i)
    if (IsTaken(m_pNames[i], m_strOnlyUnder)) m_order.push_back(i);
  EntryOutcome outcome = kEntryWritten;
  m_writer.BeginNames(*this);
  for (size_t k = 0; k < m_order.size() && outcome == kEntryWritten; ++k) {
    m_writer.NextName(*this, k);
    outcome = IsStopped() ? kEntryStopped : WriteName(m_order[k]);
  }
  m_writer.EndNames(*this);
  return outcome;
}

CString CWriterRun::FailureText(EntryOutcome outcome) const {
  const CString strEnding = Ending(IsPerItem());
  switch (outcome) {
    case kSourceUnopened:
      return m_format.nCannotOpenBy[m_kind] ? UiText(m_format.nCannotOpenBy[m_kind]) : UiText(kTextCannotOpen) + strEnding;
    case kSourceUnread: return UiText(kTextCannotRead) + strEnding;
    case kEntryWriteFailed: return UiText(kTextWriteFailed) + strEnding;
    case kEntryTooLarge: return TooLargeText(m_format, kTooLargeEntry, m_kind);
    case kEntryUnfit: return UiText(m_format.nCreateFailed[m_kind]) + strEnding;
    case kTooManyEntries: return UiText(m_format.nTooManyEntries) + strEnding;
    case kNameRefused: return NameRefusedText();
    default: return CString();
  }
}

CString CWriterRun::NameRefusedText() const {
  CString strText = UiText(m_format.nNameRefused);
  if (m_format.bRefusalShowsName && !m_strRefusedName.IsEmpty()) {
    // The name as it can be shown: bytes that are no text become private-use characters.
    const std::string strName = bfwin::NameFromArchive(RealName(m_strRefusedName, kBackslashIsCharacter), false);
    strText += "\r\n->" + CString(strName.c_str());
  }
  // Set apart from the end of a one-output run by an empty line.
  const CString strEnding = Ending(IsPerItem());
  return strText + (IsPerItem() ? strEnding : "\r\n" + strEnding);
}

// Ends the archive after the outcome that ended its names, or removes it and
// says so: after a failure or a stop nothing of it is kept.
void CWriterRun::FinishArchive(EntryOutcome outcome) {
  CString strFailure = FailureText(outcome);
  if (outcome == kEntryWritten) {
    const EntryOutcome ended = m_writer.EndArchive(*this);
    if (ended == kEntryWritten) return;
    // A stop while the archive was ended is told as any stop: by nothing kept.
    strFailure = ended == kEntryTooLarge                          ? TooLargeText(m_format, kTooLargeEnd, m_kind)
                 : ended == kEntryTold || ended == kEntryStopped ? CString()
                                                                 : UiText(kTextWriteFailed) + Ending(IsPerItem());
  }
  TellDiscarded(strFailure, m_writer.DiscardArchive());
}

// ---------------------------------------------------------------------------
// Runs

int CWriterRun::RunProgramFormat(CEntryWriter& writer, RunKind kind, const CompressRequest& request,
                                 CRunContext& context) {
  const WriterFormat& format = writer.Format();
  if (request.sources.GetCount() <= 0 && !format.bRunsWithoutNames) return 0;
  if (!writer.BeginRun(request)) return 0;
  std::deque<ProgramRun> runs;
  if (!writer.ProgramRuns(kind, request, runs)) return 0;
  for (const ProgramRun& run : runs) {
    for (int i = 0; i < run.refused.GetSize(); ++i) context.log.Add(UiText(format.nRefusedLog) + run.refused[i] + "\r\n");
    if (run.nSources == 0) continue;
    const BOOL bBeside = !run.strWritten.IsEmpty();
    if (bBeside && !StartWritten(run)) {
      TellDiscarded(UiText(kTextWriteFailed) + Ending(kind != kRunAll), RemoveWritten(run));
      if (format.bFailureEndsRun) break;
      continue;
    }
    CSourceStates sources;
    sources.Take(run.sourcePaths);
    EntryOutcome outcome = writer.RunProgram(request, context, run);
    // A program ended by the run's stop (a signal, the display gone) ended early.
    if (outcome != kEntryStopped && context.IsStopRequested()) outcome = kEntryStopped;
    if (bBeside && outcome == kEntryWritten && sources.AnyChanged()) {
      TellDiscarded(UiText(kTextCannotRead) + Ending(kind != kRunAll), RemoveWritten(run));
      outcome = kEntryTold;
    } else if (bBeside && outcome == kEntryWritten && !EndWritten(run)) {
      TellDiscarded(UiText(kTextWriteFailed) + Ending(kind != kRunAll), RemoveWritten(run));
      outcome = kEntryTold;
    } else if (bBeside && outcome != kEntryWritten && !RemoveWritten(run)) {
      TellDiscarded(CString(), FALSE);
    }
    if (outcome == kEntryStopped) {
      // The archive is not there: the log says so, and a run from the command line
      // ends as a failed one.
      context.log.Add(UiText(IDS_WRITER_LOG_STOPPED) + run.strArchive + "\r\n");
      break;
    }
    if (outcome != kEntryWritten && format.bFailureEndsRun) break;
  }
  CExternalArchiver::BringMainWindowToFront();
  return 0;
}

BOOL CProgramWriter::RunShown(const CString& strProgram, const ProgramRun& run, int& nExit, BOOL& bStopped) {
  bStopped = FALSE;
  if (!CExternalArchiver::ShowsRuns()) return FALSE;
  const CString& strWritten = run.strWritten.IsEmpty() ? run.strArchive : run.strWritten;
  CStringArray before;
  CExternalArchiver::ListArchiveFiles(strWritten, before);
  const CString strCaption =
      "[" + GetFileName(strProgram) + "] " + GetFileName(run.strArchive) + UiText(kTextCreating);
  nExit = CExternalArchiver::RunInWindow(strProgram, run.args, run.strFolder.IsEmpty() ? NULL : (LPCTSTR)run.strFolder,
                                         run.strInput.IsEmpty() ? NULL : &run.strInput, strCaption);
  if (nExit != CExternalArchiver::kStopped) return TRUE;
  bStopped = TRUE;
  TellDiscarded(CString(), CExternalArchiver::RemoveNewArchiveFiles(strWritten, before));
  return TRUE;
}

int CWriterRun::CompressAll(CEntryWriter& writer, const CompressRequest& request, CRunContext& context) {
  if (writer.Format().bProgramMade) return RunProgramFormat(writer, kRunAll, request, context);
  const CString* pNames = request.sources.names.GetData();
  const int nCount = request.sources.GetCount();
  const WriterFormat& format = writer.Format();
  BOOL bNonCompress = FALSE, bPrefix = FALSE;
  // A flat format has neither a folder named after the output nor stored files.
  if (!format.bFlat && !RunOptionsOf(request, &bNonCompress, &bPrefix)) return -1;
  if (format.nMaxEntries && nCount > format.nMaxEntries) {
    Tell(UiText(format.nTooManyNames), FALSE);
    return -1;
  }
  if (!writer.BeginRun(request)) return -1;
  const ULONGLONG nTotal = GetTotalSize(request.sources.strFolder, pNames, nCount);
  if (nTotal > format.nLimit) {
    Tell(TooLargeText(format, kTooLargeRun, kRunAll));
    return -1;
  }
  CString strBase = RemoveExtension(request.strOutputName);
  const CString& strExtension = format.strExtension;
  if (ConfirmOutput(request.strOutputFolder, strBase, strExtension, NULL, NULL, context.log) != kOutputGo)
    return -1;

  CRunProgress progress(context);
  CWriterRun run(writer, request, context, progress, kRunAll, bNonCompress);
  if (bPrefix) run.m_strPrefix = strBase + "/";
  if (!run.TakesNames(0, nCount)) {
    Tell(run.NameRefusedText());
    return -1;
  }
  if (!writer.BeginArchive(request.strOutputFolder + strBase + strExtension)) {
    Tell(UiText(format.nCreateFailed[kRunAll]), FALSE);
    return -1;
  }
  progress.Start(nTotal, nCount ? GetFileName(pNames[0]) : CString(), nCount,
                 UiText(format.nCaptions[kRunAll]) + strBase + strExtension + UiText(kTextCreating));
  const EntryOutcome outcome = run.WriteNames(0, nCount);
  run.FinishArchive(outcome);
  progress.End();
  return outcome == kEntryWritten ? 0 : -1;
}

int CWriterRun::CompressEachFile(CEntryWriter& writer, const CompressRequest& request, CRunContext& context) {
  if (writer.Format().bProgramMade) return RunProgramFormat(writer, kRunEachFile, request, context);
  const CString* pNames = request.sources.names.GetData();
  const int nCount = request.sources.GetCount();
  if (nCount <= 0) return -1;
  JobFlag* pOverwriteAll = &context.OverwriteAll;
  JobFlag* pSkipAll = &context.SkipAll;
  const WriterFormat& format = writer.Format();
  if (!writer.BeginRun(request)) return -1;
  const BOOL bNonCompress = request.bStoreListed;
  const CString strCaption = UiText(format.nCaptions[kRunEachFile]);
  CRunProgress progress(context);
  progress.Start(GetTotalSize(request.sources.strFolder, pNames, nCount), GetFileName(pNames[0]), nCount, strCaption);

  for (int i = 0; i < nCount && !context.IsStopRequested(); ++i) {
    if (format.bFlat && IsFolderName(pNames[i])) continue;
    if (format.bLeavesOutRefused && !writer.TakesName(pNames[i])) {
      Tell(UiText(format.nNameRefused));
      continue;
    }
    const CString strPath = SourcePath(request, pNames[i]);
    CString strBase, strExtension;
    EachFileOutput(format, request, GetFileName(pNames[i]), nCount, strBase, strExtension);
    const OutputDecision decision =
        PrepareEachFile(request, strPath, format.nLimit, TooLargeText(format, kTooLargeSource, kRunEachFile),
                        strExtension, pOverwriteAll, pSkipAll, context.log, strBase);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    if (!format.bCaptionWithoutOutput) progress.SetCaption(strCaption + strBase + strExtension + UiText(kTextCreating));

    CWriterRun run(writer, request, context, progress, kRunEachFile, bNonCompress);
    if (request.bAutoFolder && !format.bSingleFile && !format.bFlat) {
      run.m_strPrefix = strBase + "/";
      run.m_nPrefixTime = writer.EntryTime(strPath);
    }
    if (!run.TakesNames(i, 1)) {
      Tell(run.NameRefusedText());
      continue;
    }
    if (!writer.BeginArchive(request.strOutputFolder + strBase + strExtension)) {
      Tell(UiText(format.nCreateFailed[kRunEachFile]), TRUE);
      continue;
    }
    const EntryOutcome outcome = run.WriteNames(i, 1);
    run.FinishArchive(outcome);
    if (outcome == kEntryStopped) break;
  }
  progress.End();
  return 0;
}

int CWriterRun::CompressEachFolder(CEntryWriter& writer, const CompressRequest& request, CRunContext& context) {
  if (writer.Format().bProgramMade) return RunProgramFormat(writer, kRunEachFolder, request, context);
  const CString* pNames = request.sources.names.GetData();
  const int nCount = request.sources.GetCount();
  if (nCount <= 0) return -1;
  JobFlag* pOverwriteAll = &context.OverwriteAll;
  JobFlag* pSkipAll = &context.SkipAll;
  const WriterFormat& format = writer.Format();
  // The folders below the current one are the first levels of the names: the
  // folder walk gives every file below them and every empty folder.
  CStringArray folders;
  ListSubfolders(pNames, nCount, folders);
  if (folders.GetSize() == 0) return 0;
  const BOOL bNonCompress = request.bStoreListed;
  if (!writer.BeginRun(request)) return -1;
  const CString& strExtension = format.strExtension;

  const int nFolders = static_cast<int>(folders.GetSize());
  for (int k = 0; k < nFolders && !context.IsStopRequested(); ++k) {
    const CString strFolder = folders[k];
    int nFirst = 0, nEntryCount = 0;
    ULONGLONG nSize = 0;
    // Whether the folder's names fit the format's limits; told when not.
    const auto fits = [&]() {
      nSize = GetFolderEntriesSize(request.sources.strFolder, pNames, nCount, strFolder + "/", nFirst, nEntryCount);
      if (format.nMaxEntries && nEntryCount > format.nMaxEntries) {
        Tell(UiText(format.nTooManyNames), TRUE);
        return FALSE;
      }
      if (nSize > format.nLimit) {
        Tell(format.strTooLarge, TRUE);
        return FALSE;
      }
      return TRUE;
    };
    if (format.bFolderSizeFirst && !fits()) continue;
    CString strBase = strFolder;
    const OutputDecision decision =
        ConfirmOutput(request.strOutputFolder, strBase, strExtension, pOverwriteAll, pSkipAll, context.log);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    if (!format.bFolderSizeFirst && !fits()) continue;

    CRunProgress progress(context);
    CWriterRun run(writer, request, context, progress, kRunEachFolder, bNonCompress);
    run.m_strOnlyUnder = strFolder + "/";
    run.m_nIndexBase = nFirst;
    if (!run.TakesNames(nFirst, nEntryCount)) {
      Tell(run.NameRefusedText());
      continue;
    }
    if (!writer.BeginArchive(request.strOutputFolder + strBase + strExtension)) {
      Tell(UiText(format.nCreateFailed[kRunEachFolder]), TRUE);
      continue;
    }
    progress.Start(nSize, GetFileName(pNames[nFirst]), nEntryCount,
                   EachFolderCaption(UiText(format.nCaptions[kRunEachFolder]), k, nFolders, strBase, strExtension));
    const EntryOutcome outcome = run.WriteNames(nFirst, nEntryCount);
    run.FinishArchive(outcome);
    progress.End();
    if (outcome == kEntryStopped) break;
  }
  return 0;
}

}  // namespace writer
