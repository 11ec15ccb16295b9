// The archive engine of the ZIP writer: local headers written as entries open,
// their CRC and sizes filled in when they close, the central directory kept in
// memory and written behind the last entry.
#include <afxwin.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "CompressFrame.h"
#include "Crc32.h"
#include "ParallelDeflateEncoder.h"
#include "StoredName.h"
#include "ZipCompress.h"

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint16_t kVersionNeeded = 20;
// The host number unzip, zipinfo and 7-Zip read as NTFS. The format's published
// table puts NTFS at 10, but those tools read 10 as TOPS-20.
constexpr uint32_t kMadeByNtfs = 11;
constexpr uint16_t kMadeByUnix = (3 << 8) | 20;
constexpr uint32_t kUnixFolderMode = 040755, kUnixFileMode = 0100644;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEncryptionHeaderSize = 12;
constexpr uint16_t kUnicodePathId = 0x7075;
constexpr unsigned char kUnicodePathVersion = 1;
constexpr size_t kOutputBufferSize = 1 << 18;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
// DOS dates count from 1980; an unknown or earlier time is the first day there.
constexpr uint32_t kFirstDosDay = (1 << 5) | 1;

void Put16(std::vector<unsigned char>& v, uint32_t n) {
  v.push_back(static_cast<unsigned char>(n));
  v.push_back(static_cast<unsigned char>(n >> 8));
}

void Put32(std::vector<unsigned char>& v, uint32_t n) {
  Put16(v, n & 0xFFFF);
  Put16(v, n >> 16);
}

void Set32(unsigned char* p, uint32_t n) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(n >> (8 * i));
}

void PutBytes(std::vector<unsigned char>& v, const void* p, size_t n) {
  if (n) v.insert(v.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
}

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Info-ZIP's Unicode Path field: the name in UTF-8, bound by the CRC to the name
// field it stands for, so that a reader drops it when another program renamed
// the entry without knowing the field.
std::vector<unsigned char> UnicodePathField(const std::string& strNameField, const std::string& strUtf8) {
  std::vector<unsigned char> field;
  Put16(field, kUnicodePathId);
  Put16(field, static_cast<uint32_t>(1 + 4 + strUtf8.size()));
  field.push_back(kUnicodePathVersion);
  Put32(field, crc::Crc32(0, strNameField.data(), strNameField.size()));
  PutBytes(field, strUtf8.data(), strUtf8.size());
  return field;
}

}  // namespace

struct ZipWriteState : CEncodeBuffer {
  explicit ZipWriteState(CZipCompress& owner) : owner(owner) {
    m_pData = out.data();
    m_nSize = out.size();
  }
  // A full buffer goes out through the writer, encrypted first when the entry is.
  bool Flush() override { return owner.FlushOutput(this) == 0; }

  CZipCompress& owner;
  writer::COutputFile file;
  std::vector<unsigned char> central;       // the finished central headers, in entry order
  std::vector<unsigned char> entryCentral;  // the open entry's central header
  bool bEntryOpen = false;
  CParallelDeflateEncoder deflate;
  bool bPacked = false;  // the caller gives the data in its final form
  std::vector<unsigned char> out = std::vector<unsigned char>(kOutputBufferSize);
  ULONGLONG nEntryOffset = 0;  // where the open entry's local header begins
  ULONGLONG nDataOffset = 0;   // where its data begins, after the name
  uint16_t nFlag = 0;
  int nMethod = 0;
  uint32_t nDosDateTime = 0;
  uint32_t nCrc = 0;
  ULONGLONG nUncompressed = 0;
  ULONGLONG nArchiveStart = 0;
  int nEntries = 0;
};

// ---------------------------------------------------------------------------
// Times

uint32_t CZipCompress::TmToDosDateTime(const ZipEntryInfo& info) {
  int nYear = info.tm_year;
  if (nYear >= 1980)
    nYear -= 1980;
  else if (nYear >= 80)
    nYear -= 80;
  if (nYear < 0 || nYear > 127 || info.tm_mday < 1 || info.tm_mon < 0 || info.tm_mon > 11)
    return kFirstDosDay << 16;
  const uint32_t nDate = (uint32_t(nYear) << 9) | (uint32_t(info.tm_mon + 1) << 5) | uint32_t(info.tm_mday);
  const uint32_t nTime = (uint32_t(info.tm_hour) << 11) | (uint32_t(info.tm_min) << 5) | uint32_t(info.tm_sec / 2);
  return (nDate << 16) | nTime;
}

DWORD CZipCompress::GetDosTime(LPCTSTR lpszPath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesEx(lpszPath, GetFileExInfoStandard, &data)) return 0;
  FILETIME ftLocal;
  WORD wDate = 0, wTime = 0;
  if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &ftLocal) || !::FileTimeToDosDateTime(&ftLocal, &wDate, &wTime))
    return 0;
  return (DWORD(wDate) << 16) | wTime;
}

// ---------------------------------------------------------------------------
// Archive and entries

ZipWriteState* CZipCompress::OpenArchive(LPCTSTR lpszPath) {
  ZipWriteState* pState = new (std::nothrow) ZipWriteState(*this);
  if (!pState) return NULL;
  if (!lpszPath || !pState->file.Create(lpszPath)) {
    delete pState;
    return NULL;
  }
  pState->nArchiveStart = pState->file.Position();
  return pState;
}

int CZipCompress::OpenEntry(ZipWriteState* pState, LPCTSTR lpszName, const ZipEntryInfo* pInfo,
                            const void* pLocalExtra, UINT nLocalExtra, const void* pCentralExtra, UINT nCentralExtra,
                            LPCTSTR lpszComment, int nMethod, int nLevel) {
  return BeginEntry(pState, lpszName, pInfo, pLocalExtra, nLocalExtra, pCentralExtra, nCentralExtra, lpszComment,
                    nMethod, nLevel, false);
}

int CZipCompress::OpenPackedEntry(ZipWriteState* pState, LPCTSTR lpszName, const ZipEntryInfo* pInfo, int nMethod,
                                  int nLevel, uint32_t nCrc, ULONGLONG nSize) {
  m_nHeaderCrc = nCrc;
  const int nOpened = BeginEntry(pState, lpszName, pInfo, NULL, 0, NULL, 0, NULL, nMethod, nLevel, true);
  if (nOpened != 0) return nOpened;
  pState->nCrc = nCrc;
  pState->nUncompressed = nSize;
  return 0;
}

int CZipCompress::BeginEntry(ZipWriteState* pState, LPCTSTR lpszName, const ZipEntryInfo* pInfo,
                             const void* pLocalExtra, UINT nLocalExtra, const void* pCentralExtra, UINT nCentralExtra,
                             LPCTSTR lpszComment, int nMethod, int nLevel, bool bPacked) {
  if (!pState || !pInfo || (nMethod != 0 && nMethod != kMethodDeflated)) return kZipBadArgument;
  if (pState->bEntryOpen) {
    const int nClosed = CloseEntry(pState);
    if (nClosed != 0) return nClosed;
  }
  if (!lpszName || !*lpszName) lpszName = "-";

  // Code page 932 as on Windows; what it cannot hold stays UTF-8, flagged so.
  // Tools that do not read code page 932 take a code page 932 name from its
  // Unicode Path field instead. A name that is neither UTF-8 nor code page 932
  // on the disk is no text to convert: its bytes go in unflagged, as tar and the
  // other writers store them, and a reader on the same system gives them back.
  std::string strUnicode;
  std::string strName;
  uint16_t nFlag = 0;
  std::vector<unsigned char> unicodePath;
  const bool bRawName = !writer::UnicodeName(lpszName, writer::kBackslashSeparates, &strUnicode);
  if (bRawName) {
    strName = writer::RealName(lpszName, writer::kBackslashSeparates);
  } else if (!bfwin::Utf8ToCp932(strUnicode, &strName)) {
    strName = strUnicode;
    nFlag |= kFlagUtf8;
  } else if (!IsAscii(strName)) {
    unicodePath = UnicodePathField(strName, strUnicode);
  }
  const size_t nCommentLength = lpszComment ? strlen(lpszComment) : 0;
  const size_t nLocalExtraAll = nLocalExtra + unicodePath.size();
  const size_t nCentralExtraAll = nCentralExtra + unicodePath.size();
  if (strName.size() > 0xFFFF || nLocalExtraAll > 0xFFFF || nCentralExtraAll > 0xFFFF || nCommentLength > 0xFFFF)
    return kZipBadArgument;
  // A folder entry has no data to hide, and readers expect none there.
  const bool bEncrypt = m_bEncrypt && strName.back() != '/';

  pState->nDosDateTime = pInfo->dosDate ? pInfo->dosDate : TmToDosDateTime(*pInfo);
  if (nLevel == 8 || nLevel == 9) nFlag |= 2;
  if (nLevel == 2) nFlag |= 4;
  if (nLevel == 1) nFlag |= 6;
  if (bEncrypt) {
    nFlag &= ~kFlagDataDescriptor;
    nFlag |= kFlagEncrypted;
  }
  const uint16_t nTime = static_cast<uint16_t>(pState->nDosDateTime);
  const uint16_t nDate = static_cast<uint16_t>(pState->nDosDateTime >> 16);
  const ULONGLONG nOffset = pState->file.Position();
  // The directory's offsets have 32 bits; the writer's size limits keep far below that.
  if (nOffset > 0xFFFFFFFFull) return kZipBadArgument;

  std::vector<unsigned char>& central = pState->entryCentral;
  central.clear();
  Put32(central, kCentralSignature);
  // Made by MS-DOS, as on Windows; a UTF-8 name says NTFS, because unzip puts the
  // names of MS-DOS entries through the DOS code page even when they are flagged,
  // and a name kept as its bytes says Unix, whose names unzip leaves as they are
  // (with a mode beside the DOS attributes, which is what it reads from Unix).
  Put16(central, bRawName ? kMadeByUnix : (nFlag & kFlagUtf8) ? kMadeByNtfs << 8 : 0);
  Put16(central, kVersionNeeded);
  Put16(central, nFlag);
  Put16(central, static_cast<uint32_t>(nMethod));
  Put16(central, nTime);
  Put16(central, nDate);
  Put32(central, 0);  // CRC, compressed and uncompressed size: set at the close
  Put32(central, 0);
  Put32(central, 0);
  Put16(central, static_cast<uint32_t>(strName.size()));
  Put16(central, static_cast<uint32_t>(nCentralExtraAll));
  Put16(central, static_cast<uint32_t>(nCommentLength));
  Put16(central, 0);  // disk
  Put16(central, pInfo->internal_fa);
  const uint32_t nMode = bRawName ? (strName.back() == '/' ? kUnixFolderMode : kUnixFileMode) : 0;
  Put32(central, pInfo->external_fa | nMode << 16);
  Put32(central, static_cast<uint32_t>(nOffset - pState->nArchiveStart));
  PutBytes(central, strName.data(), strName.size());
  PutBytes(central, pCentralExtra, nCentralExtra);
  PutBytes(central, unicodePath.data(), unicodePath.size());
  PutBytes(central, lpszComment, nCommentLength);

  std::vector<unsigned char> local;
  local.reserve(kLocalHeaderSize + strName.size() + nLocalExtraAll + kEncryptionHeaderSize);
  Put32(local, kLocalSignature);
  Put16(local, kVersionNeeded);
  Put16(local, nFlag);
  Put16(local, static_cast<uint32_t>(nMethod));
  Put16(local, nTime);
  Put16(local, nDate);
  Put32(local, 0);
  Put32(local, 0);
  Put32(local, 0);
  Put16(local, static_cast<uint32_t>(strName.size()));
  Put16(local, static_cast<uint32_t>(nLocalExtraAll));
  PutBytes(local, strName.data(), strName.size());
  PutBytes(local, pLocalExtra, nLocalExtra);
  PutBytes(local, unicodePath.data(), unicodePath.size());
  const ULONGLONG nDataOffset = nOffset + local.size();

  if (bEncrypt) {
    // Ten bytes from the system's secure source, then the CRC's two high bytes,
    // by which a reader checks the password.
    unsigned char header[kEncryptionHeaderSize];
    if (!RtlGenRandom(header, 10)) return kZipBadArgument;
    header[10] = static_cast<unsigned char>(m_nHeaderCrc >> 16);
    header[11] = static_cast<unsigned char>(m_nHeaderCrc >> 24);
    m_cipher.Init(std::string_view(static_cast<LPCTSTR>(m_strPassword), m_strPassword.GetLength()));
    m_cipher.Encrypt(header, sizeof header);
    PutBytes(local, header, sizeof header);
  }
  if (!pState->file.Write(local.data(), static_cast<DWORD>(local.size()))) {
    pState->file.TruncateTo(nOffset);
    return kZipWriteFailed;
  }

  pState->nEntryOffset = nOffset;
  pState->nDataOffset = nDataOffset;
  pState->nFlag = nFlag;
  pState->nMethod = nMethod;
  pState->nCrc = 0;
  pState->nUncompressed = 0;
  pState->m_nFill = 0;
  pState->bPacked = bPacked;
  if (nMethod == kMethodDeflated && !bPacked) {
    const EncodeResult nBegun = pState->deflate.Begin(nLevel);
    if (nBegun != kEncodeOk) {
      pState->file.TruncateTo(nOffset);
      return nBegun == kEncodeNoMemory ? kZipNoMemory : kZipBadArgument;
    }
  }
  pState->bEntryOpen = true;
  return 0;
}

// Writes the filled part of the output buffer, encrypted first when the entry is.
int CZipCompress::FlushOutput(ZipWriteState* pState) {
  if (pState->m_nFill == 0) return 0;
  if (pState->nFlag & kFlagEncrypted) m_cipher.Encrypt(pState->out.data(), pState->m_nFill);
  const BOOL bWritten = pState->file.Write(pState->out.data(), static_cast<DWORD>(pState->m_nFill));
  pState->m_nFill = 0;
  return bWritten ? 0 : kZipWriteFailed;
}

int CZipCompress::WriteEntryData(ZipWriteState* pState, const void* pData, UINT nLength) {
  if (!pState || !pState->bEntryOpen) return kZipBadArgument;
  if (nLength == 0) return 0;
  if (!pState->bPacked) {
    pState->nCrc = crc::Crc32(pState->nCrc, pData, nLength);
    pState->nUncompressed += nLength;
  }
  if (pState->deflate.IsOpen()) return pState->deflate.Write(pData, nLength, *pState) == kEncodeOk ? 0 : kZipWriteFailed;
  const unsigned char* p = static_cast<const unsigned char*>(pData);
  // Plain bytes as large as the buffer skip it.
  if (!(pState->nFlag & kFlagEncrypted) && nLength >= kOutputBufferSize) {
    const int nFlushed = FlushOutput(pState);
    if (nFlushed) return nFlushed;
    return pState->file.Write(p, nLength) ? 0 : kZipWriteFailed;
  }
  while (nLength) {
    const size_t nPart = std::min<size_t>(nLength, kOutputBufferSize - pState->m_nFill);
    memcpy(pState->out.data() + pState->m_nFill, p, nPart);
    pState->m_nFill += nPart;
    p += nPart;
    nLength -= static_cast<UINT>(nPart);
    if (pState->m_nFill == kOutputBufferSize) {
      const int nFlushed = FlushOutput(pState);
      if (nFlushed) return nFlushed;
    }
  }
  return 0;
}

int CZipCompress::CloseEntry(ZipWriteState* pState) {
  if (!pState || !pState->bEntryOpen) return kZipBadArgument;
  int nResult = 0;
  if (pState->deflate.IsOpen()) {
    if (pState->deflate.Finish(*pState) != kEncodeOk) nResult = kZipWriteFailed;
    pState->deflate.End();
  }
  if (nResult == 0) nResult = FlushOutput(pState);
  if (nResult != 0) {
    AbandonEntry(pState);
    return nResult;
  }

  const ULONGLONG nCompressed = pState->file.Position() - pState->nDataOffset;
  if (nCompressed > 0xFFFFFFFFull || pState->nUncompressed > 0xFFFFFFFFull) {
    AbandonEntry(pState);
    return kZipBadArgument;
  }
  unsigned char sizes[12];
  Set32(sizes, pState->nCrc);
  Set32(sizes + 4, static_cast<uint32_t>(nCompressed));
  Set32(sizes + 8, static_cast<uint32_t>(pState->nUncompressed));
  if (!pState->file.WriteAt(pState->nEntryOffset + 14, sizes, sizeof sizes)) {
    AbandonEntry(pState);
    return kZipWriteFailed;
  }
  std::vector<unsigned char>& central = pState->entryCentral;
  memcpy(central.data() + 16, sizes, sizeof sizes);
  // The DOS attributes, beside the Unix mode a name kept as its bytes was given.
  const uint32_t nMode = static_cast<uint32_t>(central[40] | central[41] << 8) << 16;
  Set32(central.data() + 38, nMode | (m_nEntryKind == 1 ? kAttributeDirectory : kAttributeArchive));
  pState->central.insert(pState->central.end(), central.begin(), central.end());
  central.clear();
  pState->bEntryOpen = false;
  ++pState->nEntries;
  return 0;
}

int CZipCompress::AbandonEntry(ZipWriteState* pState) {
  if (!pState || !pState->bEntryOpen) return kZipBadArgument;
  pState->deflate.End();
  pState->bEntryOpen = false;
  pState->entryCentral.clear();
  pState->m_nFill = 0;
  return pState->file.TruncateTo(pState->nEntryOffset) ? 0 : kZipWriteFailed;
}

int CZipCompress::CloseArchive(ZipWriteState* pState, LPCTSTR lpszComment) {
  if (!pState) return kZipBadArgument;
  int nResult = pState->bEntryOpen ? CloseEntry(pState) : 0;
  const size_t nCommentLength = lpszComment ? strlen(lpszComment) : 0;
  const ULONGLONG nDirectoryOffset = pState->file.Position() - pState->nArchiveStart;
  if (nResult == 0 && (pState->nEntries > 0xFFFF || nCommentLength > 0xFFFF || nDirectoryOffset > 0xFFFFFFFFull ||
                       pState->central.size() > 0xFFFFFFFFull))
    nResult = kZipBadArgument;
  constexpr ULONGLONG kEndRecordSize = 22;
  if (nResult == 0 &&
      pState->file.Position() + pState->central.size() + kEndRecordSize + nCommentLength > writer::kLimit2GB)
    nResult = kZipTooLarge;
  if (nResult == 0) {
    std::vector<unsigned char> end;
    Put32(end, kEndSignature);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint32_t>(pState->nEntries));
    Put16(end, static_cast<uint32_t>(pState->nEntries));
    Put32(end, static_cast<uint32_t>(pState->central.size()));
    Put32(end, static_cast<uint32_t>(nDirectoryOffset));
    Put16(end, static_cast<uint32_t>(nCommentLength));
    PutBytes(end, lpszComment, nCommentLength);
    if (!pState->file.Write(pState->central.data(), static_cast<DWORD>(pState->central.size())) ||
        !pState->file.Write(end.data(), static_cast<DWORD>(end.size())) || !pState->file.Commit())
      nResult = kZipWriteFailed;
  }
  // An archive without its whole directory is no archive: it never takes the name.
  m_bDiscardFailed = nResult != 0 && !pState->file.Discard();
  delete pState;
  return nResult;
}

BOOL CZipCompress::DiscardArchive(ZipWriteState* pState) {
  if (!pState) return TRUE;
  m_bDiscardFailed = !pState->file.Discard();
  delete pState;
  return !m_bDiscardFailed;
}
