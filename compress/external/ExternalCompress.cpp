#include "ExternalCompress.h"

#include <afxwin.h>

#include "CompressFrame.h"
#include "ExternalArchiver.h"
#include "PathNames.h"
#include "resource.h"

#include <string>

namespace {

using writer::ListSubfolders;
using writer::SourcePath;
using writer::kSourceFiles;
using writer::kSourceFolder;
using writer::kSourcePanes;

// The words of a command text: the template's switches, each an argument.
void AddWords(const CString& strText, CStringArray& args) {
  const std::string text(static_cast<LPCTSTR>(strText), strText.GetLength());
  size_t i = 0;
  while (i < text.size()) {
    const size_t b = text.find_first_not_of(" \t\r\n", i);
    if (b == std::string::npos) break;
    size_t e = text.find_first_of(" \t\r\n", b);
    if (e == std::string::npos) e = text.size();
    args.Add(CString(text.substr(b, e - b).c_str()));
    i = e;
  }
}

// The current folder without its trailing separator.
CString CurrentFolder(const CompressRequest& request) {
  CString str = request.sources.strFolder;
  if (str.GetLength() > 3 && str.Right(1) == "\\") str = str.Left(str.GetLength() - 1);
  return str;
}

// The items of a selection: the first levels of the names, in order.
void ItemsOf(const CString* pNames, int nCount, CStringArray& items) {
  items.RemoveAll();
  for (int i = 0; i < nCount; ++i) {
    CString strItem = pNames[i];
    const int nSeparator = strItem.FindOneOf("/\\");
    if (nSeparator >= 0) strItem = strItem.Left(nSeparator);
    BOOL bSeen = FALSE;
    for (int k = 0; k < items.GetSize() && !bSeen; ++k) bSeen = items[k] == strItem;
    if (!bSeen && !strItem.IsEmpty()) items.Add(strItem);
  }
}

// A name relative to strFolder in the program's own form: '/' between levels,
// and each character that the file system layer keeps in a private form as the
// character it stands for.
CString ProgramName(const CString& strFolder, const CString& strName) {
  const CString strBase = CExternalArchiver::PathArgument(strFolder);
  const CString strFull = CExternalArchiver::PathArgument(strFolder + "\\" + strName);
  if (strFull.GetLength() > strBase.GetLength() + 1 && strFull.Left(strBase.GetLength() + 1) == strBase + "/")
    return strFull.Mid(strBase.GetLength() + 1);
  CString str = strName;
  str.Replace('\\', '/');
  return str;
}

// Adds a source the program takes as a name; one it would read as a pattern goes
// to the run's refused names instead. strPath: the source's whole path.
void AddSource(const CString& strSource, const CString& strShown, const CString& strPath, ExternalRun& run) {
  if (strSource.FindOneOf("*?") >= 0) {
    run.refused.Add(strShown);
  } else {
    run.args.Add(strSource);
    run.sourcePaths.Add(strPath);
    ++run.nSources;
  }
}

CString BaseOf(const CString& strName) {
  return RemoveExtension(GetFileName(strName));
}

}  // namespace

const writer::WriterFormat& CExternalWriter::Format() const {
  static const writer::WriterFormat kFormat = [] {
    writer::WriterFormat format;
    format.bProgramMade = TRUE;
    // Both programs take a whole folder as a source of their own.
    format.bRunsWithoutNames = TRUE;
    format.nRefusedLog = IDS_WRITER_LOG_WILDCARD_NAME;
    return format;
  }();
  return kFormat;
}

BOOL CExternalWriter::Begin(const CString& strConfigured, int nKind, BOOL bAskPassword) {
  m_strProgram = CExternalArchiver::FindProgram(strConfigured, static_cast<CExternalArchiver::Kind>(nKind));
  if (!CExternalArchiver::CheckProgram(m_strProgram)) return FALSE;
  if (bAskPassword && !m_bPasswordAsked) {
    m_bPasswordAsked = TRUE;
    if (!CExternalArchiver::AskPassword(m_strPassword)) return FALSE;
  }
  return TRUE;
}

writer::EntryOutcome CExternalWriter::RunProgram(const CompressRequest&, CRunContext& context,
                                                 const writer::ProgramRun& run) {
  int nExit = -1;
  BOOL bStopped = FALSE;
  if (!RunShown(m_strProgram, run, nExit, bStopped)) {
    LPCTSTR lpszFolder = run.strFolder.IsEmpty() ? NULL : (LPCTSTR)run.strFolder;
    CString strOutput;
    nExit = run.strInput.IsEmpty()
                ? CExternalArchiver::Run(m_strProgram, run.args, lpszFolder)
                : CExternalArchiver::RunForOutput(m_strProgram, run.args, lpszFolder, run.strInput, strOutput);
  }
  // A stop of the run (a signal, the display gone) ended the program: its exit says nothing.
  if (bStopped || context.IsStopRequested()) return writer::kEntryStopped;
  return CExternalArchiver::JudgeExit(nExit, context.log, run.strArchive) ? writer::kEntryWritten : writer::kEntryTold;
}

BOOL CExternalWriter::ProgramRuns(writer::RunKind kind, const CompressRequest& request,
                                  std::deque<writer::ProgramRun>& runs) {
  if (kind == writer::kRunAll) {
    runs.emplace_back();
    return BuildAll(request, runs.back());
  }
  const CString* pNames = request.sources.names.GetData();
  const int nCount = request.sources.GetCount();
  CStringArray items, bases;
  if (kind == writer::kRunEachFile) {
    for (int i = 0; i < nCount; ++i) {
      items.Add(pNames[i]);
      // A single file takes the name chosen in the dialog.
      bases.Add(nCount == 1 ? RemoveExtension(request.strOutputName) : BaseOf(pNames[i]));
    }
  } else {
    // Each archive is named after its folder.
    ListSubfolders(pNames, nCount, items);
    bases.Copy(items);
  }
  for (int i = 0; i < items.GetSize(); ++i) {
    runs.emplace_back();
    BuildEach(request, items[i], bases[i], kind == writer::kRunEachFolder, runs.back());
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// 7z and ZIP[7z].

C7zCompress::C7zCompress() {}

C7zCompress::~C7zCompress() {}

void C7zCompress::BuildRun(const CompressRequest& request, const CString& strPassword, const CString& strBase,
                           const CStringArray& sources, const CString& strFolder, ExternalRun& run) {
  run.args.RemoveAll();
  AddWords(request.options.sevenZip.strCommand.IsEmpty() ? CString("a -mx") : request.options.sevenZip.strCommand,
           run.args);
  // In the program's window, each file as it goes in and the percentage done, drawn
  // in place; without one, nothing but the outcome.
  if (CExternalArchiver::ShowsRuns()) {
    run.args.Add("-bsp1");
    run.args.Add("-bb1");
  } else {
    run.args.Add("-bd");
  }
  // A bare -p has 7-Zip ask for the password, and again to confirm it, on its input.
  run.strInput.Empty();
  if (!strPassword.IsEmpty()) {
    run.args.Add("-p");
    run.strInput = strPassword + "\n" + strPassword;
  }
  run.strArchive = request.strOutputFolder + strBase + (request.options.sevenZip.nMode == 1 ? ".7z" : ".zip");
  run.strWritten = writer::BesideName(run.strArchive);
  // Nothing after "--" is a switch: neither the archive nor a source named "-x".
  run.args.Add("--");
  run.args.Add(CExternalArchiver::PathArgument(run.strWritten));
  run.refused.RemoveAll();
  run.sourcePaths.RemoveAll();
  run.nSources = 0;
  const CString strParent = strFolder.Right(1) == "\\" ? strFolder : strFolder + "\\";
  for (int i = 0; i < sources.GetSize(); ++i) {
    CString strPath = strParent + sources[i];
    strPath.Replace('/', '\\');
    AddSource(ProgramName(strFolder, sources[i]), sources[i], strPath, run);
  }
  run.strFolder = strFolder;
}

BOOL C7zCompress::BeginRun(const CompressRequest& request) {
  const SevenZipOptions& options = request.options.sevenZip;
  return Begin(options.strProgram, CExternalArchiver::k7z, options.bPassword);
}

BOOL C7zCompress::BuildAll(const CompressRequest& request, ExternalRun& run) {
  const CString* pNames = request.sources.names.GetData();
  const int nCount = request.sources.GetCount();
  const int nSource = request.nSource;
  const CString strBase = RemoveExtension(request.strOutputName);
  CStringArray sources;
  CString strFolder = CurrentFolder(request);
  if (nSource == kSourceFolder) {
    // The folder itself, from its parent: the archive holds it by its name.
    CString strParent, strName;
    SplitPath(strFolder, strParent, strName, 1);
    sources.Add(strName);
    strFolder = strParent;
  } else if (nSource == kSourceFiles || nSource == kSourcePanes) {
    ItemsOf(pNames, nCount, sources);
  } else {
    return FALSE;
  }
  BuildRun(request, m_strPassword, strBase, sources, strFolder, run);
  return TRUE;
}

void C7zCompress::BuildEach(const CompressRequest& request, const CString& strItem, const CString& strBase, BOOL,
                            ExternalRun& run) {
  CStringArray sources;
  sources.Add(strItem);
  BuildRun(request, m_strPassword, strBase, sources, CurrentFolder(request), run);
}

// ---------------------------------------------------------------------------
// RAR.

CRarCompress::CRarCompress() {}

CRarCompress::~CRarCompress() {}

void CRarCompress::BuildRun(const CompressRequest& request, const CString& strPassword, BOOL bKeepFolders,
                            const CString& strArchiveFolder, const CString& strBase, const CStringArray& sources,
                            ExternalRun& run) {
  const RarOptions& rar = request.options.rar;
  CStringArray& args = run.args;
  args.RemoveAll();
  args.Add("a");
  args.Add(bKeepFolders ? "-ep1" : "-ep");
  CString str;
  const int nLevel = rar.nLevel >= 1 && rar.nLevel <= 6 ? rar.nLevel : 6;
  str.Format("-m%d", nLevel - 1);
  args.Add(str);
  if (rar.bSolid) args.Add("-s");
  // The dictionary with its unit: a bare number means megabytes to today's rar.
  if (rar.nDicMode >= 1 && rar.nDicMode <= 7) {
    str.Format("-md%dk", 64 << (rar.nDicMode - 1));
    args.Add(str);
  }
  if (rar.bRecovery) {
    str = "-rr";
    if (rar.nRecMode == 2) {
      CString strPer;
      strPer.Format("%d%%", rar.nRecPer);
      str += strPer;
    }
    args.Add(str);
  }
  if (rar.bLock) args.Add("-k");
  if (rar.bMulti) {
    static const char kUnits[] = {'b', 'k', 'm'};
    const int nUnit = rar.nMultiUnit >= 1 && rar.nMultiUnit <= 3 ? rar.nMultiUnit : 3;
    str.Format("-v%d%c", rar.nMultiSize, kUnits[nUnit - 1]);
    args.Add(str);
  }
  // A bare -p or -hp has rar ask for the password on its input, and again to confirm
  // it, so the password never shows in the process list.
  run.strInput.Empty();
  if (!strPassword.IsEmpty()) {
    args.Add(rar.bFileNameCrypt ? "-hp" : "-p");
    run.strInput = strPassword + "\n" + strPassword;
  }
  if (!strArchiveFolder.IsEmpty()) args.Add("-ap" + strArchiveFolder);
  run.strArchive = request.strOutputFolder + strBase + ".rar";
  run.strWritten = writer::BesideName(run.strArchive);
  args.Add("--");
  args.Add(CExternalArchiver::PathArgument(run.strWritten));
  run.refused.RemoveAll();
  run.sourcePaths.RemoveAll();
  run.nSources = 0;
  for (int i = 0; i < sources.GetSize(); ++i)
    AddSource(CExternalArchiver::PathArgument(sources[i]), sources[i], sources[i], run);
  // Every source is a whole path: the program runs where the sources lie, so
  // that -ep1 keeps their folders below the current one.
  run.strFolder = CurrentFolder(request);
}

BOOL CRarCompress::BeginRun(const CompressRequest& request) {
  return Begin(request.options.rar.strProgram, CExternalArchiver::kRar, request.options.rar.bPassword);
}

BOOL CRarCompress::BuildAll(const CompressRequest& request, ExternalRun& run) {
  const CString* pNames = request.sources.names.GetData();
  const int nCount = request.sources.GetCount();
  const int nSource = request.nSource;
  const CString strBase = RemoveExtension(request.strOutputName);
  CStringArray sources;
  CString strArchiveFolder;
  if (nSource == kSourceFolder) {
    sources.Add(CurrentFolder(request));
  } else if (nSource == kSourceFiles || nSource == kSourcePanes) {
    CStringArray items;
    ItemsOf(pNames, nCount, items);
    for (int i = 0; i < items.GetSize(); ++i) sources.Add(SourcePath(request, items[i]));
    if (request.bAutoFolder) strArchiveFolder = strBase;
  } else {
    return FALSE;
  }
  BuildRun(request, m_strPassword, nSource != kSourceFiles, strArchiveFolder, strBase, sources, run);
  return TRUE;
}

void CRarCompress::BuildEach(const CompressRequest& request, const CString& strItem, const CString& strBase,
                             BOOL bFolder, ExternalRun& run) {
  CStringArray sources;
  sources.Add(SourcePath(request, strItem));
  // A folder keeps its own level; a file lands in a folder named after its archive
  // when the dialog asks for one.
  const CString strArchiveFolder = !bFolder && request.bAutoFolder ? strBase : CString();
  BuildRun(request, m_strPassword, bFolder, strArchiveFolder, strBase, sources, run);
}
