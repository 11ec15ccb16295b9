#include "Un7z.h"

#include <afxwin.h>

#include "../ArchiveLister.h"
#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "ExternalArchiver.h"

namespace {

const char kListFailed[] = "フォルダ情報の参照に失敗しました。\r\n処理を中断します。";

const short kOpenIntoFolder = 2;

// The program's own form of an entry name: '/' between levels.
CString ProgramEntryName(const CString& strEntry) {
  CString str = strEntry;
  str.Replace('\\', '/');
  return str;
}

// Whether the program extracting the chosen name takes the entry: the name itself,
// or anything inside it when it names a folder.
BOOL TakesEntry(const CString& strChosen, const CString& strEntry) {
  return strEntry == strChosen || strEntry.Left(strChosen.GetLength() + 1) == strChosen + "\\";
}

}  // namespace

CUn7z::CUn7z() {}

CUn7z::~CUn7z() {}

void CUn7z::ListArguments(LPCTSTR lpszArchive, CStringArray& args) {
  args.RemoveAll();
  args.Add("l");
  // Names come as UTF-8 whatever the locale the program finds.
  args.Add("-sccUTF-8");
  // Nothing after "--" is a switch, whatever its first character.
  args.Add("--");
  args.Add(CExternalArchiver::PathArgument(lpszArchive));
}

BOOL CUn7z::ExtractArguments(LPCTSTR lpszArchive, LPCTSTR lpszBase, BOOL bOverwrite, const CString* pEntryNames,
                             int nEntryCount, CStringArray& args, const CStringArray* pExcluded) {
  args.RemoveAll();
  args.Add("x");
  args.Add("-bd");
  args.Add("-sccUTF-8");
  // Nobody can answer the program's questions: the work folder's copies are
  // replaced, and elsewhere a file of the same name is kept and the new one renamed.
  args.Add(bOverwrite ? "-aoa" : "-aou");
  CString strBase = lpszBase;
  if (strBase.Right(1) == "\\") strBase = strBase.Left(strBase.GetLength() - 1);
  args.Add("-o" + CExternalArchiver::PathArgument(strBase));
  if (pExcluded && pExcluded->GetSize() > 0) {
    // Each name stands for itself, whatever '*' or '?' it holds.
    args.Add("-spd");
    for (int i = 0; i < pExcluded->GetSize(); ++i) args.Add("-x!" + ProgramEntryName(pExcluded->GetAt(i)));
  }
  args.Add("--");
  args.Add(CExternalArchiver::PathArgument(lpszArchive));
  BOOL bAllPassed = TRUE;
  for (int i = 0; i < nEntryCount; ++i) {
    // The program reads '*' and '?' as patterns that could take other entries along.
    if (pEntryNames[i].FindOneOf("*?") >= 0) {
      bAllPassed = FALSE;
      continue;
    }
    args.Add(ProgramEntryName(pEntryNames[i]));
  }
  return bAllPassed;
}

BOOL CUn7z::ListArchive(CAppSettings* pSettings, LPCTSTR lpszPath, SevenZipListing& listing) {
  m_strProgram = CExternalArchiver::FindProgram(pSettings, CExternalArchiver::k7z);
  if (!CExternalArchiver::CheckProgram(m_strProgram)) return FALSE;
  CStringArray args;
  ListArguments(lpszPath, args);
  CString strOutput;
  const int nExit = CExternalArchiver::RunForOutput(m_strProgram, args, NULL, strOutput);
  if (nExit < 0) return CExternalArchiver::JudgeExit(nExit, pSettings, lpszPath);
  listing = SevenZipListing::Parse(strOutput);
  return TRUE;
}

BOOL CUn7z::Prescan(const CString& strPath, BOOL bWhole, PrescanResult& result, SevenZipListing& listing) {
  if (!ListArchive(m_pSettings, strPath, listing)) return FALSE;
  if (!listing.bValid) {
    // An archive the program says it cannot read is still handed to it, which says why.
    if (listing.bNotArchive) return TRUE;
    AfxMessageBox(kListFailed, MB_OK);
    return FALSE;
  }
  if (!bWhole) return TRUE;
  CPrescanWalk walk;
  for (const SevenZipListing::Entry& entry : listing.entries) {
    const CString strName = entry.bFolder ? entry.strName + "\\" : entry.strName;
    walk.AddEntry(strName, strName.Find('\\'));
  }
  result = walk.Finish(m_pSettings);
  return TRUE;
}

BOOL CUn7z::RefuseUnsafeEntries(const SevenZipListing& listing, const CString& strOutputFolder,
                                const CString& strBase, const CString* pChosen, int nChosen, CStringArray& refused) {
  size_t nLooked = 0;
  for (const SevenZipListing::Entry& entry : listing.entries) {
    BOOL bExtracted = pChosen == NULL;
    for (int i = 0; i < nChosen && !bExtracted; ++i)
      bExtracted = TakesEntry(pChosen[i], entry.strName);
    if (!bExtracted) continue;
    ++nLooked;
    if (IsSafeEntryPath(entry.strName) && !PathCrossesLink(strOutputFolder, strBase + EntryPathOnDisk(entry.strName)))
      continue;
    refused.Add(entry.strName);
    AppendErrorLog(&m_pSettings->m_bErrorLogged, &m_pSettings->m_strErrorLog, kLogUnsafePath + entry.strName + "\r\n");
  }
  return nLooked == 0 || static_cast<size_t>(refused.GetSize()) < nLooked;
}

BOOL CUn7z::RunExtraction(const CStringArray& args) {
  CString strOutput;
  const int nExit = CExternalArchiver::RunForOutput(m_strProgram, args, NULL, strOutput);
  CExternalArchiver::BringMainWindowToFront();
  return CExternalArchiver::JudgeExit(nExit, m_pSettings, m_strArchiveName);
}

void CUn7z::ExtractAll(CAppSettings* pSettings, CString strArchiveName, int, int) {
  m_pSettings = pSettings;
  m_strArchiveName = strArchiveName;
  const CString strPath = ArchivePathOf(pSettings, strArchiveName);
  PrescanResult prescan;
  SevenZipListing listing;
  if (!Prescan(strPath, TRUE, prescan, listing)) return;
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  CString strBase;
  if (!ChooseDestination(pSettings->m_strOutputFolder, pSettings->m_bUnCompressAutoFolder, prescan, strFolderName,
                         strBase, m_strResultFolder)) {
    AppendErrorLog(&pSettings->m_bErrorLogged, &pSettings->m_strErrorLog, kLogUnsafePath + strArchiveName + "\r\n");
    return;
  }
  CStringArray refused;
  if (!RefuseUnsafeEntries(listing, pSettings->m_strOutputFolder, strBase, NULL, 0, refused)) {
    m_strResultFolder = "";
    return;
  }
  CStringArray args;
  ExtractArguments(strPath, strBase, FALSE, NULL, 0, args, &refused);
  if (!RunExtraction(args)) m_strResultFolder = "";
}

int CUn7z::ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                           short nOpenMode) {
  m_pSettings = pSettings;
  m_strArchiveName = strArchiveName;
  const CString strWorkFolder = theApp.m_szWorkFolder;
  if (!PrepareWorkFolder(nOpenMode, strWorkFolder)) {
    m_strResultFolder = "";
    return 0;
  }
  const CString strPath = ArchivePathOf(pSettings, strArchiveName);
  // The listing tells whether the program can read the archive; the chosen names
  // themselves decide the destination.
  PrescanResult unused;
  SevenZipListing listing;
  if (!Prescan(strPath, FALSE, unused, listing)) {
    m_strResultFolder = "";
    return 0;
  }
  // The archive may have changed since it was listed: a chosen name it no longer
  // holds is not written, and the program would pass over it without a word.
  CStringArray missing;
  for (int i = 0; i < nEntryCount; ++i) {
    if (pEntryNames[i].FindOneOf("*?") >= 0) continue;  // refused as unsafe below
    BOOL bHeld = FALSE;
    for (size_t k = 0; k < listing.entries.size() && !bHeld; ++k)
      bHeld = TakesEntry(pEntryNames[i], listing.entries[k].strName);
    if (!bHeld) {
      missing.Add(pEntryNames[i]);
      LogChosenNotMet(pSettings, &pEntryNames[i], 1);
    }
  }
  const BOOL bFlat = nOpenMode == kOpenIntoFolder && pSettings->m_bUnitUnCompressNotFolder;
  const PrescanResult prescan = PrescanChosenEntries(pSettings, pEntryNames, nEntryCount, bFlat, "\\");
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  CString strOutputFolder, strBase;
  if (!ChooseChosenDestination(pSettings, nOpenMode, prescan, strFolderName, strWorkFolder, strOutputFolder, strBase,
                               m_strResultFolder)) {
    AppendErrorLog(&pSettings->m_bErrorLogged, &pSettings->m_strErrorLog, kLogUnsafePath + strArchiveName + "\r\n");
    return 0;
  }
  CStringArray refused;
  if (!RefuseUnsafeEntries(listing, strOutputFolder, strBase, pEntryNames, nEntryCount, refused)) {
    m_strResultFolder = "";
    return 0;
  }
  refused.Append(missing);
  CStringArray args;
  if (!ExtractArguments(strPath, strBase, nOpenMode != kOpenIntoFolder, pEntryNames, nEntryCount, args, &refused)) {
    for (int i = 0; i < nEntryCount; ++i)
      if (pEntryNames[i].FindOneOf("*?") >= 0)
        AppendErrorLog(&pSettings->m_bErrorLogged, &pSettings->m_strErrorLog,
                       kLogUnsafePath + pEntryNames[i] + "\r\n");
  }
  if (!RunExtraction(args)) {
    m_strResultFolder = "";
    return 0;
  }
  CStringArray written;
  for (int i = 0; i < nEntryCount; ++i) {
    BOOL bRefused = pEntryNames[i].FindOneOf("*?") >= 0;
    for (int k = 0; k < refused.GetSize() && !bRefused; ++k) bRefused = refused[k] == pEntryNames[i];
    if (!bRefused) written.Add(pEntryNames[i]);
  }
  OpenWrittenEntries(pSettings, nOpenMode, m_strResultFolder, strWorkFolder, written);
  return 0;
}

void CUn7z::ListEntries(CMainFilerDlg* pDialog) {
  CArchiveLister lister(pDialog);
  if (!lister.IsReady()) return;
  lister.Begin();
  m_pSettings = &theApp.m_settings;
  SevenZipListing listing;
  if (!ListArchive(m_pSettings, lister.ArchivePath(), listing)) return;  // the program's failure was told
  if (!listing.bValid) {
    AfxMessageBox(kListFailed, MB_OK);
    return;
  }
  for (const SevenZipListing::Entry& entry : listing.entries)
    lister.AddDated((entry.bFolder ? "d" : "f") + entry.strName, entry.nSize, entry.nPackedSize, entry.strDate);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.Listed();
}
