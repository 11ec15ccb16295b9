// The ZIP writer's entries, for the runs of CWriterRun.
//
// A source is opened before its entry is: a file that cannot be read leaves no
// entry behind that would pass for an empty file. A run that fails keeps nothing
// of its archive.
#include "ZipCompress.h"

#include <afxwin.h>

#include <string>
#include <vector>

#include "CompressRequest.h"
#include "Crc32.h"
#include "PasswordDlg.h"
#include "PathNames.h"
#include "UiText.h"
#include "resource.h"

using namespace writer;

namespace {

const char kExtension[] = ".zip";

const int kMaxEntries = 65535;
const size_t kMaxPasswordBytes = 126;
const DWORD kReadSize = 1 << 18;
// How long the writer waits for a worker's entry between looks at the stop.
const DWORD kWaitSlice = 100;

std::string Bytes(const CString& str) { return std::string(static_cast<LPCTSTR>(str), str.GetLength()); }

int ClampLevel(int nLevel) { return nLevel < 0 ? 0 : nLevel > 9 ? 9 : nLevel; }

}  // namespace

CZipCompress::CZipCompress() {}

CZipCompress::~CZipCompress() {}

// ---------------------------------------------------------------------------
// Password

int CZipCompress::AskPassword(const ZipOptions& options) {
  m_bEncrypt = options.bPassword ? 1 : 0;
  if (!m_bEncrypt) return 0;
  for (;;) {
    CPasswordDlg dlg;
    dlg.m_strPrompt = UiText(IDS_ZIP_WRITER_PASSWORD_PROMPT);
    if (dlg.DoModal() != IDOK) return -1;
    // The key is the text's code page 932 bytes, as typed on Windows; a text that
    // page cannot hold is keyed by its UTF-8 bytes.
    std::string strKey;
    if (!bfwin::Utf8ToCp932(Bytes(dlg.m_strPassword), &strKey)) strKey = Bytes(dlg.m_strPassword);
    if (strKey.empty()) {
      AfxMessageBox(IDS_WRITER_PASSWORD_EMPTY, MB_OKCANCEL);
      continue;
    }
    if (strKey.size() > kMaxPasswordBytes) {
      AfxMessageBox(IDS_ZIP_WRITER_PASSWORD_TOO_LONG, MB_OKCANCEL);
      continue;
    }
    m_strPassword = CString(strKey.data(), static_cast<int>(strKey.size()));
    return 0;
  }
}

BOOL CZipCompress::EncryptedCrcOf(const CWriterRun& run, const CString& strPath, uint32_t* pCrc) {
  HANDLE hFile = OpenSource(strPath);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  std::vector<BYTE> buffer(kReadSize);
  uint32_t nCrc = 0;
  BOOL bRead = TRUE;
  CSourceReader source(hFile);
  for (;;) {
    DWORD nRead = 0;
    if (!source.Read(buffer.data(), kReadSize, &nRead) || run.IsStopped()) {
      bRead = FALSE;
      break;
    }
    if (nRead == 0) break;
    nCrc = crc::Crc32(nCrc, buffer.data(), nRead);
  }
  ::CloseHandle(hFile);
  *pCrc = nCrc;
  return bRead;
}

// ---------------------------------------------------------------------------
// Entries

EntryOutcome CZipCompress::WriteFolder(CWriterRun&, const CString& strEntryName, ULONGLONG nTime) {
  m_nEntryKind = 1;
  m_nHeaderCrc = 0;
  ZipEntryInfo info;
  info.dosDate = static_cast<uint32_t>(nTime);
  if (OpenEntry(m_pState, strEntryName, &info, NULL, 0, NULL, 0, NULL, 0, 0) != 0) return kEntryUnfit;
  if (CloseEntry(m_pState) != 0) return kEntryWriteFailed;
  return kEntryWritten;
}

EntryOutcome CZipCompress::WriteFile(CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                     int nIndex) {
  m_nEntryKind = 2;
  m_strSourcePath = strSourcePath;
  const int nLevel = LevelOf(run, strEntryName);
  run.SetFileText(strEntryName, nIndex, nLevel ? "Deflate" : "Store");
  if (m_pPacker && m_pPacker->IsQueued(nIndex)) {
    CZipPacker::Result result;
    while (!m_pPacker->Take(nIndex, &result, kWaitSlice))
      if (run.IsStopped()) return kEntryStopped;
    // A file that grew past what is held whole since it was listed is streamed.
    if (result.status != CZipPacker::kTooLarge) return WritePackedEntry(run, strEntryName, nLevel, result);
  }

  HANDLE hSource = OpenSource(strSourcePath);
  if (hSource == INVALID_HANDLE_VALUE) return kSourceUnopened;
  CSourceReader source(hSource);
  m_nHeaderCrc = 0;
  if (m_bEncrypt && !EncryptedCrcOf(run, strSourcePath, &m_nHeaderCrc)) {
    ::CloseHandle(hSource);
    return run.IsStopped() ? kEntryStopped : kSourceUnread;
  }
  ZipEntryInfo info;
  info.dosDate = GetDosTime(strSourcePath);
  if (OpenEntry(m_pState, strEntryName, &info, NULL, 0, NULL, 0, NULL, nLevel ? kMethodDeflated : 0, nLevel) != 0) {
    ::CloseHandle(hSource);
    return kEntryUnfit;
  }

  EntryOutcome outcome = kEntryWritten;
  ULONGLONG nSize = 0;
  uint32_t nCrc = 0;
  if (m_buffer.empty()) m_buffer.resize(kReadSize);
  for (;;) {
    DWORD nRead = 0;
    outcome = run.ReadSource(source, m_buffer.data(), kReadSize, &nRead);
    if (outcome != kEntryWritten || nRead == 0) break;
    nSize += nRead;
    // A source that grew past the limit while it was read.
    if (nSize > kLimit2GB) {
      outcome = kEntryTooLarge;
      break;
    }
    if (m_bEncrypt) nCrc = crc::Crc32(nCrc, m_buffer.data(), nRead);
    if (WriteEntryData(m_pState, m_buffer.data(), nRead) != 0) {
      outcome = kEntryWriteFailed;
      break;
    }
  }
  ::CloseHandle(hSource);
  // The check value in the encryption header came from the first reading; a
  // file that changed in between would fail every reader's password test.
  if (outcome == kEntryWritten && m_bEncrypt && nCrc != m_nHeaderCrc) outcome = kSourceUnread;
  if (outcome != kEntryWritten) {
    AbandonEntry(m_pState);
    return outcome;
  }
  return CloseEntry(m_pState) != 0 ? kEntryWriteFailed : kEntryWritten;
}

EntryOutcome CZipCompress::WritePackedEntry(CWriterRun& run, const CString& strEntryName, int nLevel,
                                            CZipPacker::Result& result) {
  if (result.status == CZipPacker::kCannotOpen) return kSourceUnopened;
  if (result.status != CZipPacker::kPacked) return kSourceUnread;
  if (run.IsStopped()) return kEntryStopped;
  ZipEntryInfo info;
  info.dosDate = GetDosTime(m_strSourcePath);
  // The CRC in the encryption header is that of the bytes themselves, so the
  // source is read once even when the archive is encrypted.
  if (OpenPackedEntry(m_pState, strEntryName, &info, nLevel ? kMethodDeflated : 0, nLevel, result.nCrc, result.nSize) != 0)
    return kEntryUnfit;
  if (WriteEntryData(m_pState, result.data.data(), static_cast<UINT>(result.data.size())) != 0) {
    AbandonEntry(m_pState);
    return kEntryWriteFailed;
  }
  if (CloseEntry(m_pState) != 0) return kEntryWriteFailed;
  run.Progress().Consume(result.nSize);
  return kEntryWritten;
}

int CZipCompress::LevelOf(const CWriterRun& run, const CString& strEntryName) const {
  return run.NonCompress() && run.StoredPatterns().MatchPatternList(GetFileName(strEntryName))
             ? 0
             : ClampLevel(run.Request().options.zip.nLevel);
}

// ---------------------------------------------------------------------------
// The run's hooks

const WriterFormat& CZipCompress::Format() const {
  static const WriterFormat format = [] {
    WriterFormat f;
    f.strExtension = kExtension;
    f.nLimit = kLimit2GB;
    f.nMaxEntries = kMaxEntries;
    f.nCaptions[kRunAll] = IDS_ZIP_WRITER_CAPTION_ALL;
    f.nCaptions[kRunEachFile] = IDS_ZIP_WRITER_CAPTION_EACH_FILE;
    f.nCaptions[kRunEachFolder] = IDS_ZIP_WRITER_CAPTION_EACH_FOLDER;
    for (UINT& nText : f.nCreateFailed) nText = IDS_ZIP_WRITER_CREATE_FAILED;
    f.strTooLarge = UiText(IDS_ZIP_WRITER_TOO_LARGE);
    f.nTooLargeEnds = kTooLargeSource | kTooLargeEntry;
    f.nTooManyNames = IDS_ZIP_WRITER_TOO_MANY_NAMES;
    f.nTooManyEntries = IDS_ZIP_WRITER_TOO_MANY_ENTRIES;
    f.nNameRefused = IDS_ZIP_WRITER_NAME_REFUSED;
    f.bRefusalShowsName = TRUE;
    return f;
  }();
  return format;
}

BOOL CZipCompress::BeginRun(const CompressRequest& request) { return AskPassword(request.options.zip) == 0; }

ULONGLONG CZipCompress::EntryTime(const CString& strPath) { return GetDosTime(strPath); }

BOOL CZipCompress::BeginArchive(const CString& strPath) {
  m_pState = OpenArchive(strPath);
  return m_pState != NULL;
}

void CZipCompress::BeginNames(CWriterRun&) {
  m_pPacker.reset(new CZipPacker);
  m_nLookedAhead = 0;
}

// Queues the archive's next files with the packer until its budget is full. A
// name that cannot be looked at, or is too big to hold whole, is left to the
// stream, which tells its failure in its turn.
void CZipCompress::NextName(CWriterRun& run, size_t) {
  const std::vector<int>& order = run.Order();
  for (; m_nLookedAhead < order.size(); ++m_nLookedAhead) {
    const int nIndex = order[m_nLookedAhead];
    const CString& strName = run.Names()[nIndex];
    if (strName.IsEmpty() || IsFolderName(strName)) continue;
    const CString strPath = SourcePath(run.Request(), strName);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      continue;
    const ULONGLONG nSize = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (nSize > CZipPacker::kMaxEntrySize) continue;
    if (!m_pPacker->Queue(nIndex, strPath, nSize, LevelOf(run, run.Prefix() + strName))) return;
  }
}

// The packer ends before the archive does: a stop or a failure drops what is queued.
void CZipCompress::EndNames(CWriterRun&) { m_pPacker.reset(); }

EntryOutcome CZipCompress::EndArchive(CWriterRun&) {
  ZipWriteState* pState = m_pState;
  m_pState = NULL;
  const int nClosed = CloseArchive(pState, NULL);
  return nClosed == 0 ? kEntryWritten : nClosed == kZipTooLarge ? kEntryTooLarge : kEntryWriteFailed;
}

// After a failed close the archive is gone already, or could not be removed.
BOOL CZipCompress::DiscardArchive() {
  if (!m_pState) return !m_bDiscardFailed;
  ZipWriteState* pState = m_pState;
  m_pState = NULL;
  return DiscardArchive(pState);
}
