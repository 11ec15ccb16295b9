/*
 * Extracts a single compressed file as an archive of one entry for the reader-job frame.
 * ExtractAll and ExtractSelected set the settings and the run mode, then Run opens the input,
 * refuses it at the size limit and reads the header. It then picks the destination or the work
 * folder and lets ChooseOutput do the path checks and the same-name question. Decode writes the
 * decoded data through m_output, and EndRun closes the progress window, the output and the input;
 * a chosen-entry run opens its written file at the end.
 */
#include "SingleFileReader.h"

#include <afxwin.h>

#include "../ArchiveLister.h"
#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "DecodeStream.h"
#include "ProgressDlg.h"

namespace {

const size_t kBufferSize = 10240 * 16;
// Files of 2^31 bytes or more are refused before the header is read.
const ULONGLONG kSizeLimit = 1ull << 31;


const short kRunAll = 2;
const short kRunSelected = 1;
// An open mode of 2 extracts a chosen entry into a destination folder; any other mode writes it
// into the work folder.
const short kOpenIntoFolder = 2;

}  // namespace

// m_texts keeps a reference, so the Texts must outlive the reader; the run mode starts as a
// whole-archive run.
CSingleFileReader::CSingleFileReader(const Texts& texts)
    : m_texts(texts), m_nTime(0), m_pSettings(NULL),
      m_pProgress(NULL), m_nRemaining(0), m_nTotal(0), m_nLastPos(0), m_nRunMode(kRunAll), m_nOpenMode(0),
      m_pBuffer(new unsigned char[kBufferSize]) {}

CSingleFileReader::~CSingleFileReader() {
  EndRun();
  delete[] m_pBuffer;
}

// Leaves m_nRunMode as it stands: kRunAll from the constructor, unless ExtractSelected set it on
// this object before.
void CSingleFileReader::ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex) {
  m_pSettings = pSettings;
  Run(strArchiveName, nCount, nIndex);
}

int CSingleFileReader::ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount,
                                       CString strArchiveName, short nOpenMode) {
  m_pSettings = pSettings;
  m_nRunMode = kRunSelected;
  m_nOpenMode = nOpenMode;
  m_pChosen = pEntryNames;
  m_nChosen = nEntryCount;
  Run(strArchiveName, 1, 0);
  // The names point into the caller's array, so they are let go once Run returns.
  m_pChosen = NULL;
  m_nChosen = 0;
  return 0;
}

BOOL CSingleFileReader::HoldsChosenEntry() {
  // The file may have been replaced since it was listed: a chosen name that is not
  // its one entry's any more is not written.
  BOOL bHeld = m_nChosen == 0;
  for (int i = 0; i < m_nChosen; ++i) {
    if (m_pChosen[i] == m_strEntryName) bHeld = TRUE;
    else LogChosenNotMet(m_pSettings, &m_pChosen[i], 1);
  }
  return bHeld;
}

size_t CSingleFileReader::ReadInput(std::unique_ptr<CDecodeStream>& pStream, unsigned char* pBuffer,
                                    size_t nLength) {
  const size_t nRead = pStream->Read(pBuffer, nLength);
  // Counts only the growth of the input position, as the decoder may read ahead or serve a read
  // from what it holds; the first read after Decode's reset counts from 0.
  const ULONGLONG nPos = m_input.Tell();
  if (nPos > m_nLastPos) {
    CountDown(m_nRemaining, nPos - m_nLastPos);
    m_nLastPos = nPos;
  }
  return nRead;
}

void CSingleFileReader::Run(const CString& strArchiveName, int nCount, int nIndex) {
  CFileUtil& util = theApp.m_fileUtil;
  m_strArchiveName = strArchiveName;
  const BOOL bSelected = m_nRunMode == kRunSelected;
  // Whole-archive runs always write into a destination folder; chosen-entry runs do so only in the
  // open mode kOpenIntoFolder, and otherwise write into the work folder.
  const BOOL bIntoFolder = !bSelected || m_nOpenMode == kOpenIntoFolder;
  const CString strWorkFolder = theApp.m_szWorkFolder;
  if (!bIntoFolder && !util.CreateFolderPath(strWorkFolder)) {
    AfxMessageBox(kReaderFolderFailed, MB_OK);
    m_strResultFolder = "";
    return;
  }
  // Both a.txt.gz and a.tar.gz give the folder a.
  const CString strFolderName = FolderNameFromArchive(m_pSettings, util.RemoveExtension(strArchiveName));
  // The limit and the header are looked at before anything is created.
  if (!m_input.Open(ArchivePathOf(m_pSettings, strArchiveName))) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return;
  }
  m_nTotal = m_input.GetLength();
  // Equal counts as over: a file of exactly 2,147,483,648 bytes is refused.
  if (m_nTotal >= kSizeLimit) {
    m_input.Close();
    AfxMessageBox(m_texts.pszLimitMessage, MB_OK);
    return;
  }
  // The chosen names are checked after the header, as the entry's name comes from it.
  if (!ReadHeader(strArchiveName) || (bSelected && !HoldsChosenEntry())) {
    m_input.Close();
    m_strResultFolder = "";
    return;
  }

  CString strBase;
  CString strOutputFolder;
  if (bIntoFolder) {
    // The one file inside counts as the archive's single top-level file.
    CPrescanWalk prescan;
    prescan.AddEntry(m_strEntryName, -1);
    strOutputFolder = m_pSettings->m_strOutputFolder;
    // Whole and chosen runs read different automatic-folder settings; a refused destination is
    // logged as an unsafe path.
    if (!ChooseDestination(strOutputFolder,
                           bSelected ? m_pSettings->m_bUnitUnCompressAutoFolder : m_pSettings->m_bUnCompressAutoFolder,
                           prescan.Finish(m_pSettings), strFolderName, strBase, m_strResultFolder)) {
      AppendErrorLog(kLogUnsafePath + strArchiveName + "\r\n");
      EndRun();
      return;
    }
  } else {
    strOutputFolder = strBase = strWorkFolder;
    m_strResultFolder = "";
  }
  CString strPath, strName;
  // bAsk is bIntoFolder: writes into the work folder go ahead without the same-name question.
  if (!ChooseOutput(strBase, strOutputFolder, bIntoFolder, bSelected, strPath, strName)) {
    m_strResultFolder = "";
    EndRun();
    return;
  }

  const char* pszPrefix =
      !bSelected ? m_texts.pszAllCaption : bIntoFolder ? m_texts.pszSelectedCaption : m_texts.pszOpenCaption;
  CString strCaption;
  // With nIndex 0 and nCount 3 the caption reads the prefix, then (1/3), then the archive name and
  // the suffix for the run mode.
  strCaption.Format("%s(%d/%d) %s %s", pszPrefix, nIndex + 1, nCount, (LPCTSTR)strArchiveName,
                    bSelected ? "を単解凍中..." : "を解凍中...");
  // Progress counts m_nRemaining down from the compressed length, lowered through CountDown as
  // ReadInput reads.
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, strName, 1, strCaption);
  const BOOL bWritten = Decode(strName, strPath);
  EndRun();
  if (!bWritten) {
    m_strResultFolder = "";
    return;
  }
  if (bSelected && !CProgressDlg::IsStopRequested()) {
    CStringArray written;
    written.Add(strName);
    OpenWrittenEntries(m_pSettings, m_nOpenMode, m_strResultFolder, strWorkFolder, written);
  }
}

BOOL CSingleFileReader::ChooseOutput(const CString& strBase, const CString& strOutputFolder, BOOL bAsk,
                                     BOOL bSelected, CString& strPath, CString& strName) {
  CFileUtil& util = theApp.m_fileUtil;
  strPath = strBase + EntryPathOnDisk(m_strEntryName);
  if (!util.FitsSystemLimits(strPath)) {
    AppendErrorLog(kLogNameTooLong + m_strEntryName + "\r\n");
    return FALSE;
  }
  if (!util.CreateFolderPath(strPath)) {
    AfxMessageBox(kReaderFolderFailed, MB_OK);
    return FALSE;
  }
  CString strFolder;
  if (util.SplitPath(strPath, strFolder, strName, 1) != 0 || strName.IsEmpty()) return FALSE;
  // Looked at again after the question, since a renamed file may meet a link of its own name.
  for (int nLook = 0; nLook < (bAsk ? 2 : 1); ++nLook) {
    if (PathCrossesLink(strOutputFolder, strPath)) {
      AppendErrorLog(kLogUnsafePath + m_strEntryName + "\r\n");
      return FALSE;
    }
    // A skip ends this file's run alone: the rest of the batch goes on.
    if (bAsk && nLook == 0) {
      // Chosen-entry runs are offered no cancel-all choice.
      const SameNameAction action = AskSameName(strFolder, strName, strPath, m_pOverwriteAll, m_pSkipAll,
                                                bSelected ? NULL : m_pCancelAll, NULL);
      if (action != kSameNameWrite) {
        AppendErrorLog((action == kSameNameSkip ? kLogSameNameSkipped : kLogSameNameCancelled) + m_strEntryName +
                       "\r\n");
        return FALSE;
      }
    }
  }
  return TRUE;
}

BOOL CSingleFileReader::Decode(const CString& strName, const CString& strPath) {
  if (!m_output.Open(strPath)) {
    AppendErrorLog(kLogWriteFailed + strName + "\r\n");
    return FALSE;
  }
  if (m_pProgress) m_pProgress->SetFileText(strName, 1, LevelText());
  // Reading the header moved the input, so decoding starts over from byte 0 with the counted
  // position reset.
  m_input.Seek(0);
  m_nLastPos = 0;
  std::unique_ptr<CDecodeStream> pStream(NewStream());
  for (;;) {
    // Checked once per buffer; a stopped run leaves no partial file.
    if (CProgressDlg::IsStopRequested()) {
      m_output.Discard();
      return FALSE;
    }
    const size_t nRead = ReadInput(pStream, m_pBuffer, kBufferSize);
    if (nRead == 0) break;
    if (!m_output.Write(m_pBuffer, nRead)) {
      m_output.Discard();
      AppendErrorLog(kLogWriteFailed + strName + "\r\n");
      AfxMessageBox(kReaderWriteFailed, MB_OK);
      return FALSE;
    }
  }
  if (pStream->GetStatus() == CDecodeStream::kDamaged) {
    // Cut or undecodable data leaves no half-written file behind.
    m_output.Discard();
    AppendErrorLog(kLogDamaged + m_strArchiveName + "\r\n");
    return FALSE;
  }
  // Close can fail after every write succeeded; the file it leaves behind is deleted.
  if (!m_output.Close()) {
    ::DeleteFile(strPath);
    AppendErrorLog(kLogWriteFailed + strName + "\r\n");
    AfxMessageBox(kReaderWriteFailed, MB_OK);
    return FALSE;
  }
  // A check value that does not match leaves the decoded file for a look.
  if (pStream->GetStatus() == CDecodeStream::kCheckFailed) AppendErrorLog(kLogCrcError + m_strArchiveName + "\r\n");
  // The header's time is set only after Close, on the finished file.
  if (m_nTime) theApp.m_fileUtil.SetFileTimeUnix(strPath, m_nTime);
  return TRUE;
}

void CSingleFileReader::AppendErrorLog(const CString& strText) {
  ::AppendErrorLog(&m_pSettings->m_bErrorLogged, &m_pSettings->m_strErrorLog, strText);
}

void CSingleFileReader::EndRun() {
  EndReaderProgress(m_pProgress);
  m_output.Discard();
  m_input.Close();
}

void CSingleFileReader::ListEntries(CMainFilerDlg* pDialog) {
  CArchiveLister lister(pDialog);
  if (!lister.IsReady()) return;
  lister.Begin();
  const CString& strPath = lister.ArchivePath();
  TarListing listing;
  if (!ListArchive(strPath, strPath.Mid(strPath.ReverseFind('\\') + 1), listing)) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return;
  }
  ListTarListing(lister, listing);
}
