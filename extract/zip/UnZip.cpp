#include "UnZip.h"

#include <afxwin.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>

#include "../ArchiveLister.h"
#include "BrineFarrowApp.h"
#include "PasswordDlg.h"
#include "JobProgress.h"
#include "Crc32.h"
#include "ZipCentral.h"
#include "win/text.h"
#include "zip/Inflate64.h"
#include "zip/ZipLegacy.h"
#include "UiText.h"
#include "resource.h"

namespace {

const size_t kBufferSize = 102400;  // header names and packed pieces
// Entries past this size are read, or read and inflated, by a worker while the pieces
// before are written; below it the handing over costs more than it saves.
const ULONGLONG kOverlapFrom = 1u << 20;

const size_t kStubSearch = 102400;
// Whole entries are read and written in steps of this size, so that the stop
// button and the progress count still move within a large entry.
const size_t kWholeStep = 8u << 20;
const ULONGLONG kSizeLimit = 1ull << 31;
const ULONGLONG kUnlimited = ULLONG_MAX;
const int kPasswordTries = 3;
const int kMaxPasswordChars = 128;
const int kPasswordCharsKept = 127;

const UINT kLimitMessage = IDS_ZIP_SIZE_LIMIT;
const UINT kWrongPassword = IDS_ZIP_WRONG_PASSWORD;
const UINT kPasswordPrompt = IDS_ZIP_PASSWORD_PROMPT;
const UINT kPasswordCancelledLine = IDS_ZIP_LOG_PASSWORD_CANCELLED;
const UINT kDeflate64Refusal = IDS_ZIP_DEFLATE64_REFUSAL;
const UINT kNoEntriesRefusal = IDS_ZIP_NO_ENTRIES_REFUSAL;
// ZIP names part their levels with '/' alone; the log names the file written.
const ReaderFormat kFormat = {IDS_ZIP_CAPTION_ALL, IDS_ZIP_CAPTION_SELECTED, IDS_ZIP_CAPTION_OPEN, "/", FALSE, FALSE};
const UINT kUnsupportedLine = IDS_ZIP_LOG_UNSUPPORTED;
const UINT kForeignCipherLine = IDS_ZIP_LOG_FOREIGN_CIPHER;
const UINT kNulNameLine = IDS_ZIP_LOG_NUL_NAME;
// Entries whose headers lie inside another entry's data, as zip bombs overlap them:
// their bytes are that entry's, and are not written twice. One line for the archive
// tells how many; a bomb lists thousands.
const UINT kHiddenLine = IDS_ZIP_LOG_HIDDEN;
// Entries the directory lists and the walk never met are named up to this many; the
// rest of a cut archive of thousands is one line that counts them.
const size_t kMaxUnmetLines = 100;
const UINT kMoreUnmetLine = IDS_ZIP_LOG_MORE_UNMET;

}  // namespace

CUnZip::CUnZip()
    : CExtractRun(kFormat), m_pBuffer(new unsigned char[kBufferSize]),
      m_nHeaderOffset(0), m_nDataStart(0), m_nDataEnd(0), m_bDataPastEnd(FALSE), m_bLengthUnknown(FALSE),
      m_bStoredLengthUnknown(FALSE), m_nPackedLeft(0), m_nWritten(0), m_nCrc(0), m_bEncrypted(FALSE),
      m_bHeadersDisagree(FALSE), m_bLink(FALSE), m_bFolder(FALSE), m_pWhole(NULL), m_nWholeSize(0), m_nCentral(zipfmt::kCentralMissing),
      m_bByDirectory(FALSE), m_nWalkEnd(0), m_nNextRecord(0), m_nMetEnd(0) {}

CUnZip::~CUnZip() {
  EndRun();
  delete[] m_pBuffer;
}

// ---------------------------------------------------------------------------
// The header walk.

int CUnZip::ReadNextHeader() {
  int nMatched = 0;
  for (;;) {
    const int c = m_input.ReadByte();
    if (c < 0) return 0;
    if (c == 'P') {
      nMatched = 1;
    } else if ((c == 'K' && nMatched == 1) || (c == 3 && nMatched == 2)) {
      ++nMatched;
    } else if (c == 4 && nMatched == 3) {
      m_nHeaderOffset = m_input.Tell() - 4;
      // The central directory and the comment behind it hold no entries, whatever
      // their bytes look like.
      if (m_nHeaderOffset >= m_nWalkEnd) return 0;
      const int nHeader = ReadLocalHeader();
      if (nHeader != kHeaderNone && nHeader != kHeaderFiller) {
        if (m_bWholeWalk && !m_bLengthUnknown && !m_bDataPastEnd) MarkInData();
        MeetInCentral();
      }
      if (nHeader == kHeaderEntry) return 1;
      if (nHeader == kHeaderNulName) {
        LeaveNulNamed();
        nMatched = 0;
        continue;
      }
      // A stray signature inside other data: look on from just after it. A header
      // without a name is the filler that aligning tools put between entries: the
      // next header follows its extra field.
      if (nHeader == kHeaderNone) m_input.Seek(m_nHeaderOffset + 4);
      nMatched = 0;
    } else {
      nMatched = 0;
    }
  }
}

int CUnZip::ReadRecordedHeader() {
  while (m_nNextRecord < m_central.size()) {
    const size_t i = m_nNextRecord++;
    const zipfmt::CentralEntry& record = m_central[i];
    // The records that share a local header were all held against it with the first.
    if (i > 0 && record.nLocalOffset == m_central[i - 1].nLocalOffset) continue;
    if (record.nLocalOffset < m_nMetEnd) {
      // Inside the data of an entry before it, as zip bombs overlap them: its bytes
      // are that entry's, and are not written twice.
      for (size_t j = i; m_bWholeWalk && j < m_central.size() && m_central[j].nLocalOffset == record.nLocalOffset; ++j)
        m_centralInData[j] = true;
      continue;
    }
    // A record whose local header is not there names an entry the walk never meets,
    // which the whole-archive walk tells at its end.
    m_nHeaderOffset = record.nLocalOffset;
    unsigned char signature[4];
    if (!m_input.Seek(m_nHeaderOffset) || m_input.Read(signature, sizeof(signature)) < sizeof(signature) ||
        memcmp(signature, "PK\3\4", 4) != 0 || !ReadLocalFields())
      continue;
    MeetInCentral();
    if (m_bHeadersDisagree) return 1;
    TakeRecord(m_record);
    if (!m_bHeadersDisagree && !m_bDataPastEnd) m_nMetEnd = std::max<ULONGLONG>(m_nMetEnd, m_nDataEnd);
    if (m_strNameField.find('\0') == std::string::npos) return 1;
    LeaveNulNamed();
  }
  return 0;
}

void CUnZip::LeaveNulNamed() {
  // Written under the part before the NUL it would be another file than the one
  // named: it is left, and only the extracting walk says so.
  if (m_bWholeWalk) AppendErrorLog(UiText(kNulNameLine) + m_strEntryName + "\r\n");
  SkipData(m_bWholeWalk);
}

BOOL CUnZip::ReadLocalFields() {
  unsigned char fixed[zipfmt::kLocalFixedSize];
  if (m_input.Read(fixed, sizeof(fixed)) < sizeof(fixed)) return FALSE;
  m_header = zipfmt::DecodeLocalFixed(fixed);
  if (m_input.Read(m_pBuffer, m_header.nNameLength) < m_header.nNameLength) return FALSE;
  m_strNameField.assign(reinterpret_cast<const char*>(m_pBuffer), m_header.nNameLength);
  if (m_input.Read(m_pBuffer, m_header.nExtraLength) < m_header.nExtraLength) return FALSE;
  zipfmt::ApplyZip64Extra(m_header, m_pBuffer, m_header.nExtraLength);
  m_name = zipfmt::NameFieldsOf(m_header.nFlags, reinterpret_cast<const unsigned char*>(m_strNameField.data()),
                                m_strNameField.size(), m_pBuffer, m_header.nExtraLength);
  m_strEntryName = m_name.strName.c_str();
  m_nDataStart = m_input.Tell();
  m_nDataEnd = m_nDataStart + m_header.nPackedSize;
  m_bDataPastEnd = m_nDataEnd > m_input.GetLength();
  m_bLengthUnknown = FALSE;
  m_bStoredLengthUnknown = FALSE;
  return TRUE;
}

int CUnZip::ReadLocalHeader() {
  if (!ReadLocalFields()) return kHeaderNone;
  const unsigned char* pName = reinterpret_cast<const unsigned char*>(m_strNameField.data());
  const size_t nNameBytes = m_strNameField.size();
  // Without a name: the filler that aligning tools write, stored and empty, or stray bytes.
  if (nNameBytes == 0)
    return m_header.nMethod == zipfmt::kMethodStore && m_header.nCrc == 0 && m_header.nPackedSize == 0 &&
                   m_header.nSize == 0
               ? kHeaderFiller
               : kHeaderNone;
  const BOOL bForeign = zipfmt::IsForeignMethodHeader(m_header, pName, nNameBytes);
  const BOOL bNulName = !bForeign && zipfmt::IsNulNamedHeader(m_header, pName, nNameBytes);
  if (!bForeign && !bNulName && !zipfmt::IsUsableHeader(m_header, pName, nNameBytes)) return kHeaderNone;
  // An entry of another method or with a NUL in its name is only believed when its
  // data lies in the file.
  if ((bForeign || bNulName) && m_bDataPastEnd) return kHeaderNone;
  // Streamed entries carry their sizes after the data (0 before it, or 0xFFFFFFFF where
  // they are ZIP64's); deflate data ends by itself.
  const BOOL bSizesAfter = (m_header.nFlags & zipfmt::kFlagLengthAtEnd) &&
                           (m_header.nPackedSize == 0 || m_header.nPackedSize == 0xFFFFFFFFu);
  if (bSizesAfter) {
    m_nDataEnd = m_nDataStart;
    m_bDataPastEnd = FALSE;
  }
  m_bLengthUnknown =
      bSizesAfter && (m_header.nMethod == zipfmt::kMethodDeflate || m_header.nMethod == zipfmt::kMethodDeflate64);
  // Stored data does not: without the directory only an empty entry's descriptor,
  // right behind the header, tells where it ends.
  m_bStoredLengthUnknown = bSizesAfter && m_header.nMethod == zipfmt::kMethodStore && !EmptyDescriptorFollows();
  return bNulName ? kHeaderNulName : kHeaderEntry;
}

BOOL CUnZip::EmptyDescriptorFollows() {
  unsigned char descriptor[16];
  const size_t nRead = m_input.Read(descriptor, sizeof(descriptor));
  m_input.Seek(m_nDataStart);
  static const unsigned char zeros[12] = {};
  const size_t nAt = nRead >= 4 && memcmp(descriptor, "PK\7\x08", 4) == 0 ? 4 : 0;
  return nRead >= nAt + 12 && memcmp(descriptor + nAt, zeros, 12) == 0;
}

void CUnZip::TakeRecord(const zipfmt::CentralRecord& record) {
  // The local header may leave the CRC and sizes to a descriptor after the data (0,
  // or 0xFFFFFFFF where a ZIP64 field was to hold them); any it gives are the record's.
  const BOOL bSizesAfter = (m_header.nFlags & zipfmt::kFlagLengthAtEnd) != 0;
  auto agrees = [bSizesAfter](uint32_t nLocal, uint32_t nCentral) {
    return nLocal == nCentral || (bSizesAfter && (nLocal == 0 || nLocal == 0xFFFFFFFFu));
  };
  if (m_header.nMethod != record.nMethod || !agrees(m_header.nCrc, record.nCrc) ||
      !agrees(m_header.nPackedSize, record.nPackedSize) || !agrees(m_header.nSize, record.nSize)) {
    m_bHeadersDisagree = TRUE;
    m_strCentralName = m_strEntryName;
    return;
  }
  m_header.nCrc = record.nCrc;
  m_header.nPackedSize = record.nPackedSize;
  m_header.nSize = record.nSize;
  m_nDataEnd = m_nDataStart + m_header.nPackedSize;
  m_bDataPastEnd = m_nDataEnd > m_input.GetLength();
}

void CUnZip::SkipData(BOOL bCountDown) {
  if (m_bByDirectory) {
    // The next entry's header is found through its record.
    if (bCountDown && !m_bDataPastEnd) CountDown(m_nRemaining, m_header.nPackedSize);
    return;
  }
  if (m_bLengthUnknown || m_bStoredLengthUnknown || m_bDataPastEnd) {
    // Where the data ends is unknown: the walk finds the next header by scanning.
    m_input.Seek(m_nDataStart);
    return;
  }
  m_input.Seek(m_nDataEnd);
  if (bCountDown) CountDown(m_nRemaining, m_header.nPackedSize);
}

ULONGLONG CUnZip::SkipSfxStub() {
  m_input.Seek(0);
  const size_t nRead = m_input.Read(m_pBuffer, kStubSearch);
  ULONGLONG nStart = 0;
  if (nRead > 6 && m_pBuffer[0] == 'M' && m_pBuffer[1] == 'Z') {
    for (size_t i = 2; i + 4 <= nRead; ++i) {
      if (m_pBuffer[i] == 'P' && m_pBuffer[i + 1] == 'K' && m_pBuffer[i + 2] == 3 && m_pBuffer[i + 3] == 4) {
        nStart = i;
        break;
      }
    }
  }
  m_input.Seek(nStart);
  return m_input.GetLength() - nStart;
}

BOOL CUnZip::NextEntry() {
  if (!(m_bByDirectory ? ReadRecordedHeader() : ReadNextHeader())) return FALSE;
  const CString strLast = m_strEntryName.Right(1);
  // A folder its attributes alone mark is named as a folder, for the listing and the
  // pre-scan as for the run.
  if (m_bFolder && !m_bLink && strLast != "/" && strLast != "\\") m_strEntryName += "/";
  m_entry.strName = m_strEntryName;
  m_entry.nKind = m_bLink                                              ? ReaderEntry::kLink
                  : m_bFolder || strLast == "/" || strLast == "\\" ? ReaderEntry::kFolder
                                                                      : ReaderEntry::kFile;
  m_entry.nCounted = m_bDataPastEnd ? 0 : m_header.nPackedSize;
  m_entry.strLevel = zipfmt::MethodName(m_header.nMethod);
  // A file takes its time as it is closed, a folder once the run has written what it holds.
  FILETIME ftLocal;
  m_entry.bHasTime = DosDateTimeToFileTime(m_header.nDosDate, m_header.nDosTime, &ftLocal) &&
                     LocalFileTimeToFileTime(&ftLocal, &m_entry.ftTime);
  return TRUE;
}

PrescanResult CUnZip::Prescan() {
  m_nTotal = SkipSfxStub();
  const ULONGLONG nStart = m_input.Tell();
  CPrescanWalk walk;
  PrescanResult result;
  while (NextEntry()) {
    if (m_header.nMethod == zipfmt::kMethodDeflate64) {
      AppendErrorLog(UiText(kDeflate64Refusal));
      result.bRefused = TRUE;
      return result;
    }
    AddToPrescan(walk);
    SkipData(FALSE);
  }
  result = walk.Finish(Options());
  if (m_bByDirectory && m_central.empty()) {
    // An empty archive: nothing to write, nothing to say, no folder to make.
    result.bRefused = TRUE;
  } else if (result.nEntries == 0 && !m_bByDirectory) {
    AppendErrorLog(UiText(kNoEntriesRefusal));
    result.bRefused = TRUE;
  }
  m_input.Seek(nStart);
  BeginWalk();
  return result;
}

BOOL CUnZip::RestartWalk() {
  BeginWalk();
  return m_input.Seek(0);
}

void CUnZip::BeginWalk() {
  m_nNextRecord = 0;
  m_nMetEnd = 0;
}

// ---------------------------------------------------------------------------
// The runs.

BOOL CUnZip::OpenArchive(const CString& strPath) {
  if (!OpenWithLimit(strPath, kSizeLimit, UiText(kLimitMessage))) return FALSE;
  // Selected entries too are held against the directory: it alone tells a link.
  ReadCentral(strPath);
  return TRUE;
}

void CUnZip::WalkEnded(BOOL bWholeRun) {
  if (bWholeRun) CheckAgainstCentral();
}

zipfmt::ReadAtFunction CUnZip::DirectoryAt() {
  return [this](uint64_t nPos, unsigned char* p, size_t n) {
    return m_directory.Seek(nPos) ? m_directory.Read(p, n) : 0;
  };
}

void CUnZip::ReadCentral(LPCTSTR lpszPath) {
  // The directory is read through an input of its own, whose buffer stays on the
  // records while the walk reads the entries' data.
  m_directory.Open(lpszPath);
  uint64_t nDirectoryStart = 0;
  m_nCentral = zipfmt::ReadCentralDirectory(DirectoryAt(), m_input.GetLength(), &m_central, &nDirectoryStart);
  m_bByDirectory = m_nCentral == zipfmt::kCentralWhole;
  m_nWalkEnd = nDirectoryStart;
  // In place, records of one local header in the directory's order: a copy for a
  // stable sort would double what a directory of a million records takes.
  std::sort(m_central.begin(), m_central.end(), [](const zipfmt::CentralEntry& a, const zipfmt::CentralEntry& b) {
    return a.nLocalOffset != b.nLocalOffset ? a.nLocalOffset < b.nLocalOffset : a.nRecordPos < b.nRecordPos;
  });
  m_centralMet.assign(m_central.size(), false);
  m_centralInData.assign(m_central.size(), false);
  BeginWalk();
  m_input.Seek(0);  // where every walk begins
}

size_t CUnZip::MeetInCentral() {
  m_bHeadersDisagree = FALSE;
  m_bLink = FALSE;
  m_bFolder = FALSE;
  auto first = std::lower_bound(m_central.begin(), m_central.end(), m_nHeaderOffset,
                                [](const zipfmt::CentralEntry& entry, ULONGLONG nOffset) {
                                  return entry.nLocalOffset < nOffset;
                                });
  const zipfmt::NameKey key = zipfmt::KeyOf(m_name);
  const bool bEncrypted = (m_header.nFlags & zipfmt::kFlagEncrypted) != 0;
  auto agreed = m_central.end();
  auto it = first;
  for (; it != m_central.end() && it->nLocalOffset == m_nHeaderOffset && agreed == m_central.end(); ++it) {
    if (zipfmt::ReadCentralRecord(DirectoryAt(), *it, &m_record) && !zipfmt::NamesDisagree(m_record.key, key) &&
        ((m_record.nKind & zipfmt::CentralRecord::kEncrypted) != 0) == bEncrypted)
      agreed = it;
  }
  if (it == first) return m_central.size();
  if (agreed == m_central.end()) {
    // The directory keeps this entry under another name, or says otherwise whether it
    // is encrypted: one of the two headers is damaged, and the entry is not written
    // under a name that may be wrong, nor asked a password for that it may not have.
    m_bHeadersDisagree = TRUE;
    m_strCentralName = zipfmt::CentralName(DirectoryAt(), *first).c_str();
    agreed = first;
  } else if (m_record.key.bUnicodePath && !m_name.bUnicodePath) {
    // The directory's own Unicode Path names the entry where the local header has none
    // this reader knows.
    const std::string strName = zipfmt::CentralName(DirectoryAt(), *agreed);
    if (!strName.empty()) m_strEntryName = strName.c_str();
  }
  m_bLink = !m_bHeadersDisagree && (m_record.nKind & zipfmt::CentralRecord::kLink);
  m_bFolder = !m_bHeadersDisagree && (m_record.nKind & zipfmt::CentralRecord::kFolder);
  // Only one of the records that point here is this entry; the others name files the
  // archive does not hold, and are told of after the walk.
  const size_t nAgreed = agreed - m_central.begin();
  if (m_bWholeWalk) m_centralMet[nAgreed] = true;
  return nAgreed;
}

void CUnZip::MarkInData() {
  auto it = std::lower_bound(m_central.begin(), m_central.end(), m_nDataStart,
                             [](const zipfmt::CentralEntry& entry, ULONGLONG nOffset) {
                               return entry.nLocalOffset < nOffset;
                             });
  for (; it != m_central.end() && it->nLocalOffset < m_nDataEnd; ++it) m_centralInData[it - m_central.begin()] = true;
}

void CUnZip::CheckAgainstCentral() {
  if (m_nCentral != zipfmt::kCentralWhole) AppendErrorLog(UiText(kLogDamaged) + m_strArchiveName + "\r\n");
  size_t nHidden = 0, nUnmet = 0;
  for (size_t i = 0; i < m_central.size(); ++i) {
    if (m_centralMet[i]) continue;
    const zipfmt::CentralEntry& entry = m_central[i];
    // A local header really stands there, so a directory that counts its offsets
    // otherwise than the reader thinks names nothing hidden.
    unsigned char signature[4];
    if (m_centralInData[i] && m_input.Seek(entry.nLocalOffset) && m_input.Read(signature, 4) == 4 &&
        memcmp(signature, "PK\3\4", 4) == 0)
      ++nHidden;
    else if (++nUnmet <= kMaxUnmetLines)
      AppendErrorLog(UiText(kLogDamaged) + CString(zipfmt::CentralName(DirectoryAt(), entry).c_str()) + "\r\n");
  }
  CString strLine;
  if (nUnmet > kMaxUnmetLines) {
    strLine.Format(kMoreUnmetLine, static_cast<unsigned>(nUnmet - kMaxUnmetLines));
    AppendErrorLog(strLine + m_strArchiveName + "\r\n");
  }
  if (nHidden > 0) {
    strLine.Format(kHiddenLine, static_cast<unsigned>(nHidden));
    AppendErrorLog(strLine + m_strArchiveName + "\r\n");
  }
}

void CUnZip::CloseArchive() {
  m_central.clear();
  m_centralMet.clear();
  m_centralInData.clear();
  m_directory.Close();
  delete[] m_pWhole;
  m_pWhole = NULL;
  m_nWholeSize = 0;
  m_input.Close();
}

// ---------------------------------------------------------------------------
// One entry.

CExtractRun::Admission CUnZip::AdmitEntry(const CString& strTarget) {
  if (m_bHeadersDisagree) {
    AppendErrorLog(UiText(kLogDamaged) + m_strCentralName + "\r\n");
    return kPassOver;
  }
  if (m_entry.nKind == ReaderEntry::kLink) return RefuseLink(strTarget);
  return kAdmit;
}

BOOL CUnZip::AdmitData(const CString& strName) {
  // Stored data whose size only a descriptor after it gives has no end to find.
  if (m_bDataPastEnd || m_bStoredLengthUnknown) {
    AppendErrorLog(UiText(kLogDamaged) + strName + "\r\n");
    return FALSE;
  }
  if (!zipfmt::IsDecodable(m_header)) {
    AppendErrorLog((zipfmt::IsForeignEncryption(m_header) ? UiText(kForeignCipherLine) : UiText(kUnsupportedLine)) + strName + "\r\n");
    return FALSE;
  }
  return TRUE;
}

CExtractRun::DataResult CUnZip::ReadData(const CString& strName) {
  m_nCrc = 0;
  m_nWritten = 0;
  m_bEncrypted = FALSE;
  m_nPackedLeft = m_bLengthUnknown ? kUnlimited : m_header.nPackedSize;
  if ((m_header.nFlags & zipfmt::kFlagEncrypted) && !PasswordStep(strName)) return kDataStopped;
  DecodeResult result = Decode();
  if (result == kDecodeOk && !m_bLengthUnknown && m_nWritten != m_header.nSize) result = kDecodeDamaged;
  // Writers that stream leave the CRC to the descriptor after the data even when
  // they give the sizes; the directory, where it decides, has it.
  if (result == kDecodeOk && (m_header.nFlags & zipfmt::kFlagLengthAtEnd) && !m_bLengthUnknown &&
      !m_bByDirectory && m_header.nCrc == 0 && m_input.Seek(m_nDataEnd))
    ReadDescriptor();
  if (!m_bLengthUnknown) m_input.Seek(m_nDataEnd);
  switch (result) {
    case kDecodeOk:
      return m_nCrc != m_header.nCrc ? kDataCheckFailed : kDataWritten;
    case kDecodeDamaged:
      return kDataDamaged;
    case kDecodeUnsupported:
      AppendErrorLog(UiText(kUnsupportedLine) + strName + "\r\n");
      return kDataDropped;
    case kDecodeWriteFailed:
      return kDataWriteFailed;
    case kDecodeStopped:
      break;
  }
  return kDataStopped;
}

int CUnZip::PasswordStep(const CString& strFileName) {
  CString& strCache = Credentials().strZipPassword;
  // A password that another entry took is tried first; one it refuses is asked for
  // again, since entries of one archive may have passwords of their own.
  if (!strCache.IsEmpty() && TryPassword(strCache.Left(kPasswordCharsKept))) return 1;
  CProgressHold hold(m_pProgress);
  for (int nTry = 0; nTry < kPasswordTries; ++nTry) {
    CPasswordDlg* pDlg = new CPasswordDlg(NULL);
    pDlg->m_strPrompt = UiText(kPasswordPrompt) + strFileName;
    const INT_PTR nAnswer = pDlg->DoModal();
    const CString strPassword = pDlg->m_strPassword;
    delete pDlg;
    if (nAnswer != IDOK) {
      // The run ends here; an entry left unwritten is no success, even when nobody was
      // there to give the password.
      AppendErrorLog(UiText(kPasswordCancelledLine) + strFileName + "\r\n");
      return 0;
    }
    if (strPassword.GetLength() <= kMaxPasswordChars && TryPassword(strPassword.Left(kPasswordCharsKept))) {
      if (m_pProgress) m_pProgress->BringToFront();
      strCache = strPassword.Left(kPasswordCharsKept);
      return 1;
    }
  }
  AfxMessageBox(UiText(kWrongPassword), MB_OK);
  return 0;
}

int CUnZip::TryPassword(const CString& strPassword) {
  const std::string utf8(strPassword);
  if (CheckPassword(&utf8)) return 1;
  // Archives made on Windows took the password's bytes in code page 932.
  std::string cp932;
  return bfwin::Utf8ToCp932(utf8, &cp932) && cp932 != utf8 && CheckPassword(&cp932);
}

int CUnZip::CheckPassword(const std::string* pPassword) {
  if (!pPassword) {
    m_bEncrypted = FALSE;
    return 1;
  }
  m_keys.Init(*pPassword);
  const ULONGLONG nPos = m_input.Tell();
  unsigned char head[zipfmt::kEncryptionHeaderSize];
  if (m_nPackedLeft < sizeof(head) || m_input.Read(head, sizeof(head)) < sizeof(head)) {
    m_input.Seek(nPos);
    return 0;
  }
  m_keys.Decrypt(head, sizeof(head));
  if (!zipfmt::EncryptionHeaderMatches(head, m_header)) {
    m_input.Seek(nPos);
    return 0;
  }
  m_bEncrypted = TRUE;
  if (m_nPackedLeft != kUnlimited) m_nPackedLeft -= sizeof(head);
  CountDown(m_nRemaining, sizeof(head));
  return 1;
}

// ---------------------------------------------------------------------------
// Decoding.

size_t CUnZip::ReadInput(unsigned char* pBuffer, size_t nLength) {
  if (nLength > m_nPackedLeft) nLength = static_cast<size_t>(m_nPackedLeft);
  const size_t nRead = m_input.Read(pBuffer, nLength);
  if (m_bEncrypted) m_keys.Decrypt(pBuffer, nRead);
  if (m_nPackedLeft != kUnlimited) m_nPackedLeft -= nRead;
  CountDown(m_nRemaining, nRead);
  return nRead;
}

BOOL CUnZip::WriteOutput(const unsigned char* pData, size_t nLength) {
  m_nCrc = crc::Crc32(m_nCrc, pData, nLength);
  m_nWritten += nLength;
  return m_output.Write(pData, nLength);
}

size_t CUnZip::ReadInputInSteps(unsigned char* pBuffer, size_t nLength, BOOL* pbStopped) {
  size_t nDone = 0;
  while (nDone < nLength) {
    if (IsStopped()) {
      *pbStopped = TRUE;
      break;
    }
    const size_t nRead = ReadInput(pBuffer + nDone, std::min(kWholeStep, nLength - nDone));
    if (nRead == 0) break;
    nDone += nRead;
  }
  return nDone;
}

CUnZip::DecodeResult CUnZip::WriteOutputInSteps(const unsigned char* pData, size_t nLength) {
  for (size_t nDone = 0; nDone < nLength;) {
    if (IsStopped()) return kDecodeStopped;
    const size_t nPiece = std::min(kWholeStep, nLength - nDone);
    if (!WriteOutput(pData + nDone, nPiece)) return kDecodeWriteFailed;
    nDone += nPiece;
  }
  return kDecodeOk;
}

namespace {

// The old methods' decoders read and write through the reader, so that decryption,
// the progress count, the CRC and the stop button work for them as for the others.
class CReaderSource : public CByteSource {
public:
  explicit CReaderSource(std::function<size_t(unsigned char*, size_t)> read) : m_read(std::move(read)) {}
  size_t Read(void* p, size_t n) override { return m_read(static_cast<unsigned char*>(p), n); }

private:
  std::function<size_t(unsigned char*, size_t)> m_read;
};

class CReaderSink : public CByteSink {
public:
  explicit CReaderSink(std::function<bool(const unsigned char*, size_t)> write) : m_write(std::move(write)) {}
  size_t Write(const void* p, size_t n) override { return m_write(static_cast<const unsigned char*>(p), n) ? n : 0; }

private:
  std::function<bool(const unsigned char*, size_t)> m_write;
};

}  // namespace

CUnZip::DecodeResult CUnZip::Decode() {
  switch (m_header.nMethod) {
    case zipfmt::kMethodStore:
      return CopyStored();
    case zipfmt::kMethodDeflate:
      return Inflate();
    default:
      break;
  }
  const bool bDeflate64 = m_header.nMethod == zipfmt::kMethodDeflate64;
  if ((m_bLengthUnknown && !bDeflate64) || (m_header.nMethod > zipfmt::kMethodImplode && !bDeflate64))
    return kDecodeUnsupported;
  BOOL bStopped = FALSE;
  CReaderSource source([this](unsigned char* p, size_t n) { return ReadInput(p, n); });
  CReaderSink sink([this, &bStopped](const unsigned char* p, size_t n) {
    if (IsStopped()) bStopped = TRUE;
    return !bStopped && WriteOutput(p, n);
  });
  zipfmt::LegacyResult result;
  if (bDeflate64) {
    if (m_nPackedLeft == 0) return kDecodeOk;  // nothing packed: an empty file
    size_t nUnread = 0;
    result = zipfmt::Inflate64(source, sink, m_bLengthUnknown ? kUnlimited : m_header.nSize, &nUnread);
    // The data's end was not known: the descriptor lies behind what the stream used.
    if (result == zipfmt::kLegacyOk && m_bLengthUnknown) {
      m_input.Seek(m_input.Tell() - nUnread);
      if (!ReadDescriptor()) result = zipfmt::kLegacyDamaged;
    }
  } else if (m_header.nMethod == zipfmt::kMethodShrink) {
    result = zipfmt::Unshrink(source, sink, m_header.nSize);
  } else if (m_header.nMethod <= zipfmt::kMethodReduce4) {
    result = zipfmt::Unreduce(source, sink, m_header.nSize, m_header.nMethod - 1);
  } else {
    result = zipfmt::Explode(source, sink, m_header.nSize, (m_header.nFlags & 0x0002) != 0,
                             (m_header.nFlags & 0x0004) != 0);
  }
  if (bStopped) return kDecodeStopped;
  if (result == zipfmt::kLegacySinkFailed) return kDecodeWriteFailed;
  return result == zipfmt::kLegacyOk ? kDecodeOk : kDecodeDamaged;
}

CUnZip::DecodeResult CUnZip::CopyStored() {
  if (m_nPackedLeft != m_header.nSize) return kDecodeDamaged;
  return RunPieces(m_header.nSize > kOverlapFrom,
                   [this](unsigned char* p, size_t nCapacity, size_t* pnFilled, bool* pbLast) {
                     *pnFilled = ReadInput(p, nCapacity);
                     *pbLast = m_nPackedLeft == 0;
                     return *pnFilled > 0 || *pbLast;
                   });
}

CUnZip::DecodeResult CUnZip::Inflate() {
  if (m_nPackedLeft == 0) return kDecodeOk;  // nothing packed: an empty file
  // An entry whose packed and full sizes fit the whole-entry buffer is inflated in
  // one call, several times faster than piece by piece; the packed size was checked
  // against the file when the header was read, and the full size is bounded by the
  // buffer, so a header's claim never makes it larger than that.
  if (!m_bLengthUnknown && m_header.nSize <= zipfmt::kWholeInflateLimit &&
      m_nPackedLeft <= zipfmt::kWholeInflateLimit - m_header.nSize &&
      HoldWholeBuffer(static_cast<size_t>(m_nPackedLeft + m_header.nSize)))
    return InflateWhole();
  if (!m_inflater.Begin()) return kDecodeDamaged;
  const ULONGLONG nCap = m_bLengthUnknown ? kUnlimited : m_header.nSize;
  ULONGLONG nInflated = 0;
  // Larger ones are inflated in pieces a worker makes while this thread writes the
  // pieces before; whose size is unknown may be small, and is not worth the handing over.
  DecodeResult result =
      RunPieces(!m_bLengthUnknown, [&](unsigned char* pOut, size_t nCapacity, size_t* pnFilled, bool* pbLast) {
        while (*pnFilled < nCapacity) {
          if (m_inflater.InputLeft() == 0) {
            const size_t nRead = ReadInput(m_pBuffer, kBufferSize);
            if (nRead == 0) return false;  // the data ends before the stream does
            m_inflater.SetInput(m_pBuffer, nRead);
          }
          size_t nProduced = 0;
          const CInflater::Status nStatus = m_inflater.Inflate(pOut + *pnFilled, nCapacity - *pnFilled, &nProduced);
          // More output than the header declares is damage, or a bomb: it is not written.
          if (nProduced > nCap - nInflated) return false;
          nInflated += nProduced;
          *pnFilled += nProduced;
          if (nStatus == CInflater::kEnded) {
            *pbLast = true;
            break;
          }
          if (nStatus == CInflater::kDamaged) return false;
        }
        return true;
      });
  if (result == kDecodeOk && m_bLengthUnknown) {
    m_input.Seek(m_input.Tell() - m_inflater.InputLeft());
    if (!ReadDescriptor()) result = kDecodeDamaged;
  }
  m_inflater.End();
  return result;
}

CUnZip::DecodeResult CUnZip::RunPieces(BOOL bOverlap, const CPiecePipeline::Producer& produce) {
  BOOL bStopped = FALSE;
  const CPiecePipeline::Result result =
      m_pipeline.Run(bOverlap != FALSE, produce, [this, &bStopped](const unsigned char* p, size_t n) {
        if (IsStopped()) bStopped = TRUE;
        return !bStopped && WriteOutput(p, n);
      });
  if (result == CPiecePipeline::kDone) return kDecodeOk;
  if (result == CPiecePipeline::kDamaged) return kDecodeDamaged;
  return bStopped ? kDecodeStopped : kDecodeWriteFailed;
}

BOOL CUnZip::HoldWholeBuffer(size_t nBytes) {
  // Without the memory the entry is still inflated, piece by piece.
  if (!m_inflater.WholeReady()) return FALSE;
  if (nBytes <= m_nWholeSize) return TRUE;
  // Grown by doubling, so that rising entry sizes do not each cost a new buffer.
  nBytes = std::max(nBytes, std::min(2 * m_nWholeSize, zipfmt::kWholeInflateLimit));
  delete[] m_pWhole;
  m_pWhole = new (std::nothrow) unsigned char[nBytes];
  m_nWholeSize = m_pWhole ? nBytes : 0;
  return m_pWhole != NULL;
}

CUnZip::DecodeResult CUnZip::InflateWhole() {
  const size_t nPacked = static_cast<size_t>(m_nPackedLeft);
  const size_t nSize = static_cast<size_t>(m_header.nSize);
  BOOL bStopped = FALSE;
  const size_t nRead = ReadInputInSteps(m_pWhole, nPacked, &bStopped);
  if (bStopped) return kDecodeStopped;
  if (nRead < nPacked) return kDecodeDamaged;
  unsigned char* pOut = m_pWhole + nPacked;
  // Output beyond the header's size (damage, or a bomb) does not fit and is refused;
  // less than it is damage too.
  if (!m_inflater.InflateWhole(m_pWhole, nPacked, pOut, nSize)) return kDecodeDamaged;
  return WriteOutputInSteps(pOut, nSize);
}

BOOL CUnZip::ReadDescriptor() {
  // The CRC follows the data, after an optional signature; the sizes after it are
  // not needed, since the deflate data told where it ended.
  unsigned char p[4];
  if (m_input.Read(p, 4) < 4) return FALSE;
  uint32_t nValue = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  if (nValue == zipfmt::kDescriptorSignature) {
    if (m_input.Read(p, 4) < 4) return FALSE;
    nValue = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  m_header.nCrc = nValue;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnZip::ListArchive(LPCTSTR lpszPath, ZipListing& listing) {
  if (!m_input.Open(lpszPath)) return FALSE;
  // Names as the runs take them, which the directory's Unicode Path may give.
  ReadCentral(lpszPath);
  const BOOL bByDirectory = m_bByDirectory;
  unsigned nMaxVersion = 0;
  unsigned nMethodBits = 0;
  BOOL bFirst = TRUE;
  WalkListed([&] {
    ZipListing::Entry entry;
    entry.nSize = m_header.nSize;
    entry.nPackedSize = m_header.nPackedSize;
    entry.nTime = (static_cast<DWORD>(m_header.nDosDate) << 16) | m_header.nDosTime;
    entry.strName = (m_entry.nKind == ReaderEntry::kFolder ? "d" : "f") + m_strEntryName;
    listing.entries.push_back(entry);
    if (bFirst && (m_header.nFlags & zipfmt::kFlagEncrypted)) listing.strPasswordNote = UiText(IDS_ZIP_PASSWORD_NOTE);
    bFirst = FALSE;
    nMaxVersion = std::max<unsigned>(nMaxVersion, m_header.nVersion);
    if (m_header.nMethod <= zipfmt::kMethodDeflate64 && m_header.nMethod != 7)
      nMethodBits |= 1u << (m_header.nMethod >= zipfmt::kMethodDeflate ? m_header.nMethod - 1 : m_header.nMethod);
    listing.nTotalSize += m_header.nSize;
    listing.nTotalPacked += m_header.nPackedSize;
  });
  CString strDigits;
  strDigits.Format("%u", nMaxVersion);
  listing.strVersion = "Version " + strDigits.Left(1) + "." + strDigits.Mid(1);
  static const uint16_t methods[] = {0, 1, 2, 3, 4, 5, 6, 8, 9};
  for (int k = 0; k < 9; ++k) {
    if (nMethodBits & (1u << k)) {
      if (!listing.strMethods.IsEmpty()) listing.strMethods += "/";
      listing.strMethods += zipfmt::MethodName(methods[k]);
    }
  }
  if (nMethodBits & 0x100)
    listing.nUnlistableReason = 1;
  else if (listing.entries.empty() && !bByDirectory)
    listing.nUnlistableReason = 2;
  return TRUE;
}

void CUnZip::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  ZipListing listing;
  if (!StartListing(lister, [&](LPCTSTR lpszPath) { return ListArchive(lpszPath, listing); }, UiText(IDS_READER_CANNOT_OPEN)))
    return;
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.SetMethods(listing.strMethods);
  lister.SetVersion(listing.strVersion);
  lister.SetNote(listing.strPasswordNote);
  if (listing.nUnlistableReason != 0) {
    // The totals stay for the panel's ratio; no entry is offered for extraction.
    lister.Unlistable(listing.nUnlistableReason);
    return;
  }
  for (const ZipListing::Entry& entry : listing.entries)
    lister.Add(entry.strName, entry.nSize, entry.nPackedSize, entry.nTime);
  lister.Listed();
}
