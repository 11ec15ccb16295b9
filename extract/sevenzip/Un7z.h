// The 7z reader: lists and extracts 7z archives by running the 7z program, whose
// listing it reads and whose exit code it judges. The program writes the files
// itself, so the reader is a job of the frame's destination rules alone, not an
// entry-by-entry run.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "../ReaderFrame.h"
#include "SevenZipListing.h"

class CAppSettings;
class CMainFilerDlg;

class CUn7z : public CReaderJob {
public:
  CUn7z();
  virtual ~CUn7z();

  void ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex);
  int ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                      short nOpenMode);

  // The program's listing of an archive; FALSE when there is no program or the
  // program could not be started.
  BOOL ListArchive(CAppSettings* pSettings, LPCTSTR lpszPath, SevenZipListing& listing);
  void ListEntries(CMainFilerDlg* pDialog);

  // The arguments of the runs (after the program), for the program's own forms of
  // the paths; pExcluded: listed entries the program is to leave out. FALSE when a
  // chosen name cannot be passed as it is.
  static void ListArguments(LPCTSTR lpszArchive, CStringArray& args);
  static BOOL ExtractArguments(LPCTSTR lpszArchive, LPCTSTR lpszBase, BOOL bOverwrite, const CString* pEntryNames,
                               int nEntryCount, CStringArray& args, const CStringArray* pExcluded = NULL);

private:
  // The listing; with bWhole the pre-scan of the whole archive from it.
  BOOL Prescan(const CString& strPath, BOOL bWhole, PrescanResult& result, SevenZipListing& listing);
  // The program writes where it is told, through any link on its way: the listed
  // entries that the run extracts (all, or the chosen names and what lies below
  // them) and whose path below strBase leaves the destination or passes through a
  // link standing in strOutputFolder are logged and go to refused. FALSE when the
  // listing had entries and every one of them was refused.
  BOOL RefuseUnsafeEntries(const SevenZipListing& listing, const CString& strOutputFolder, const CString& strBase,
                           const CString* pChosen, int nChosen, CStringArray& refused);
  // Runs the program; FALSE, after its message, when it failed.
  BOOL RunExtraction(const CStringArray& args);

  CAppSettings* m_pSettings = NULL;
  CString m_strArchiveName;
  CString m_strProgram;
};
