/*
 * Decodes encoded-text archives through a CTextFormat over a read-only mapping of the whole file,
 * and writes each file found under the output folder or lists them. A run goes BeginRun,
 * OpenInput, a sizing pass over the text, Rewind, the folder choice, StartProgress, a FindNext and
 * WriteEntry loop, and finally EndRun. Progress counts how far the format's cursor moves through
 * the view. CViewPages releases pages behind the cursor and reads bytes from the file on request.
 * Problems go into the settings' error log one line each: a skipped file lets the run go on, while
 * kRunEnds stops it.
 */
#include "TextDecoderFrame.h"

#include <afxwin.h>

#include <algorithm>

#include "../ArchiveLister.h"
#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "ProgressDlg.h"
#include "text/TextFormat.h"
#include "../ReaderFrame.h"

namespace {

const char kOpenFailedSelected[] = "ファイルオープンエラー";
const char kOpenFailedListing[] = "ファイルを開けません。";
const char kMappingFailed[] = "ファイルマッピングエラー1";
const char kViewFailed[] = "ファイルマッピングエラー2";
const char kUnmapFailed[] = "アンマッピングエラー";
const char kMappingName[] = "SharedMemory";
// Only runs that pass bSizeLimit refuse a longer file; listing passes FALSE.
const ULONGLONG kSizeLimit = 0x7FFFFFFF;

// Error-log line heads of the decoders alone.
const char kCrcLine[] = "[CRCエラー]->";
const char kHeaderCrcLine[] = "[CRCエラー(ヘッダ)]->";
const char kTruncatedLine[] = "[データ不完全]->";

// In this open mode, chosen files go into the output folder with same-name questions; any other
// mode writes them into the work folder without asking.
const short kOpenIntoFolder = 2;
}  // namespace

// Keeps what follows the last '/', '\\' or ':'. For example, "dir/sub\\a.txt" gives "a.txt", "C:x"
// gives "x", and "a/" gives "". An empty result makes WriteEntry skip the file.
CString PlainOutputName(const CString& strName) {
  CString strPlain = strName;
  for (int i = strPlain.GetLength() - 1; i >= 0; --i) {
    const char c = strPlain[i];
    if (c == '/' || c == '\\' || c == ':') {
      strPlain = strPlain.Mid(i + 1);
      break;
    }
  }
  if (strPlain == "." || strPlain == "..") return CString();
  return strPlain;
}

// Writes the decoded bytes of one file, counts the input down and notices the stop.
class CTextDecoderFrame::CEntrySink : public CByteSink {
public:
  CEntrySink(CTextDecoderFrame& frame, CEntryOutput& output) : m_frame(frame), m_output(output) {}
  size_t Write(const void* pData, size_t nLength) override {
    // Returning 0 makes the decoder stop. A stop request is seen between chunks, and
    // m_bWriteFailed stays FALSE, so the caller can tell a stop from a failed write.
    if (CProgressDlg::IsStopRequested()) return 0;
    m_frame.CountProgress();
    if (!m_output.Write(pData, nLength)) {
      m_bWriteFailed = TRUE;
      return 0;
    }
    return nLength;
  }
  BOOL m_bWriteFailed = FALSE;

private:
  CTextDecoderFrame& m_frame;
  CEntryOutput& m_output;
};

// Lets the view's pages go behind the walk: read once, they would otherwise stay in
// the working set to the end of the run. A walk going back (the second pass) reads
// them from the file again.
class CTextDecoderFrame::CViewPages final : public textfmt::CViewWatcher {
public:
  CViewPages(const char* pView, HANDLE hFile) : m_pView(pView), m_pReleased(pView), m_hFile(hFile) {}
  // If the cursor falls before the released point, the walk has gone back, so counting starts
  // again from the view's start.
  void Passed(const char* p) override {
    if (p < m_pReleased) m_pReleased = m_pView;
    // The last stretch stays, for a walk that looks back over a line or a header.
    p -= kKeptBehind;
    // Example: m_pReleased is the view's start and p is 5 MiB in. That gives 4 MiB to release, and
    // m_pReleased moves to 4 MiB. A later p at 5.5 MiB leaves only 0.5 MiB, less than kKeptBehind,
    // so nothing is released.
    if (p - m_pReleased < kKeptBehind) return;
    ::VirtualUnlock(const_cast<char*>(m_pReleased), static_cast<SIZE_T>(p - m_pReleased));
    m_pReleased = p;
  }
  // The view maps the whole file from its start, so view offsets are file offsets.
  size_t CopyOut(uint64_t nOffset, char* pBuffer, size_t nLength) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(nOffset);
    if (!::SetFilePointerEx(m_hFile, at, NULL, FILE_BEGIN)) return 0;
    size_t nDone = 0;
    while (nDone < nLength) {
      DWORD nRead = 0;
      // ReadFile takes a DWORD length, so a long copy is read in chunks of at most 1 << 30 bytes.
      const DWORD nAsk = static_cast<DWORD>(std::min<size_t>(nLength - nDone, 1u << 30));
      // A failed read or end of file ends the copy early. The caller gets the count actually read.
      if (!::ReadFile(m_hFile, pBuffer + nDone, nAsk, &nRead, NULL) || nRead == 0) break;
      nDone += nRead;
    }
    return nDone;
  }

private:
  static const ptrdiff_t kKeptBehind = 1 << 20;
  const char* m_pView;
  const char* m_pReleased;
  HANDLE m_hFile;
};

CTextDecoderFrame::CTextDecoderFrame(textfmt::CTextFormat& format, const TextDecoderTexts& texts)
    : m_format(format), m_texts(texts), m_pSettings(NULL), m_pErrorLogged(NULL), m_pErrorLog(NULL),
      m_pOverwriteAll(NULL), m_pSkipAll(NULL), m_hFile(INVALID_HANDLE_VALUE), m_hMapping(NULL), m_pView(NULL),
      m_nLength(0), m_pPages(NULL), m_pProgress(NULL), m_nRemaining(0), m_nTotal(0), m_pCounted(NULL) {}

CTextDecoderFrame::~CTextDecoderFrame() { EndRun(); }

// ---------------------------------------------------------------------------
// The input.

BOOL CTextDecoderFrame::OpenInput(const CString& strPath, const char* pszOpenFailed, BOOL bSizeLimit) {
  // With share mode 0, nobody else can open the file while the view maps it.
  m_hFile = ::CreateFile(strPath, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (m_hFile == INVALID_HANDLE_VALUE) {
    AfxMessageBox(pszOpenFailed, MB_OK);
    return FALSE;
  }
  LARGE_INTEGER size;
  size.QuadPart = 0;
  ::GetFileSizeEx(m_hFile, &size);
  m_nLength = static_cast<ULONGLONG>(size.QuadPart);
  if (bSizeLimit && m_nLength > kSizeLimit) {
    AfxMessageBox(m_texts.pszSizeLimit, MB_OK);
    CloseInput();
    return FALSE;
  }
  // An empty file cannot be mapped: it fails here, as it always has.
  m_hMapping = ::CreateFileMapping(m_hFile, NULL, PAGE_READONLY, static_cast<DWORD>(m_nLength >> 32),
                                   static_cast<DWORD>(m_nLength), kMappingName);
  if (!m_hMapping) {
    AfxMessageBox(kMappingFailed, MB_OK);
    CloseInput();
    return FALSE;
  }
  m_pView = static_cast<const char*>(::MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, 0));
  if (!m_pView) {
    AfxMessageBox(kViewFailed, MB_OK);
    CloseInput();
    return FALSE;
  }
  // The format walks the view, and m_pCounted starts at its first byte so progress counts the
  // whole file.
  m_format.SetView(m_pView, m_pView + m_nLength);
  m_pPages = new CViewPages(m_pView, m_hFile);
  m_format.SetWatcher(m_pPages);
  m_pCounted = m_pView;
  return TRUE;
}

void CTextDecoderFrame::CloseInput() {
  // The watcher is detached before the pages object is deleted, so the format keeps no pointer to
  // it. Each handle is checked and reset, so a partly opened input or a second call is harmless.
  m_format.SetWatcher(NULL);
  delete m_pPages;
  m_pPages = NULL;
  if (m_pView && !::UnmapViewOfFile(m_pView)) {
    // A failed unmapping clears the result folder, the same way a run that ends early does below.
    m_strResultFolder = "";
    AfxMessageBox(kUnmapFailed, MB_OK);
  }
  m_pView = NULL;
  if (m_hMapping) ::CloseHandle(m_hMapping);
  m_hMapping = NULL;
  if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

// The file count used for the folder choice and the progress. Only files found with a non-empty
// plain name are counted. Damaged headers are passed over, and the first other result ends the
// count. Rewinding before and after means the run that follows starts from the text's beginning.
int CTextDecoderFrame::CountEntries() {
  int nCount = 0;
  m_format.Rewind();
  m_format.SetSearchByCopy(true);
  for (textfmt::FindResult found; (found = m_format.FindNext()) == textfmt::kFound || found == textfmt::kHeaderDamaged;)
    if (found == textfmt::kFound && !PlainOutputName(m_format.Name().c_str()).IsEmpty()) ++nCount;
  m_format.SetSearchByCopy(false);
  m_format.Rewind();
  return nCount;
}

// ---------------------------------------------------------------------------
// Progress and the error log.

void CTextDecoderFrame::StartProgress(const CString& strFileText, int nIndex, int nCount, const CString& strCaption) {
  // With nothing to count there is no dialog: m_pProgress stays NULL and CountProgress only moves
  // m_pCounted.
  if (m_nTotal == 0) return;
  m_nRemaining = m_nTotal;
  m_pProgress = new CProgressDlg(NULL);
  m_pProgress->Start(&m_nRemaining, m_nTotal, strFileText, nIndex, nCount, strCaption, kProgressDecode);
  m_pProgress->WaitUntilVisible();
}

void CTextDecoderFrame::CountProgress() {
  const char* p = m_format.Cursor();
  // Counts down the bytes the cursor has passed since the last call. For example, m_pCounted at
  // view+100 and a cursor at view+350 counts 250. A cursor that went back counts nothing and just
  // becomes the new mark.
  if (m_pProgress && p > m_pCounted) CountDown(m_nRemaining, static_cast<ULONGLONG>(p - m_pCounted));
  m_pCounted = p;
}

void CTextDecoderFrame::Log(const char* pszPrefix, const CString& strName) {
  AppendErrorLog(m_pErrorLogged, m_pErrorLog, pszPrefix + strName + "\r\n");
}

void CTextDecoderFrame::LogHeaderFailure(int nFind) {
  // A header with no name is logged under the archive's name. Results other than the two below,
  // such as the end of the text, log nothing.
  const CString strName = m_format.Name().empty() ? m_strArchiveName : CString(m_format.Name().c_str());
  if (nFind == textfmt::kHeaderCrcError) Log(kHeaderCrcLine, strName);
  if (nFind == textfmt::kHeaderTruncated) Log(kTruncatedLine, strName);
}

void CTextDecoderFrame::EndRun() {
  EndReaderProgress(m_pProgress);
  CloseInput();
}

// ---------------------------------------------------------------------------
// The runs.

void CTextDecoderFrame::BeginRun(CAppSettings* pSettings, const CString& strArchiveName, JobFlag* pOverwriteAll,
                                 JobFlag* pSkipAll) {
  m_pSettings = pSettings;
  // The error-log pointers point into pSettings, so the settings must outlive the run.
  m_pErrorLogged = &pSettings->m_bErrorLogged;
  m_pErrorLog = &pSettings->m_strErrorLog;
  m_pOverwriteAll = pOverwriteAll;
  m_pSkipAll = pSkipAll;
  m_strArchiveName = strArchiveName;
}

// The output folder, with the automatic folder unless a single file goes straight in;
// FALSE, after the log line, when that folder has no name of its own.
BOOL CTextDecoderFrame::ChooseOutputFolder(int nEntries, const CString& strFolderName) {
  PrescanResult prescan;
  prescan.nEntries = nEntries;
  // A single file goes straight into the folder only when both settings are on and the text holds
  // at most one file.
  prescan.bOneItem = m_pSettings->m_bOneFolderCheck && m_pSettings->m_bOneFile && nEntries <= 1;
  m_strOutputFolder = m_pSettings->m_strOutputFolder;
  if (ChooseDestination(m_strOutputFolder, m_pSettings->m_bUnCompressAutoFolder, prescan, strFolderName, m_strBase,
                        m_strResultFolder))
    return TRUE;
  Log(kLogUnsafePath, m_strArchiveName);
  return FALSE;
}

void CTextDecoderFrame::ExtractAll(CAppSettings* pSettings, const CString& strArchiveName, int nCount, int nIndex,
                                   JobFlag* pOverwriteAll, JobFlag* pSkipAll, JobFlag* pCancelAll) {
  BeginRun(pSettings, strArchiveName, pOverwriteAll, pSkipAll);
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  if (!OpenInput(ArchivePathOf(pSettings, strArchiveName), m_texts.pszOpenFailed, TRUE)) return;

  m_nTotal = m_nLength;
  const int nEntries = CountEntries();
  CString strCaption;
  strCaption.Format("%s(%d/%d) %s をデコード中...", m_texts.pszAllCaption, nIndex + 1, nCount,
                    (LPCTSTR)strArchiveName);
  if (!ChooseOutputFolder(nEntries, strFolderName)) {
    EndRun();
    return;
  }
  StartProgress(strArchiveName, 0, nEntries, strCaption);

  CString strWritten;
  // n counts every FindNext result, damaged headers included, so it is a file's place in the text.
  // That place names an unnamed file in the log.
  for (int n = 1;; ++n) {
    const textfmt::FindResult found = m_format.FindNext();
    CountProgress();
    if (found == textfmt::kNoMore && n == 1) {
      // A text with nothing this decoder reads (bare Base64 lines among them: no name
      // to write them under) is no success.
      Log(kLogDamaged, m_strArchiveName);
      break;
    }
    if (found == textfmt::kHeaderDamaged) {
      // Nothing can be written of a file whose header is gone; the others still are.
      Log(kLogDamaged, m_strArchiveName);
      continue;
    }
    if (found != textfmt::kFound) {
      LogHeaderFailure(found);
      break;
    }
    // A skipped file lets the loop go on. Only kRunEnds stops it and clears the result folder.
    if (WriteEntry(n, TRUE, pCancelAll, strWritten) == kRunEnds) {
      m_strResultFolder = "";
      break;
    }
  }
  EndRun();
}

void CTextDecoderFrame::ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount,
                                        const CString& strArchiveName, short nOpenMode, JobFlag* pOverwriteAll,
                                        JobFlag* pSkipAll) {
  BeginRun(pSettings, strArchiveName, pOverwriteAll, pSkipAll);
  CFileUtil& util = theApp.m_fileUtil;
  const CString strWorkFolder = theApp.m_szWorkFolder;
  // The work folder is needed only when chosen files are opened from there.
  if (nOpenMode != kOpenIntoFolder && !util.CreateFolderPath(strWorkFolder)) {
    AfxMessageBox(kReaderFolderFailed, MB_OK);
    m_strResultFolder = "";
    return;
  }
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  if (!OpenInput(ArchivePathOf(pSettings, strArchiveName), kOpenFailedSelected, TRUE)) return;

  // The chosen files are met in the order of the text, each name after the previous.
  m_nTotal = 0;
  // Names are matched in the order of the text. i moves on only on a match, so a name given twice
  // matches two successive files with that name. m_nTotal adds only the chosen files' data spans.
  for (int i = 0; i < nEntryCount;) {
    const textfmt::FindResult found = m_format.FindNext();
    if (found == textfmt::kHeaderDamaged) continue;
    if (found != textfmt::kFound) break;
    if (CString(m_format.Name().c_str()) != pEntryNames[i]) continue;
    m_nTotal += m_format.DataSpan();
    ++i;
  }
  // The sizing pass moved the cursor, and the writing loop must search from the start.
  m_format.Rewind();
  CString strCaption = nOpenMode == kOpenIntoFolder ? m_texts.pszSelectedCaption : m_texts.pszOpenCaption;
  strCaption += strArchiveName + " を単独デコード中...";
  if (nOpenMode == kOpenIntoFolder) {
    // The whole-file run's folder rule, with the chosen names counted as the files.
    if (!ChooseOutputFolder(nEntryCount, strFolderName)) {
      EndRun();
      return;
    }
  } else {
    // Outside the folder mode, everything is written to the work folder and opened from there.
    m_strOutputFolder = m_strBase = m_strResultFolder = strWorkFolder;
  }
  // With no chosen names, m_nTotal is 0 and no dialog appears.
  StartProgress(nEntryCount > 0 ? pEntryNames[0] : CString(), 1, nEntryCount, strCaption);

  // Only what was written is opened afterwards.
  CStringArray written;
  BOOL bEnded = FALSE;
  int i = 0;
  while (i < nEntryCount) {
    const textfmt::FindResult found = m_format.FindNext();
    if (found == textfmt::kHeaderDamaged) continue;
    if (found != textfmt::kFound) {
      LogHeaderFailure(found);
      break;
    }
    if (CString(m_format.Name().c_str()) != pEntryNames[i]) continue;
    // The text skipped on the way to this file is not part of m_nTotal, so counting restarts here.
    m_pCounted = m_format.Cursor();
    CString strWritten;
    // Only the folder mode asks about same names, and no cancel-all flag is passed.
    const EntryEnd end = WriteEntry(i + 1, nOpenMode == kOpenIntoFolder, NULL, strWritten);
    ++i;
    if (end == kRunEnds) {
      m_strResultFolder = "";
      bEnded = TRUE;
      break;
    }
    if (end == kEntryDone) written.Add(strWritten);
  }
  // A chosen file the text no longer holds (it changed since it was listed) was not written.
  if (!bEnded && !CProgressDlg::IsStopRequested()) LogChosenNotMet(pSettings, pEntryNames + i, nEntryCount - i);
  EndRun();
  // A stopped or ended run opens nothing.
  if (bEnded || CProgressDlg::IsStopRequested()) return;

  OpenWrittenEntries(pSettings, nOpenMode, m_strResultFolder, strWorkFolder, written);
}

CTextDecoderFrame::EntryEnd CTextDecoderFrame::WriteEntry(int nNumber, BOOL bAsk, JobFlag* pCancelAll,
                                                          CString& strWritten) {
  const CString strEntry = m_format.Name().c_str();
  // The checks run cheapest first: the name, the path length, the folders, then the link test.
  // Only a failure to create folders ends the run; the other checks skip the file.
  CString strName = EntryPathOnDisk(PlainOutputName(strEntry));
  if (strName.IsEmpty()) {
    // ".", ".." or a folder's name: nothing to write it as. A file the text gives
    // no name at all is told by its place in the text.
    CString strPlace;
    strPlace.Format("%s(%d)", (LPCTSTR)m_strArchiveName, nNumber);
    Log(kLogUnsafePath, strEntry.IsEmpty() ? strPlace : strEntry);
    return kEntrySkipped;
  }
  CString strPath = m_strBase + strName;
  if (!theApp.m_fileUtil.FitsSystemLimits(strPath)) {
    Log(kLogNameTooLong, strEntry);
    return kEntrySkipped;
  }
  if (!theApp.m_fileUtil.CreateFolderPath(strPath)) {
    AfxMessageBox(kReaderFolderFailed, MB_OK);
    return kRunEnds;
  }
  if (PathCrossesLink(m_strOutputFolder, strPath)) {
    Log(kLogUnsafePath, strEntry);
    return kEntrySkipped;
  }
  // The file's name is shown only while some progress is left to count.
  if (m_nRemaining.load() != 0) m_fileText.Show(m_pProgress, strName, nNumber, "");
  if (bAsk) {
    switch (AskSameNameInside(m_strOutputFolder, m_strBase, strName, strPath, m_pOverwriteAll, m_pSkipAll, pCancelAll,
                              m_pProgress)) {
      case kEntryWrite:
        break;
      case kEntryUnsafe:
        Log(kLogUnsafePath, strEntry);
        return kEntrySkipped;
      case kEntrySkip:
        Log(kLogSameNameSkipped, strEntry);
        return kEntrySkipped;
      case kEntryCancel:
        Log(kLogSameNameCancelled, strEntry);
        return kRunEnds;
    }
  }
  CEntryOutput output;
  if (!output.Open(strPath)) {
    Log(kLogWriteFailed, strEntry);
    return kEntrySkipped;
  }
  CEntrySink sink(*this, output);
  // Decode writes through the sink until the file's data ends, a check fails or the sink refuses.
  textfmt::DataEnd end = m_format.Decode(sink);
  CountProgress();
  // A file that decoded whole but cannot be closed counts as a failed write: it is discarded and
  // the run ends.
  if ((end == textfmt::kDataComplete || end == textfmt::kDataCrcError) && !output.Close()) {
    sink.m_bWriteFailed = TRUE;
    end = textfmt::kDataStopped;
  }
  switch (end) {
    case textfmt::kDataComplete:
      break;
    case textfmt::kDataCrcError:
      Log(kCrcLine, strEntry);  // the file stays: its bytes may still serve
      break;
    case textfmt::kDataTruncated:
      output.Discard();
      Log(kTruncatedLine, strEntry);
      return kEntrySkipped;
    case textfmt::kDataStopped:
      output.Discard();
      // A stop request also ends here, but without a log line or message, since the sink did not
      // fail.
      if (sink.m_bWriteFailed) {
        Log(kLogWriteFailed, strEntry);
        AfxMessageBox(kReaderWriteFailed, MB_OK);
      }
      return kRunEnds;
  }
  // Only a kept file is reported, so a CRC error still counts as written.
  strWritten = strName;
  return kEntryDone;
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CTextDecoderFrame::ListArchive(LPCTSTR lpszPath, TextListing& listing) {
  if (!OpenInput(lpszPath, kOpenFailedListing, FALSE)) return FALSE;
  listing.nTotalPacked = m_nLength;
  // Listing skips damaged headers and stops at the first other result, without the size limit or
  // progress.
  for (textfmt::FindResult found; (found = m_format.FindNext()) == textfmt::kFound || found == textfmt::kHeaderDamaged;) {
    if (found == textfmt::kHeaderDamaged) continue;
    TextListing::Entry entry;
    entry.strName = "f" + CString(m_format.Name().c_str());
    entry.nSize = m_format.DecodedSize();
    listing.nTotalSize += entry.nSize;
    listing.entries.push_back(entry);
  }
  listing.strKinds = m_format.KindsFound().c_str();
  CloseInput();
  return TRUE;
}

void CTextDecoderFrame::ListEntries(CMainFilerDlg* pDialog) {
  CArchiveLister lister(pDialog);
  if (!lister.IsReady()) return;
  lister.Begin();
  TextListing listing;
  if (!ListArchive(lister.ArchivePath(), listing)) return;  // the open failure was told
  // An encoded file's entries have no time of their own and no stored size apart.
  for (const TextListing::Entry& entry : listing.entries) lister.Add(entry.strName, entry.nSize, ~0ull, 0);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.SetMethods(listing.strKinds);
  lister.Listed();
}
