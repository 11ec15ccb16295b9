// The TAR family's entries, for the runs of CWriterRun.
//
// A source is opened, and its length taken, before its header is written, so no
// header promises data that is not there. An archive that cannot be finished
// whole (a source that cannot be opened or read to the length in its header, a
// failed write, the size limit, a stop) is removed.
#include "TarCompress.h"

#include <afxwin.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <vector>

#include "CompressRequest.h"
#include "Files.h"
#include "StoredName.h"
#include "UiText.h"
#include "resource.h"

using namespace writer;

namespace {

const char kLongLinkName[] = "././@LongLink";
const char kPaxHeaderName[] = "././@PaxHeader";

// The name field holds this many bytes and a NUL; longer names go into a
// long-name record.
const size_t kNameField = 99;
const DWORD kReadSize = 1048576;
const DWORD kEndBlocks = 2;

// An octal number right-aligned in nWidth characters with leading blanks.
void PutOctal(BYTE* p, size_t nWidth, ULONGLONG nValue) {
  for (size_t i = nWidth; i-- > 0;) {
    p[i] = nValue || i == nWidth - 1 ? static_cast<BYTE>('0' + (nValue & 7)) : ' ';
    nValue >>= 3;
  }
}

void PutText(BYTE* p, const char* lpszText) { memcpy(p, lpszText, strlen(lpszText)); }

bool IsAscii(const std::string& str) {
  for (unsigned char c : str)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

CTarCompress::CTarCompress() : CTarCompress(kTar) {}

CTarCompress::CTarCompress(Kind kind) : m_nKind(kind) {
  m_strExtension = kind == kTgz ? ".tar.gz" : kind == kTbz ? ".tar.bz2" : ".tar";
}

CTarCompress::~CTarCompress() {}

CTgzCompress::CTgzCompress() : CTarCompress(kTgz) {}

CTbzCompress::CTbzCompress() : CTarCompress(kTbz) {}

// ---------------------------------------------------------------------------
// Streams

BOOL CTarCompress::OpenStream(LPCTSTR lpszPath, CStreamOutput::Kind kind, int nLevel) {
  m_strArchivePath = lpszPath;
  return m_output.Create(lpszPath, kind, nLevel);
}

BOOL CTarCompress::Open(LPCTSTR lpszPath) { return OpenStream(lpszPath, CStreamOutput::kPlain, 0); }

BOOL CTgzCompress::Open(LPCTSTR lpszPath) { return OpenStream(lpszPath, CStreamOutput::kGzip, m_nGZipLevel); }

BOOL CTbzCompress::Open(LPCTSTR lpszPath) { return OpenStream(lpszPath, CStreamOutput::kBzip2, m_nBZip2Block); }

BOOL CTarCompress::Write(const void* pData, DWORD nLength) { return m_output.Write(pData, nLength); }

// ---------------------------------------------------------------------------
// Headers

// "<length> <key>=<value>\n", the length counting its own digits.
std::string CTarCompress::PaxRecord(const char* lpszKey, const std::string& strValue) {
  const size_t nBody = 1 + strlen(lpszKey) + 1 + strValue.size() + 1;
  size_t nLength = nBody + 1;
  while (std::to_string(nLength).size() + nBody != nLength) ++nLength;
  return std::to_string(nLength) + " " + lpszKey + "=" + strValue + "\n";
}

std::string CTarCompress::ArchiveName(const CString& strName) { return Cp932Name(strName, kBackslashIsCharacter); }

DWORD CTarCompress::HeaderChecksum(const BYTE* pBlock) {
  DWORD nSum = 8 * ' ';
  for (int i = 0; i < 148; ++i) nSum += pBlock[i];
  for (int i = 156; i < kBlockSize; ++i) nSum += pBlock[i];
  return nSum;
}

void CTarCompress::BuildHeader(BYTE* pBlock, const std::string& strName, EntryType type, ULONGLONG nSize,
                               ULONGLONG nTime, BOOL bExecutable) {
  memset(pBlock, 0, kBlockSize);
  memcpy(pBlock, strName.data(), std::min(strName.size(), kNameField));
  PutText(pBlock + 100, type == kFolder ? " 40777 " : bExecutable ? "100777 " : "100666 ");
  PutText(pBlock + 108, "000000 ");
  PutText(pBlock + 116, "000000 ");
  PutOctal(pBlock + 124, 11, type == kFolder ? 0 : nSize);
  pBlock[135] = ' ';
  PutOctal(pBlock + 136, 11, nTime);
  pBlock[147] = ' ';
  pBlock[156] = static_cast<BYTE>(type);
  PutText(pBlock + 257, "ustar");
  PutText(pBlock + 263, "00");
  PutText(pBlock + 265, "Administrator");
  // A blank, the sum, a blank and a NUL. Only a header of unusual bytes sums to
  // six octal digits; those take the field without the blanks.
  const unsigned nSum = static_cast<unsigned>(HeaderChecksum(pBlock));
  char szSum[16];
  snprintf(szSum, sizeof szSum, nSum <= 077777 ? " %o " : "%06o", nSum);
  memcpy(pBlock + 148, szSum, strlen(szSum) + 1);
}

EntryOutcome CTarCompress::CheckWritten(BOOL bWritten) const {
  if (!bWritten) return kEntryWriteFailed;
  // The program's own readers take no archive of 1 GB or more.
  return m_output.OutputSize() > kLimit1GB ? kEntryTooLarge : kEntryWritten;
}

EntryOutcome CTarCompress::WriteHeader(const CString& strEntryName, EntryType type, ULONGLONG nSize, ULONGLONG nTime,
                                       BOOL bExecutable) {
  const std::string strName = ArchiveName(strEntryName);
  BYTE block[kBlockSize];
  // Tools that do not read code page 932 take a name that is not plain ASCII from
  // a pax record in UTF-8. It comes before the long-name record: bsdtar applies
  // the records from the header outwards, so the first one wins. A name that is
  // no text has no UTF-8 form: its header holds the disk's bytes alone.
  std::string strUnicode;
  if (UnicodeName(strEntryName, kBackslashIsCharacter, &strUnicode) && !IsAscii(strUnicode)) {
    const EntryOutcome outcome = WriteRecord(kPaxHeaderName, kPaxHeader, PaxRecord("path", strUnicode), nTime, bExecutable);
    if (outcome != kEntryWritten) return outcome;
  }
  // The record holds the whole name and its NUL, in as many blocks as it takes.
  if (strName.size() > kNameField) {
    const EntryOutcome outcome =
        WriteRecord(kLongLinkName, kLongName, std::string(strName.c_str(), strName.size() + 1), nTime, bExecutable);
    if (outcome != kEntryWritten) return outcome;
  }
  BuildHeader(block, strName, type, nSize, nTime, bExecutable);
  return CheckWritten(Write(block, kBlockSize));
}

EntryOutcome CTarCompress::WriteRecord(const char* lpszHeaderName, EntryType type, const std::string& strData,
                                       ULONGLONG nTime, BOOL bExecutable) {
  BYTE block[kBlockSize];
  BuildHeader(block, lpszHeaderName, type, strData.size(), nTime, bExecutable);
  const DWORD nLength = static_cast<DWORD>(strData.size());
  return CheckWritten(Write(block, kBlockSize) && Write(strData.data(), nLength) &&
                      m_output.WriteZeros((kBlockSize - nLength % kBlockSize) % kBlockSize));
}

// ---------------------------------------------------------------------------
// The run's hooks

const WriterFormat& CTarCompress::Format() const {
  static const auto make = [](const char* lpszName, const char* lpszExtension, const UINT* pnCaptions) {
    WriterFormat f;
    f.strExtension = lpszExtension;
    f.nLimit = kLimit1GB;
    for (int i = 0; i < 3; ++i) f.nCaptions[i] = pnCaptions[i];
    f.nCreateFailed[kRunAll] = IDS_TAR_WRITER_CREATE_FAILED_ALL;
    f.nCreateFailed[kRunEachFile] = IDS_TAR_WRITER_CREATE_FAILED_EACH_FILE;
    f.nCreateFailed[kRunEachFolder] = IDS_TAR_WRITER_CREATE_FAILED_EACH_FOLDER;
    f.strTooLarge.Format(IDS_TAR_WRITER_TOO_LARGE, lpszName);
    f.nTooLargeEnds = kTooLargeSource | kTooLargeEntry | kTooLargeEnd;
    f.bFolderSizeFirst = TRUE;
    return f;
  };
  static const UINT kTarCaptions[] = {IDS_TAR_WRITER_CAPTION_ALL, IDS_TAR_WRITER_CAPTION_EACH_FILE,
                                      IDS_TAR_WRITER_CAPTION_EACH_FOLDER};
  static const UINT kTbzCaptions[] = {IDS_TBZ_WRITER_CAPTION_ALL, IDS_TBZ_WRITER_CAPTION_EACH_FILE,
                                      IDS_TBZ_WRITER_CAPTION_EACH_FOLDER};
  static const UINT kTgzCaptions[] = {IDS_TGZ_WRITER_CAPTION_ALL, IDS_TGZ_WRITER_CAPTION_EACH_FILE,
                                      IDS_TGZ_WRITER_CAPTION_EACH_FOLDER};
  static const WriterFormat tar = make("TAR", ".tar", kTarCaptions);
  static const WriterFormat tbz = make("TBZ", ".tar.bz2", kTbzCaptions);
  static const WriterFormat tgz = make("TGZ", ".tar.gz", kTgzCaptions);
  return m_nKind == kTgz ? tgz : m_nKind == kTbz ? tbz : tar;
}

BOOL CTarCompress::BeginRun(const CompressRequest& request) {
  m_nGZipLevel = request.options.gzip.nLevel;
  m_nBZip2Block = request.options.bzip2.nBlock;
  return TRUE;
}

ULONGLONG CTarCompress::EntryTime(const CString& strPath) { return UnixTimeOf(strPath); }

BOOL CTarCompress::BeginArchive(const CString& strPath) { return Open(strPath); }

EntryOutcome CTarCompress::WriteFolder(CWriterRun&, const CString& strEntryName, ULONGLONG nTime) {
  return WriteHeader(strEntryName, kFolder, 0, nTime, FALSE);
}

EntryOutcome CTarCompress::WriteFile(CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                     int nIndex) {
  run.SetFileText(strEntryName, nIndex, "");
  HANDLE hSource = OpenSource(strSourcePath);
  if (hSource == INVALID_HANDLE_VALUE) return kSourceUnopened;
  CSourceReader source(hSource);
  if (!source.IsSized()) {
    ::CloseHandle(hSource);
    return kSourceUnopened;
  }
  // The header holds the length the file has now; a file that grows while it
  // is read gives that much of it.
  const ULONGLONG nSize = source.Size();
  if (nSize > kLimit1GB) {
    ::CloseHandle(hSource);
    return kEntryTooLarge;
  }
  const BOOL bExecutable = !GetExeType(strSourcePath).IsEmpty();
  EntryOutcome outcome = WriteHeader(strEntryName, kFile, nSize, UnixTimeOf(hSource), bExecutable);
  if (m_buffer.empty()) m_buffer.resize(kReadSize);
  for (ULONGLONG nLeft = nSize; outcome == kEntryWritten && nLeft;) {
    DWORD nRead = 0;
    outcome = run.ReadSource(source, m_buffer.data(), static_cast<DWORD>(std::min<ULONGLONG>(nLeft, kReadSize)),
                             &nRead);
    if (outcome != kEntryWritten) break;
    nLeft -= nRead;
    outcome = CheckWritten(Write(m_buffer.data(), nRead));
  }
  ::CloseHandle(hSource);
  if (outcome == kEntryWritten && nSize % kBlockSize)
    outcome = CheckWritten(m_output.WriteZeros(static_cast<DWORD>(kBlockSize - nSize % kBlockSize)));
  return outcome;
}

EntryOutcome CTarCompress::EndArchive(CWriterRun&) {
  const EntryOutcome ended = CheckWritten(m_output.WriteZeros(kEndBlocks * kBlockSize));
  // A gzip header carries the time the archive was finished.
  if (ended == kEntryWritten && m_output.Finish(static_cast<DWORD>(UnixNow()))) return kEntryWritten;
  return ended == kEntryTooLarge ? kEntryTooLarge : kEntryWriteFailed;
}

BOOL CTarCompress::DiscardArchive() { return m_output.Discard(); }
