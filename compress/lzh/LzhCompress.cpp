// The LZH writer's entries, for the runs of CWriterRun.
//
// Each entry is written once: the room of its header is left, the data follows,
// and the header goes into its room when the data has given its sizes and CRC.
// A source is opened before its entry begins, so a file that cannot be read
// leaves nothing behind that would pass for an empty file. A run that fails
// keeps nothing of its archive.
#include "LzhCompress.h"

#include <afxwin.h>

#include <cstring>

#include "CompressRequest.h"
#include "PathNames.h"
#include "lha/LhaEncoder.h"
#include "UiText.h"
#include "resource.h"

using namespace writer;

namespace {

const char kExtension[] = ".lzh";
const char kMethodStore[] = "-lh0-";
const char kMethodLh5[] = "-lh5-";
// The shortest -lh5- stream (a block of one symbol) takes 7 bytes: no file
// shorter than this comes out smaller.
constexpr LONGLONG kSmallestShrinking = 8;
const char kMethodFolder[] = "-lhd-";
const BYTE kEndMark = 0;

}  // namespace

// The source as the encoder reads it, with its CRC, its length and the progress
// counted on the way; the archive as it writes.
class CLzhCompress::CSourceStream : public CLhaEncoderStream {
public:
  CSourceStream(CLzhCompress& owner, CWriterRun& run, HANDLE hSource) : m_owner(owner), m_run(run), m_source(hSource) {}

  int Read(BYTE* pBuffer, int nLength) override {
    if (m_outcome != kEntryWritten) return -1;
    DWORD nRead = 0;
    m_outcome = m_run.ReadSource(m_source, pBuffer, static_cast<DWORD>(nLength), &nRead);
    if (m_outcome != kEntryWritten) return -1;
    m_nRead += nRead;
    // A source that grew past the limit while it was read.
    if (m_nRead > kLimit2GB) {
      m_outcome = kEntryTooLarge;
      return -1;
    }
    m_nCrc = m_owner.UpdateCrc16(m_nCrc, pBuffer, nRead);
    return static_cast<int>(nRead);
  }

  int Write(const BYTE* pBuffer, int nLength) override {
    if (!m_owner.m_file.Write(pBuffer, static_cast<DWORD>(nLength))) {
      m_bWriteFailed = TRUE;
      return 0;
    }
    return nLength;
  }

  EntryOutcome Result() const {
    if (m_outcome != kEntryWritten) return m_outcome;
    return m_bWriteFailed ? kEntryWriteFailed : kEntryWritten;
  }

  uint16_t m_nCrc = 0;
  ULONGLONG m_nRead = 0;

private:
  CLzhCompress& m_owner;
  CWriterRun& m_run;
  CSourceReader m_source;
  EntryOutcome m_outcome = kEntryWritten;  // of the reading
  BOOL m_bWriteFailed = FALSE;
};

CLzhCompress::CLzhCompress() = default;

CLzhCompress::~CLzhCompress() {}

// ---------------------------------------------------------------------------
// Entries

EntryOutcome CLzhCompress::WriteData(CWriterRun& run, HANDLE hSource, BOOL bStore) {
  CSourceStream stream(*this, run, hSource);
  CLhaEncoder encoder;
  int nResult = bStore ? encoder.Store(&stream) : encoder.Encode(&stream);
  // Without the encoder's work areas nothing has been read or written yet: the
  // file goes in stored rather than not at all.
  if (nResult != 0 && !bStore) {
    memcpy(&m_header[2], kMethodStore, 5);
    nResult = encoder.Store(&stream);
  }
  if (nResult != 0) return kEntryWriteFailed;
  const EntryOutcome outcome = stream.Result();
  if (outcome != kEntryWritten) return outcome;
  m_nSize = static_cast<DWORD>(stream.m_nRead);
  m_nCrc = stream.m_nCrc;
  return kEntryWritten;
}

EntryOutcome CLzhCompress::WriteEntry(CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                      int nIndex, DWORD nTime) {
  const BOOL bFolder = strSourcePath.IsEmpty();
  HANDLE hSource = INVALID_HANDLE_VALUE;
  const char* pszMethod = kMethodFolder;
  if (!bFolder) {
    const CString strFileName = GetFileName(strEntryName);
    pszMethod = m_bStoreAll || (run.NonCompress() && run.StoredPatterns().MatchPatternList(strFileName)) ? kMethodStore
                                                                                               : kMethodLh5;
    hSource = OpenSource(strSourcePath);
    if (hSource == INVALID_HANDLE_VALUE) return kSourceUnopened;
    // A file too small for -lh5- to shrink goes in stored, as LHA writes it: an
    // -lh5- stream of nothing is refused by 7-Zip, and one of a single repeated
    // byte (a block of one symbol) by libarchive.
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(hSource, &size) && size.QuadPart < kSmallestShrinking) pszMethod = kMethodStore;
    run.SetFileText(strEntryName, nIndex, pszMethod);
  }
  m_nEntryKind = bFolder ? kKindFolder : kKindFile;
  m_nSize = 0;
  m_nCrc = 0;
  m_nTime = nTime;
  writer::NameBytes nNameBytes = writer::kNameCp932;
  const std::string strArchiveName = ArchiveName(strEntryName, &nNameBytes);
  const int nHeaderSize = PrepareHeader(m_nRunLevel, strArchiveName, nNameBytes, pszMethod);
  if (nHeaderSize == 0) {
    if (hSource != INVALID_HANDLE_VALUE) ::CloseHandle(hSource);
    return m_nRunLevel == 0 ? kNameRefused : kEntryUnfit;
  }
  m_nOffset = m_file.Position();
  // The header's room, filled in when the data is known.
  EntryOutcome outcome =
      m_file.Write(m_header.data(), static_cast<DWORD>(nHeaderSize)) ? kEntryWritten : kEntryWriteFailed;
  if (outcome == kEntryWritten && !bFolder) outcome = WriteData(run, hSource, pszMethod == kMethodStore);
  if (hSource != INVALID_HANDLE_VALUE) ::CloseHandle(hSource);
  m_nDataEnd = m_file.Position();
  if (outcome == kEntryWritten && m_nDataEnd > kLimit2GB) outcome = kEntryTooLarge;
  if (outcome == kEntryWritten && !WriteHeader(m_nRunLevel, m_file)) outcome = kEntryWriteFailed;
  if (outcome != kEntryWritten) m_file.TruncateTo(m_nOffset);
  return outcome;
}

// ---------------------------------------------------------------------------
// The run's hooks

const WriterFormat& CLzhCompress::Format() const {
  static const WriterFormat format = [] {
    WriterFormat f;
    f.strExtension = kExtension;
    f.nLimit = kLimit2GB;
    f.nCaptions[kRunAll] = IDS_LZH_WRITER_CAPTION_ALL;
    f.nCaptions[kRunEachFile] = IDS_LZH_WRITER_CAPTION_EACH_FILE;
    f.nCaptions[kRunEachFolder] = IDS_LZH_WRITER_CAPTION_EACH_FOLDER;
    f.nCreateFailed[kRunAll] = IDS_LZH_WRITER_CREATE_FAILED_ALL;
    f.nCreateFailed[kRunEachFile] = IDS_LZH_WRITER_CREATE_FAILED_EACH_FILE;
    f.nCreateFailed[kRunEachFolder] = IDS_LZH_WRITER_CREATE_FAILED_EACH_FOLDER;
    f.strTooLarge = UiText(IDS_LZH_WRITER_TOO_LARGE);
    f.nTooLargeEnds = kTooLargeRun | kTooLargeEntry;
    f.nNameRefused = IDS_LZH_WRITER_NAME_TOO_LONG;
    return f;
  }();
  return format;
}

BOOL CLzhCompress::BeginRun(const CompressRequest& request) {
  m_bStoreAll = request.options.lzh.nLevel == 1;
  const short nHeader = request.options.lzh.nHeader;
  m_nRunLevel = nHeader == 0 || nHeader == 1 ? nHeader : 2;
  return TRUE;
}

BOOL CLzhCompress::TakesName(const CString& strEntryName) {
  return m_nRunLevel != 0 || ArchiveName(strEntryName).size() <= kMaxLevel0Name;
}

ULONGLONG CLzhCompress::EntryTime(const CString& strPath) {
  return m_nRunLevel == 2 ? GetUnixTime(strPath) : GetDosTime(strPath);
}

BOOL CLzhCompress::BeginArchive(const CString& strPath) { return m_file.Create(strPath); }

EntryOutcome CLzhCompress::WriteFolder(CWriterRun& run, const CString& strEntryName, ULONGLONG nTime) {
  return WriteEntry(run, strEntryName, CString(), 0, static_cast<DWORD>(nTime));
}

EntryOutcome CLzhCompress::WriteFile(CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                     int nIndex) {
  return WriteEntry(run, strEntryName, strSourcePath, nIndex, static_cast<DWORD>(EntryTime(strSourcePath)));
}

EntryOutcome CLzhCompress::EndArchive(CWriterRun&) {
  if (m_file.Position() + 1 > kLimit2GB) return kEntryTooLarge;
  return m_file.Write(&kEndMark, 1) && m_file.Commit() ? kEntryWritten : kEntryWriteFailed;
}

BOOL CLzhCompress::DiscardArchive() { return m_file.Discard(); }
