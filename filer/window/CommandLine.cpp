// Items dropped on the program file arrive as command-line arguments. In the
// first phase every dropped archive is extracted and every dropped folder
// compressed into an archive of its own, and the program ends without showing
// its window, with status 0 when all went well, 1 when anything failed and 255
// when an output folder could not be used. In the second phase the filer opens
// a dropped folder, or a dropped file's folder with the file selected.
#include <shellapi.h>

#include <vector>

#include "BrineFarrowApp.h"
#include "ErrorLogDlg.h"
#include "FileType.h"
#include "Files.h"
#include "JobCodes.h"
#include "JobDispatch.h"
#include "OverwriteQuestion.h"
#include "PathNames.h"
#include "window/MainFilerDlg.h"
#include "OwnedArray.h"
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kOutputIsSource = IDS_FILER_OUTPUT_IS_SOURCE;
const UINT kCannotOpenFolder = IDS_FILER_CANNOT_OPEN_FOLDER;
// Error-log line of an argument that names nothing.
const UINT kMissingLine = IDS_FILER_LOG_MISSING;
// Error-log line of a file named as an archive whose content no reader takes.
const UINT kUnknownArchiveLine = IDS_FILER_LOG_NOT_AN_ARCHIVE;
// Error-log line of an archive of a format the program does not extract.
const UINT kUnreadFormatLine = IDS_FILER_LOG_UNREAD_FORMAT;
// The extension kinds of the archive formats (ExtensionKindOf).
const int kFirstArchiveKind = kArchiveZip;
const int kLastArchiveKind = kArchive7z;

// The archive a dropped folder becomes, by [DragAndDrop] CompressType.
struct FolderArchive {
  LPCTSTR lpszExtension;
  CompressFormat format;
};
const FolderArchive kFolderArchives[kFolderFormatCount] = {
    {".zip", kFormatZip}, {".lzh", kFormatLzh}, {".cab", kFormatCab}, {".tar.gz", kFormatTgz},
    {".tar.bz2", kFormatTbz}, {".tar", kFormatTar}, {".rar", kFormatRar}, {".gca", kFormatGca},
    {".7z", kFormat7z},
};

// Folder arguments may end with separators; a drive root keeps its own.
CString WithoutTrailingBackslash(CString strPath) {
  while (strPath.GetLength() > 3 && strPath[strPath.GetLength() - 1] == '\\') strPath.Delete(strPath.GetLength() - 1);
  return strPath;
}

// Why ShellExecute could not show a folder, for the user who has to mend it.
LPCTSTR ReasonFolderNotShown(INT_PTR nResult) {
  switch (nResult) {
    case SE_ERR_NOASSOC: return UiTextPtr(IDS_FILER_FOLDER_OPENER_MISSING);
    case SE_ERR_FNF:
    case SE_ERR_PNF: return UiTextPtr(IDS_FILER_FOLDER_MISSING);
    case SE_ERR_ACCESSDENIED: return UiTextPtr(IDS_FILER_ACCESS_DENIED);
    default: return UiTextPtr(IDS_FILER_FOLDER_OPENER_FAILED);
  }
}

void OpenResultFolder(HWND hWnd, const CString& strFolder) {
  const INT_PTR nResult = (INT_PTR)::ShellExecute(hWnd, "open", "EXPLORER.EXE", strFolder, NULL, SW_SHOW);
  if (nResult > 32) return;
  CString strMessage;
  strMessage.Format("%s\r\n%s\r\n\r\n%s", UiTextPtr(kCannotOpenFolder), (LPCTSTR)strFolder, ReasonFolderNotShown(nResult));
  AfxMessageBox(strMessage, MB_OK);
}

}  // namespace

void CMainFilerDlg::ProcessCommandLine(short nPhase) {
  if (__argc < 2) return;
  m_job.m_context.log.Clear();
  if (nPhase == 1 && m_pSettings->m_nDragAndDropMode == 1)
    ::ExitProcess(static_cast<UINT>(ExtractAndCompressDropped(__argc, __argv)));
  if (nPhase == 2 && m_pSettings->m_nDragAndDropMode == 2) OpenDropped(__argc, __argv);
}

BOOL CMainFilerDlg::OpenDropped(int nArgs, char** ppArgs) {
  // The lists exist once the window does; before, only the folder is taken.
  const BOOL bLists = m_hWnd != NULL;
  auto rebuild = [&]() {
    if (!bLists) return;
    m_panes.SelectCurrentDrive();
    m_panes.FillFolderList();
    m_panes.ListFiles();
    UpdateCountAndTitle();
  };
  BOOL bFileSelected = FALSE;
  for (int i = 1; i < nArgs; i++) {
    const CString strArg = ppArgs[i];
    if (IsFolder(strArg) && IsFolderAccessible(AppendBackslash(strArg))) {
      m_strCurFolder = AppendBackslash(strArg);
      m_strSelName.Empty();
      bFileSelected = FALSE;
      continue;
    }
    if (!IsFile(strArg)) continue;
    CString strFolder, strName;
    SplitPath(strArg, strFolder, strName, 0);
    strFolder = AppendBackslash(strFolder);
    if (!IsFolderAccessible(strFolder)) continue;
    bFileSelected = TRUE;
    m_strSelName = strName;
    if (strFolder != m_strCurFolder) {
      m_strCurFolder = strFolder;
      rebuild();
    }
    if (bLists && m_panes.m_fileList.m_hWnd != NULL) {
      CString strItem;
      for (int nItem = 0; nItem < m_panes.m_fileList.GetCount(); nItem++) {
        m_panes.m_fileList.GetItemText(nItem, strItem);
        if (strItem == strName) {
          m_panes.m_fileList.SetSel(nItem, TRUE);
          break;
        }
      }
    }
  }
  if (bFileSelected && bLists) IdentifySelectedFile();
  if (!bFileSelected) {
    rebuild();
    if (bLists) m_panes.ShowFolderDate("");
  }
  return bFileSelected;
}

BOOL CMainFilerDlg::PrepareOutputFolder(const CString& strFolder) {
  return CheckOutputDevice(strFolder) && CreateOutputFolder(strFolder);
}

int CMainFilerDlg::ExtractAndCompressDropped(int nArgs, char** ppArgs) {
  CAppSettings* const pSettings = m_pSettings;
  const int nHeadBytes = pSettings->m_nFileTypeSize * 1024;
  // Settings hold the folders as typed; every path below is built on a trailing '\'.
  const CString strExtractTo = AppendBackslash(pSettings->m_strDragAndDropMakeFolder);
  const CString strCompressTo = AppendBackslash(pSettings->m_strDragAndDropMakeFolderCompress);

  // Archives. Each is named relative to the first one's folder when it lies there;
  // one from anywhere else keeps its whole path, so that it is found where it lies.
  FreeSelection();
  CErrorLog& log = m_job.m_context.log;
  // A job that fails tells so in a notice, if not in the error log.
  const int nNoticesBefore = theApp.m_nNotices.load();
  std::vector<CString> archivePaths;
  std::vector<CString> outputFolders;
  CString strFirstFolder;
  for (int i = 1; i < nArgs; ++i) {
    const CString strArg(ppArgs[i]);
    const DWORD dwAttributes = ::GetFileAttributes(strArg);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES) {
      log.Add(UiText(kMissingLine) + strArg + "\r\n");
      continue;
    }
    if (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CFileType fileType;
    if (fileType.IdentifyArchive(strArg, nHeadBytes) == FT_UNKNOWN) {
      const int nKind = CFileType::ExtensionKindOf(GetExtension(strArg));
      if (nKind >= kFirstArchiveKind && nKind <= kLastArchiveKind) {
        log.Add(UiText(kUnknownArchiveLine) + strArg + "\r\n");
      }
      continue;
    }
    CString strFolder, strName;
    SplitPath(strArg, strFolder, strName, 1);
    if (archivePaths.empty()) {
      strFirstFolder = strFolder;
      m_strCurFolder = strFolder;
    }
    // Beside the archive means beside each archive, wherever it lies.
    const CString strOutput = pSettings->m_bDragAndDropSamePath ? strFolder : strExtractTo;
    if (outputFolders.empty() || outputFolders.back() != strOutput) {
      if (!PrepareOutputFolder(strOutput)) return -1;
    }
    archivePaths.push_back(strArg);
    outputFolders.push_back(strOutput);
    AppendElement(m_selection.archives, m_selection.archiveCount, strFolder == strFirstFolder ? strName : strArg);
  }

  // The drop's own choices go into the request; the user's settings stay as they are.
  ExtractRequest request = ExtractRequestFor(ExtractAllJob(kArchiveZip));
  request.options.bAutoFolder = pSettings->m_bDragAndDropAutoFolder;
  request.sources.strFolder = strFirstFolder;
  request.sources.SetNames(m_selection.archives, m_selection.archiveCount);
  m_job.m_context.OverwriteAll = 0;
  m_job.m_context.SkipAll = 0;
  m_job.m_context.CancelAll = 0;
  std::vector<CString> results;
  for (int i = 0; i < m_selection.archiveCount; ++i) {
    // "Cancel all" in a question of one archive stops the rest, as the extract
    // command does.
    if (m_job.m_context.CancelAll) break;
    CFileType fileType;
    const ArchiveKind kind = ArchiveKindOfFileType(fileType.IdentifyArchive(archivePaths[i], nHeadBytes));
    if (!kind) continue;
    const JobCode nCode = ExtractAllJob(kind);
    if (!JobDispatch::HasReader(nCode)) {
      log.Add(UiText(kUnreadFormatLine) + archivePaths[i] + "\r\n");
      continue;
    }
    request.strOutputFolder = outputFolders[i];
    request.sources.nIndex = i;
    m_job.StartExtract(nCode, request);
    WaitForJob();
    if (pSettings->m_bDragAndDropAfterOpen && !m_job.GetResultName().IsEmpty()) results.push_back(m_job.GetResultName());
  }
  FreeSelection();

  // Folders, each into an archive named after it.
  BOOL bCreated = FALSE;
  CString strLastOutput;  // the output folder of the last archive made
  for (int i = 1; i < nArgs; ++i) {
    const DWORD dwAttributes = ::GetFileAttributes(ppArgs[i]);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const CString strFolderPath = WithoutTrailingBackslash(ppArgs[i]);
    CString strParent, strOwnName;
    SplitPath(strFolderPath, strParent, strOwnName, 2);
    // A whole drive has no name to give its archive.
    if (strOwnName.IsEmpty()) continue;
    const FolderFormat nType = pSettings->m_nDragAndDropCompressType;
    if (nType < 1 || nType > kFolderFormatCount) continue;
    FolderArchive archive = kFolderArchives[nType - 1];
    if (nType == kFolder7z && pSettings->m_n7zMode != 1) archive.lpszExtension = ".zip";

    // The drop's choices go into the request alone: the user's settings stay as they are.
    CompressRequest request = CompressRequestOf(*pSettings, m_strCurFolder, kCompressFromFolder, WriterJob(archive.format));
    request.strOutputName = strOwnName + archive.lpszExtension;
    m_strCurFolder = strFolderPath + "\\";
    request.sources.strFolder = m_strCurFolder;

    // Collected as found: the folder may change while it is walked.
    m_panes.CollectCurrentFolder(request.sources.names);

    request.strOutputFolder = pSettings->m_bDragAndDropSamePathCompress ? strParent : strCompressTo;
    if (!PrepareOutputFolder(request.strOutputFolder)) return -1;
    request.bStoreListed = pSettings->m_bDragAndDropNonCompress;
    request.nEachMode = 0;
    if (!IsDistinctOutput(request.strOutputFolder + request.strOutputName, m_strCurFolder)) {
      AfxMessageBox(kOutputIsSource, MB_OK);
      continue;
    }
    bCreated = TRUE;
    strLastOutput = request.strOutputFolder;
    m_job.m_context.OverwriteAll = 0;
    m_job.m_context.SkipAll = 0;
    m_job.StartCompress(WriterJob(archive.format), std::move(request));
    WaitForJob();
    m_job.m_context.OverwriteAll = 0;
    m_job.m_context.SkipAll = 0;
  }

  const BOOL bFailed = !log.IsEmpty() || theApp.m_nNotices.load() != nNoticesBefore;
  // A run that wrote nothing takes away the folder it made; its log says why, and
  // there is no folder left to show.
  for (const CString& strResult : results)
    if (IsFolder(strResult)) OpenResultFolder(GetSafeHwnd(), strResult);
  if (bCreated && pSettings->m_bDragAndDropAfterOpenCompress)
    ::ShellExecute(GetSafeHwnd(), "open", "EXPLORER.EXE", strLastOutput, NULL, SW_SHOW);
  if (!log.IsEmpty()) {
    CErrorLogDlg dlg(GetSafeHwnd() ? this : NULL);
    dlg.m_strText = log.GetText();
    dlg.DoModal();
  }
  return bFailed ? 1 : 0;
}
