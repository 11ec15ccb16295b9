#include "UnLzh.h"

#include <afxwin.h>

#include <climits>
#include <cstring>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "ProgressDlg.h"
#include "lha/LhaDecoder.h"
#include "win/text.h"

namespace {

const ULONGLONG kSizeLimit = 1ull << 31;

const char kLimitMessage[] = "現バージョンでは2GB以上のLZH書庫の解凍には対応していません。";
const char kAllCaption[] = "[LZH書庫 解凍] ";
const char kSelectedCaption[] = "[LZH書庫 単解凍] ";
const char kOpenCaption[] = "[LZH書庫内オープン] ";
// Chosen-entry runs write the CRC line in full-width katakana.
const char kCrcLineSelected[] = "[CRCエラー]->";

const short kOpenIntoFolder = 2;
const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// In UTF-8 no byte of a character equals '\\', so every one found separates.
int FirstSeparator(const CString& strName) { return strName.FindOneOf("/\\"); }

// The packed data of one entry, never more, counted off the progress as it is read.
class CEntryInStream : public CByteSource {
public:
  CEntryInStream(CArchiveInput& input, ULONGLONG nLength, std::atomic<ULONGLONG>& remaining)
      : m_input(input), m_nLeft(nLength), m_remaining(remaining) {}
  size_t Read(void* pBuffer, size_t nLength) override {
    if (nLength > m_nLeft) nLength = static_cast<size_t>(m_nLeft);
    const size_t nRead = m_input.Read(pBuffer, nLength);
    m_nLeft -= nRead;
    CountDown(m_remaining, nRead);
    return nRead;
  }

private:
  CArchiveInput& m_input;
  ULONGLONG m_nLeft;
  std::atomic<ULONGLONG>& m_remaining;
};

// The file being written; the stop button ends the decoding at its next write.
class CEntryOutStream : public CByteSink {
public:
  explicit CEntryOutStream(CEntryOutput& output) : m_output(output) {}
  size_t Write(const void* pBuffer, size_t nLength) override {
    if (CProgressDlg::IsStopRequested()) {
      m_bStopped = TRUE;
      return 0;
    }
    return m_output.Write(pBuffer, nLength) ? nLength : 0;
  }
  BOOL m_bStopped = FALSE;

private:
  CEntryOutput& m_output;
};

}  // namespace

CUnLzh::CUnLzh()
    : m_nFirstHeader(0), m_bLink(FALSE) {}

CUnLzh::~CUnLzh() { EndRun(); }

// ---------------------------------------------------------------------------
// The header walk.

BOOL CUnLzh::FindFirstHeader() {
  const LONGLONG nFirst = lzhfmt::FindFirstHeader(m_input);
  if (nFirst < 0) return FALSE;
  m_nFirstHeader = static_cast<ULONGLONG>(nFirst);
  m_input.Seek(m_nFirstHeader);
  return TRUE;
}

BOOL CUnLzh::ReadHeader() {
  if (!lzhfmt::ReadHeader(m_input, m_header)) return FALSE;
  m_strEntryName = bfwin::NameFromArchive(m_header.path, false).c_str();
  // Unix writers keep a symbolic link as a folder entry named "link|target".
  m_bLink = FALSE;
  const int nBar = m_strEntryName.Find('|');
  if (lzhfmt::IsFolderMethod(m_header) && nBar >= 0) {
    m_bLink = TRUE;
    m_strEntryName = m_strEntryName.Left(nBar);
  }
  return TRUE;
}

void CUnLzh::SkipEntryData(BOOL bCountDown) {
  m_input.Seek(m_header.nDataStart + m_header.nPackedSize);
  if (bCountDown) CountDown(m_nRemaining, m_header.nPackedSize);
}

PrescanResult CUnLzh::Prescan() {
  CPrescanWalk walk;
  while (ReadHeader()) {
    // A folder entry without a name (some writers keep "." so) is the destination itself.
    if (!m_strEntryName.IsEmpty()) walk.AddEntry(m_strEntryName, FirstSeparator(m_strEntryName));
    SkipEntryData(FALSE);
  }
  // Bytes that are neither a header nor the end mark stop the walk: what lies beyond
  // stays unread, which the log says.
  m_input.Seek(m_header.nOffset);
  if (m_input.ReadByte() > 0) AppendErrorLog(kLogDamaged + m_strArchiveName + "\r\n");
  const PrescanResult result = walk.Finish(m_pSettings);
  m_input.Seek(m_nFirstHeader);
  return result;
}

ULONGLONG CUnLzh::SumSelectedSizes(CString* pEntryNames, int nEntryCount) {
  ULONGLONG nSum = 0;
  int i = 0;
  while (i < nEntryCount && ReadHeader()) {
    if (m_strEntryName == pEntryNames[i]) {
      nSum += m_header.nPackedSize;
      ++i;
    }
    SkipEntryData(FALSE);
  }
  m_input.Seek(m_nFirstHeader);
  return nSum;
}

// ---------------------------------------------------------------------------
// The runs.

BOOL CUnLzh::OpenArchive(const CString& strPath) {
  if (!m_input.Open(strPath)) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return FALSE;
  }
  if (m_input.GetLength() >= kSizeLimit) {
    AfxMessageBox(kLimitMessage, MB_OK);
    m_input.Close();
    return FALSE;
  }
  if (!FindFirstHeader()) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    m_input.Close();
    return FALSE;
  }
  return TRUE;
}

void CUnLzh::ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex) {
  BeginRun(pSettings, strArchiveName);
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  if (!OpenArchive(ArchivePathOf(pSettings, strArchiveName))) return;

  // The progress counts the archive behind its stub.
  m_nTotal = m_input.GetLength() - m_nFirstHeader;
  const PrescanResult prescan = Prescan();
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, "", prescan.nEntries,
                                    ExtractAllCaption(kAllCaption, nIndex, nCount, strArchiveName));

  m_strOutputFolder = pSettings->m_strOutputFolder;
  ChooseDestination(m_strOutputFolder, pSettings->m_bUnCompressAutoFolder, prescan, strFolderName, m_strBase,
                    m_strResultFolder);
  for (int n = 1; ReadHeader(); ++n) {
    if (ExtractEntry(n, m_strEntryName, TRUE, FALSE) == kRunEnds) {
      m_strResultFolder = "";
      break;
    }
  }
  EndRun();
}

int CUnLzh::ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                            short nOpenMode) {
  BeginRun(pSettings, strArchiveName);
  CFileUtil& util = theApp.m_fileUtil;
  const CString strWorkFolder = theApp.m_szWorkFolder;
  if (!PrepareWorkFolder(nOpenMode, strWorkFolder)) return 0;
  const BOOL bFlat = nOpenMode == kOpenIntoFolder && pSettings->m_bUnitUnCompressNotFolder;
  const PrescanResult prescan = PrescanChosenEntries(pSettings, pEntryNames, nEntryCount, bFlat);
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  if (!OpenArchive(ArchivePathOf(pSettings, strArchiveName))) return 0;

  m_nTotal = SumSelectedSizes(pEntryNames, nEntryCount);
  const CString strCaption = ExtractSelectedCaption(nOpenMode, kSelectedCaption, kOpenCaption, strArchiveName);
  const CString strFirst = nEntryCount > 0 ? util.GetFileName(Backslashed(pEntryNames[0])) : CString();
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, strFirst, nEntryCount, strCaption);

  ChooseChosenDestination(pSettings, nOpenMode, prescan, strFolderName, strWorkFolder, m_strOutputFolder, m_strBase,
                          m_strResultFolder);

  // Only what was written is opened afterwards.
  CStringArray written;
  BOOL bEnded = FALSE;
  int i = 0;
  while (i < nEntryCount && ReadHeader()) {
    if (m_strEntryName != pEntryNames[i]) {
      SkipEntryData(FALSE);
      continue;
    }
    const CString strTarget = bFlat ? util.GetFileName(Backslashed(m_strEntryName)) : m_strEntryName;
    const EntryEnd end = ExtractEntry(i + 1, strTarget, nOpenMode == kOpenIntoFolder, TRUE);
    ++i;
    if (end == kRunEnds) {
      m_strResultFolder = "";
      bEnded = TRUE;
      break;
    }
    if (end == kEntryDone) written.Add(strTarget);
  }
  EndRun();
  if (bEnded || CProgressDlg::IsStopRequested()) return 0;
  OpenWrittenEntries(pSettings, nOpenMode, m_strResultFolder, strWorkFolder, written);
  return 0;
}

void CUnLzh::EndRun() {
  EndReaderProgress(m_pProgress);
  m_output.Discard();
  m_input.Close();
}

// ---------------------------------------------------------------------------
// One entry.

CUnLzh::EntryEnd CUnLzh::ExtractEntry(int nNumber, const CString& strTarget, BOOL bAsk, BOOL bSelected) {
  if (strTarget.IsEmpty()) {
    SkipEntryData(TRUE);
    return kEntryDone;
  }
  CString strPath = m_strBase + EntryPathOnDisk(strTarget);
  // A folder entry is a folder even when its name does not end in a separator.
  if (lzhfmt::IsFolderMethod(m_header) && !m_bLink && strPath.Right(1) != "\\") strPath += "\\";
  if (!IsSafeEntryPath(strTarget) || PathCrossesLink(m_strOutputFolder, strPath)) {
    AppendErrorLog(kLogUnsafePath + m_strEntryName + "\r\n");
    SkipEntryData(TRUE);
    return kEntrySkipped;
  }
  if (m_bLink) {
    SkipEntryData(TRUE);
    return kEntrySkipped;
  }
  CFileUtil& util = theApp.m_fileUtil;
  if (!util.FitsSystemLimits(strPath)) {
    AppendErrorLog(kLogNameTooLong + m_strEntryName + "\r\n");
    SkipEntryData(TRUE);
    return kEntrySkipped;
  }
  if (!util.CreateFolderPath(strPath)) {
    AfxMessageBox(kReaderFolderFailed, MB_OK);
    return kRunEnds;
  }
  CString strFolder, strName;
  if (util.SplitPath(strPath, strFolder, strName, 1) != 0 || strName.IsEmpty()) {
    SkipEntryData(TRUE);
    return kEntryDone;
  }
  m_fileText.Show(m_pProgress, strName, nNumber, m_header.szMethod);
  if (bAsk) {
    switch (AskSameNameInside(m_strOutputFolder, strFolder, strName, strPath, m_pOverwriteAll, m_pSkipAll,
                              bSelected ? NULL : m_pCancelAll, m_pProgress)) {
      case kEntryWrite:
        break;
      case kEntryUnsafe:
        AppendErrorLog(kLogUnsafePath + m_strEntryName + "\r\n");
        [[fallthrough]];
      case kEntrySkip:
        SkipEntryData(TRUE);
        return kEntrySkipped;
      case kEntryCancel:
        return kRunEnds;
    }
  }
  if (!m_output.Open(strPath)) {
    AppendErrorLog(kLogWriteFailed + m_strEntryName + "\r\n");
    SkipEntryData(TRUE);
    return kEntrySkipped;
  }

  // The decoder takes int sizes: an entry beyond them is damage in an archive below 2 GB.
  const ULONGLONG nInFile = m_input.GetLength() > m_header.nDataStart ? m_input.GetLength() - m_header.nDataStart : 0;
  const ULONGLONG nPacked = m_header.nPackedSize < nInFile ? m_header.nPackedSize : nInFile;
  const int nSize = m_header.nSize <= INT_MAX ? static_cast<int>(m_header.nSize) : -1;
  CEntryInStream in(m_input, nPacked, m_nRemaining);
  CEntryOutStream out(m_output);
  CLhaDecoder decoder;
  decoder.Init(NULL, 0, 0, NULL, static_cast<int>(nPacked));
  const int nResult =
      decoder.Decode(GetLzhMethodIndex(m_header.szMethod), &in, static_cast<int>(nPacked), &out, nSize);
  if (out.m_bStopped) {
    m_output.Discard();
    return kRunEnds;
  }
  if (nResult == LHA_DECODE_WRITE_FAILED || !m_output.Close()) {
    m_output.Discard();
    AppendErrorLog(kLogWriteFailed + m_strEntryName + "\r\n");
    AfxMessageBox(kReaderWriteFailed, MB_OK);
    return kRunEnds;
  }
  // Damaged data keeps what was decoded, marked by the CRC line.
  const BOOL bDamaged = nResult != LHA_DECODE_OK && nResult != LHA_DECODE_UNKNOWN_METHOD;
  if (bDamaged || decoder.GetCrc() != m_header.nCrc)
    AppendErrorLog((bSelected ? kCrcLineSelected : kLogCrcError) + m_strEntryName + "\r\n");
  if (m_header.nLevel >= 2)
    util.SetFileTimeUnix(strPath, m_header.nTime);
  else
    util.SetFileTimeDos(strPath, HIWORD(m_header.nTime), LOWORD(m_header.nTime));
  ::SetFileAttributes(strPath, m_header.nAttribute & kKeptAttributes);
  SkipEntryData(FALSE);
  return kEntryDone;
}


// ---------------------------------------------------------------------------
// Listing.

BOOL CUnLzh::ListArchive(LPCTSTR lpszPath, LzhListing& listing) {
  if (!m_input.Open(lpszPath)) return FALSE;
  if (!FindFirstHeader()) {
    m_input.Close();
    return FALSE;
  }
  static const char* const methods[] = {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-",
                                        "-lh6-", "-lh7-", "-lzs-", "-lz4-", "-lz5-", "-lhd-"};
  const int nMethods = sizeof(methods) / sizeof(methods[0]);
  while (ReadHeader()) {
    LzhListing::Entry entry;
    entry.nSize = m_header.nSize;
    entry.nPackedSize = m_header.nPackedSize;
    entry.nTime = m_header.nTime;
    entry.strName = (lzhfmt::IsFolderMethod(m_header) ? "d" : "f") + m_strEntryName;
    listing.entries.push_back(entry);
    for (int k = 0; k < nMethods; ++k)
      if (memcmp(m_header.szMethod, methods[k], 5) == 0) listing.nMethodSet |= 1u << k;
    listing.nLevelSet |= 1u << m_header.nLevel;
    listing.nTotalSize += m_header.nSize;
    listing.nTotalPacked += m_header.nPackedSize;
    SkipEntryData(FALSE);
  }
  m_input.Close();
  for (int k = 0; k < nMethods; ++k) {
    if (!(listing.nMethodSet & (1u << k))) continue;
    if (!listing.strMethods.IsEmpty()) listing.strMethods += "/";
    listing.strMethods += methods[k];
  }
  listing.strLevels = "Header Level ";
  for (int nLevel = 0; nLevel < 4; ++nLevel) {
    if (!(listing.nLevelSet & (1u << nLevel))) continue;
    if (listing.strLevels.Right(1) != " ") listing.strLevels += "/";
    CString strLevel;
    strLevel.Format("%d", nLevel);
    listing.strLevels += strLevel;
  }
  listing.bUnixTime = (listing.nLevelSet & 0xC) != 0;
  return TRUE;
}

void CUnLzh::ListEntries(CMainFilerDlg*) {
  // The archive views and the information panel belong to the filer's main dialog,
  // which hands them ListArchive's findings; until it shows an archive there is
  // nothing to list.
}
