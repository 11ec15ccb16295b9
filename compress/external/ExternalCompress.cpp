#include "ExternalCompress.h"

#include <afxwin.h>

#include "AppSettings.h"
#include "CompressFrame.h"
#include "ExternalArchiver.h"
#include "FileUtil.h"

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
CString CurrentFolder(const CAppSettings* pSettings) {
  CString str = pSettings->m_strSettingSelectedFolder;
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

const char kLogPattern[] = "[ﾜｲﾙﾄﾞｶｰﾄﾞを含む名前]->";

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
// to the run's refused names instead.
void AddSource(const CString& strSource, const CString& strShown, ExternalRun& run) {
  if (strSource.FindOneOf("*?") >= 0) {
    run.refused.Add(strShown);
  } else {
    run.args.Add(strSource);
    ++run.nSources;
  }
}

CString BaseOf(const CString& strName) {
  CFileUtil util;
  return util.RemoveExtension(util.GetFileName(strName));
}

}  // namespace

const writer::WriterFormat& CExternalWriter::Format() const {
  static const writer::WriterFormat kFormat = [] {
    writer::WriterFormat format;
    format.bProgramMade = TRUE;
    // Both programs take a whole folder as a source of their own.
    format.bRunsWithoutNames = TRUE;
    format.lpszRefusedLog = kLogPattern;
    return format;
  }();
  return kFormat;
}

BOOL CExternalWriter::Begin(CAppSettings* pSettings, int nKind, BOOL bAskPassword) {
  m_strProgram = CExternalArchiver::FindProgram(pSettings, static_cast<CExternalArchiver::Kind>(nKind));
  if (!CExternalArchiver::CheckProgram(m_strProgram)) return FALSE;
  if (bAskPassword && !m_bPasswordAsked) {
    m_bPasswordAsked = TRUE;
    if (!CExternalArchiver::AskPassword(m_strPassword)) return FALSE;
  }
  return TRUE;
}

writer::EntryOutcome CExternalWriter::RunProgram(CAppSettings* pSettings, const writer::ProgramRun& run) {
  const int nExit =
      CExternalArchiver::Run(m_strProgram, run.args, run.strFolder.IsEmpty() ? NULL : (LPCTSTR)run.strFolder);
  CErrorLog noLog;
  return CExternalArchiver::JudgeExit(nExit, m_pLog ? *m_pLog : noLog, run.strArchive) ? writer::kEntryWritten
                                                                                       : writer::kEntryTold;
}

BOOL CExternalWriter::ProgramRuns(writer::RunKind kind, CAppSettings* pSettings, const CString* pNames, int nCount,
                                  int nSource, std::deque<writer::ProgramRun>& runs) {
  if (kind == writer::kRunAll) {
    runs.emplace_back();
    return BuildAll(pSettings, pNames, nCount, nSource, runs.back());
  }
  CFileUtil util;
  CStringArray items, bases;
  if (kind == writer::kRunEachFile) {
    for (int i = 0; i < nCount; ++i) {
      items.Add(pNames[i]);
      // A single file takes the name chosen in the dialog.
      bases.Add(nCount == 1 ? util.RemoveExtension(pSettings->m_strOutputName) : BaseOf(pNames[i]));
    }
  } else {
    // Each archive is named after its folder.
    ListSubfolders(pNames, nCount, items);
    bases.Copy(items);
  }
  for (int i = 0; i < items.GetSize(); ++i) {
    runs.emplace_back();
    BuildEach(pSettings, items[i], bases[i], kind == writer::kRunEachFolder, runs.back());
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// 7z and ZIP[7z].

C7zCompress::C7zCompress() {}

C7zCompress::~C7zCompress() {}

void C7zCompress::BuildRun(const CAppSettings* pSettings, const CString& strPassword, const CString& strBase,
                           const CStringArray& sources, const CString& strFolder, ExternalRun& run) {
  run.args.RemoveAll();
  AddWords(pSettings->m_str7zCommand.IsEmpty() ? CString("a -mx") : pSettings->m_str7zCommand, run.args);
  run.args.Add("-bd");
  if (!strPassword.IsEmpty()) run.args.Add("-p" + strPassword);
  run.strArchive = pSettings->m_strOutputFolder + strBase + (pSettings->m_n7zMode == 1 ? ".7z" : ".zip");
  // Nothing after "--" is a switch: neither the archive nor a source named "-x".
  run.args.Add("--");
  run.args.Add(CExternalArchiver::PathArgument(run.strArchive));
  run.refused.RemoveAll();
  run.nSources = 0;
  for (int i = 0; i < sources.GetSize(); ++i) AddSource(ProgramName(strFolder, sources[i]), sources[i], run);
  run.strFolder = strFolder;
}

BOOL C7zCompress::BeginRun(CAppSettings* pSettings) {
  return Begin(pSettings, CExternalArchiver::k7z, pSettings->m_b7zPassword);
}

BOOL C7zCompress::BuildAll(CAppSettings* pSettings, const CString* pNames, int nCount, int nSource,
                           ExternalRun& run) {
  CFileUtil util;
  const CString strBase = util.RemoveExtension(pSettings->m_strOutputName);
  CStringArray sources;
  CString strFolder = CurrentFolder(pSettings);
  if (nSource == kSourceFolder) {
    // The folder itself, from its parent: the archive holds it by its name.
    CString strParent, strName;
    util.SplitPath(strFolder, strParent, strName, 1);
    sources.Add(strName);
    strFolder = strParent;
  } else if (nSource == kSourceFiles || nSource == kSourcePanes) {
    ItemsOf(pNames, nCount, sources);
  } else {
    return FALSE;
  }
  BuildRun(pSettings, m_strPassword, strBase, sources, strFolder, run);
  return TRUE;
}

void C7zCompress::BuildEach(CAppSettings* pSettings, const CString& strItem, const CString& strBase, BOOL,
                            ExternalRun& run) {
  CStringArray sources;
  sources.Add(strItem);
  BuildRun(pSettings, m_strPassword, strBase, sources, CurrentFolder(pSettings), run);
}

// ---------------------------------------------------------------------------
// RAR.

CRarCompress::CRarCompress() {}

CRarCompress::~CRarCompress() {}

void CRarCompress::BuildRun(const CAppSettings* pSettings, const CString& strPassword, BOOL bKeepFolders,
                            const CString& strArchiveFolder, const CString& strBase, const CStringArray& sources,
                            ExternalRun& run) {
  CStringArray& args = run.args;
  args.RemoveAll();
  args.Add("a");
  args.Add(bKeepFolders ? "-ep1" : "-ep");
  CString str;
  const int nLevel = pSettings->m_nRarLevel >= 1 && pSettings->m_nRarLevel <= 6 ? pSettings->m_nRarLevel : 6;
  str.Format("-m%d", nLevel - 1);
  args.Add(str);
  if (pSettings->m_bRarSolid) args.Add("-s");
  // The dictionary with its unit: a bare number means megabytes to today's rar.
  if (pSettings->m_nRarDicMode >= 1 && pSettings->m_nRarDicMode <= 7) {
    str.Format("-md%dk", 64 << (pSettings->m_nRarDicMode - 1));
    args.Add(str);
  }
  if (pSettings->m_bRarRecovery) {
    str = "-rr";
    if (pSettings->m_nRarRecMode == 2) {
      CString strPer;
      strPer.Format("%d%%", pSettings->m_nRarRecPer);
      str += strPer;
    }
    args.Add(str);
  }
  if (pSettings->m_bRarLock) args.Add("-k");
  if (pSettings->m_bRarMulti) {
    static const char kUnits[] = {'b', 'k', 'm'};
    const int nUnit = pSettings->m_nRarMultiUnit >= 1 && pSettings->m_nRarMultiUnit <= 3 ? pSettings->m_nRarMultiUnit : 3;
    str.Format("-v%d%c", pSettings->m_nRarMultiSize, kUnits[nUnit - 1]);
    args.Add(str);
  }
  if (!strPassword.IsEmpty()) args.Add((pSettings->m_bRarFileNameCrypt ? "-hp" : "-p") + strPassword);
  if (!strArchiveFolder.IsEmpty()) args.Add("-ap" + strArchiveFolder);
  run.strArchive = pSettings->m_strOutputFolder + strBase + ".rar";
  args.Add("--");
  args.Add(CExternalArchiver::PathArgument(run.strArchive));
  run.refused.RemoveAll();
  run.nSources = 0;
  for (int i = 0; i < sources.GetSize(); ++i) AddSource(CExternalArchiver::PathArgument(sources[i]), sources[i], run);
  // Every source is a whole path: the program runs where the sources lie, so
  // that -ep1 keeps their folders below the current one.
  run.strFolder = CurrentFolder(pSettings);
}

BOOL CRarCompress::BeginRun(CAppSettings* pSettings) {
  return Begin(pSettings, CExternalArchiver::kRar, pSettings->m_bRarPassword);
}

BOOL CRarCompress::BuildAll(CAppSettings* pSettings, const CString* pNames, int nCount, int nSource,
                            ExternalRun& run) {
  CFileUtil util;
  const CString strBase = util.RemoveExtension(pSettings->m_strOutputName);
  CStringArray sources;
  CString strArchiveFolder;
  if (nSource == kSourceFolder) {
    sources.Add(CurrentFolder(pSettings));
  } else if (nSource == kSourceFiles || nSource == kSourcePanes) {
    CStringArray items;
    ItemsOf(pNames, nCount, items);
    for (int i = 0; i < items.GetSize(); ++i) sources.Add(SourcePath(pSettings, items[i]));
    const BOOL bAutoFolder =
        nSource == kSourceFiles ? pSettings->m_bCompressAutoFolder : pSettings->m_bItemCompressAutoFolder;
    if (bAutoFolder) strArchiveFolder = strBase;
  } else {
    return FALSE;
  }
  BuildRun(pSettings, m_strPassword, nSource != kSourceFiles, strArchiveFolder, strBase, sources, run);
  return TRUE;
}

void CRarCompress::BuildEach(CAppSettings* pSettings, const CString& strItem, const CString& strBase,
                             BOOL bFolder, ExternalRun& run) {
  CStringArray sources;
  sources.Add(SourcePath(pSettings, strItem));
  // A folder keeps its own level; a file lands in a folder named after its archive
  // when the dialog asks for one.
  const CString strArchiveFolder = !bFolder && pSettings->m_bCompressAutoFolder ? strBase : CString();
  BuildRun(pSettings, m_strPassword, bFolder, strArchiveFolder, strBase, sources, run);
}
