// The LZH writer's headers: one image per entry, built before the data from the name
// and the method, completed after it with the sizes and the CRC, and written into the
// room left for it at the entry's offset.
#include <afxwin.h>

#include <cstring>

#include "CompressFrame.h"
#include "Crc16.h"
#include "LzhCompress.h"
#include "StoredName.h"

namespace {

const size_t kLevel1Fixed = 27;  // a level-1 header without its name and extended headers
const size_t kLevel2Fixed = 26;  // a level-2 header without its extended headers
// A level-1 name lives in a header whose size is one byte; a longer one goes into
// an extended header, as other LHA writers do.
const size_t kMaxLevel1Name = 255 - (kLevel1Fixed - 2);
const size_t kMaxHeader = 0xFFFF;  // extended headers and level-2 headers count in 16 bits

const BYTE kExtendedCrc = 0x00;
const BYTE kExtendedName = 0x01;
const BYTE kExtendedFolder = 0x02;
const BYTE kExtendedAttribute = 0x40;
// The code page the names are written in, as Windows archivers name it: readers that
// convert names (libarchive's and the desktop archive managers on it) know a name
// that is not ASCII only by it.
const BYTE kExtendedCodePage = 0x46;
const uint32_t kCodePage932 = 932;
const uint32_t kCodePageUtf8 = 65001;
const BYTE kAttributeFolder = 0x10;
const BYTE kAttributeArchive = 0x20;
const char kOsMsdos = 'M';
// 100-nanosecond steps from 1601 to 1970.
const ULONGLONG kUnixEpoch = 116444736000000000ULL;

void Set16(std::vector<BYTE>& v, size_t at, uint32_t n) {
  v[at] = static_cast<BYTE>(n);
  v[at + 1] = static_cast<BYTE>(n >> 8);
}

void Set32(std::vector<BYTE>& v, size_t at, uint32_t n) {
  Set16(v, at, n & 0xFFFF);
  Set16(v, at + 2, n >> 16);
}

void Put(std::vector<BYTE>& v, const void* p, size_t n) {
  v.insert(v.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
}

// The entry path split at its last '/': the folder part keeps its '/'.
void SplitName(const std::string& strName, std::string* pFolder, std::string* pFile) {
  const size_t nSlash = strName.rfind('/');
  *pFolder = nSlash == std::string::npos ? std::string() : strName.substr(0, nSlash + 1);
  *pFile = nSlash == std::string::npos ? strName : strName.substr(nSlash + 1);
}

DWORD DosTimeOf(const FILETIME& ftUtc) {
  FILETIME ftLocal;
  WORD wDate = 0, wTime = 0;
  if (!::FileTimeToLocalFileTime(&ftUtc, &ftLocal) || !::FileTimeToDosDateTime(&ftLocal, &wDate, &wTime)) return 0;
  return (DWORD(wDate) << 16) | wTime;
}

FILETIME LastWriteOrNow(LPCTSTR lpszPath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (lpszPath && ::GetFileAttributesEx(lpszPath, GetFileExInfoStandard, &data)) return data.ftLastWriteTime;
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  return now;
}

bool IsAscii(const std::string& strName) {
  for (char c : strName)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The code page a name that is not ASCII is written in, as its extended header's data
// (32 bits, little-endian); nothing for ASCII and for a name that is no text at all,
// whose bytes no code page would turn into the file's name.
std::string CodePageOf(const std::string& strName, writer::NameBytes nBytes) {
  if (IsAscii(strName) || nBytes == writer::kNameDiskBytes) return std::string();
  const uint32_t nCodePage = nBytes == writer::kNameUtf8 ? kCodePageUtf8 : kCodePage932;
  const char data[] = {static_cast<char>(nCodePage & 0xFF), static_cast<char>((nCodePage >> 8) & 0xFF),
                       static_cast<char>((nCodePage >> 16) & 0xFF), static_cast<char>(nCodePage >> 24)};
  return std::string(data, sizeof(data));
}

}  // namespace

uint16_t CLzhCompress::UpdateCrc16(uint16_t nCrc, const BYTE* pData, size_t nLength) const {
  return crc16::Update(crc16::kLhaRows, nCrc, pData, nLength);
}

BYTE CLzhCompress::HeaderChecksum(const BYTE* pBytes, size_t nLength) {
  unsigned nSum = 0;
  for (size_t i = 0; i < nLength; ++i) nSum += pBytes[i];
  return static_cast<BYTE>(nSum);
}

DWORD CLzhCompress::GetDosTime(LPCTSTR lpszPath) { return DosTimeOf(LastWriteOrNow(lpszPath)); }

DWORD CLzhCompress::GetUnixTime(LPCTSTR lpszPath) {
  const FILETIME ft = LastWriteOrNow(lpszPath);
  const ULONGLONG n = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return n <= kUnixEpoch ? 0 : static_cast<DWORD>((n - kUnixEpoch) / 10000000ULL);
}

std::string CLzhCompress::ArchiveName(const CString& strName, writer::NameBytes* pBytes) {
  return writer::Cp932Name(strName, writer::kBackslashSeparates, pBytes);
}

// ---------------------------------------------------------------------------
// Building

void CLzhCompress::AddExtended(BYTE nType, const std::string& strData) {
  Set16(m_header, m_nNextSizeAt, static_cast<uint32_t>(strData.size() + 3));
  m_header.push_back(nType);
  Put(m_header, strData.data(), strData.size());
  m_nNextSizeAt = m_header.size();
  m_header.resize(m_header.size() + 2, 0);
}

int CLzhCompress::PrepareHeader(int nLevel, const std::string& strName, writer::NameBytes nBytes,
                                const char* pszMethod) {
  switch (nLevel) {
    case 0: return PrepareHeader0(strName, pszMethod);
    case 1: return PrepareHeader1(strName, CodePageOf(strName, nBytes), pszMethod);
    default: return PrepareHeader2(strName, CodePageOf(strName, nBytes), pszMethod);
  }
}

BOOL CLzhCompress::WriteHeader(int nLevel, writer::COutputFile& file) {
  switch (nLevel) {
    case 0: return WriteHeader0(file);
    case 1: return WriteHeader1(file);
    default: return WriteHeader2(file);
  }
}

int CLzhCompress::PrepareHeader0(const std::string& strName, const char* pszMethod) {
  if (strName.size() > kMaxLevel0Name) return 0;
  std::string strPath = strName;
  // Code page 932 has no trail byte '/', so every one of them separates.
  for (char& c : strPath)
    if (c == '/') c = '\\';
  m_nLevel = 0;
  m_nHeaderCrcAt = 0;
  m_header.assign(22, 0);
  memcpy(&m_header[2], pszMethod, 5);
  m_header[19] = m_nEntryKind == kKindFolder ? kAttributeFolder : kAttributeArchive;
  m_header[20] = 0;
  m_header[21] = static_cast<BYTE>(strPath.size());
  Put(m_header, strPath.data(), strPath.size());
  m_header.resize(m_header.size() + 2, 0);  // the CRC
  m_header[0] = static_cast<BYTE>(m_header.size() - 2);
  return static_cast<int>(m_header.size());
}

int CLzhCompress::PrepareHeader1(const std::string& strName, const std::string& strCodePage, const char* pszMethod) {
  std::string strFolder, strFile;
  SplitName(strName, &strFolder, &strFile);
  const bool bLongName = strFile.size() > kMaxLevel1Name;
  const bool bCodePage = !strCodePage.empty();
  m_nLevel = 1;
  m_nHeaderCrcAt = 0;
  m_header.assign(22, 0);
  memcpy(&m_header[2], pszMethod, 5);
  m_header[19] = kAttributeArchive;
  m_header[20] = 1;
  if (!bLongName) {
    m_header[21] = static_cast<BYTE>(strFile.size());
    Put(m_header, strFile.data(), strFile.size());
  }
  m_header.resize(m_header.size() + 2, 0);  // the CRC
  m_header.push_back(kOsMsdos);
  m_header[0] = static_cast<BYTE>(m_header.size());  // the bytes after the first two, up to the next size
  m_nNextSizeAt = m_header.size();
  m_header.resize(m_header.size() + 2, 0);
  if (bLongName) AddExtended(kExtendedName, strFile);
  if (!strFolder.empty() || bLongName || bCodePage) {
    if (!strFolder.empty()) {
      for (char& c : strFolder)
        if (c == '/') c = '\xFF';
      AddExtended(kExtendedFolder, strFolder);
    }
    if (m_nEntryKind == kKindFolder) AddExtended(kExtendedAttribute, std::string("\x10\x00", 2));
    if (bCodePage) AddExtended(kExtendedCodePage, strCodePage);
    AddExtended(kExtendedCrc, std::string(2, '\0'));
    m_nHeaderCrcAt = m_nNextSizeAt - 2;
  }
  return m_header.size() > kMaxHeader ? 0 : static_cast<int>(m_header.size());
}

int CLzhCompress::PrepareHeader2(const std::string& strName, const std::string& strCodePage, const char* pszMethod) {
  std::string strFolder, strFile;
  SplitName(strName, &strFolder, &strFile);
  m_nLevel = 2;
  m_header.assign(kLevel2Fixed, 0);
  memcpy(&m_header[2], pszMethod, 5);
  m_header[19] = kAttributeArchive;
  m_header[20] = 2;
  m_header[23] = kOsMsdos;
  m_nNextSizeAt = 24;
  AddExtended(kExtendedName, strFile);
  if (!strFolder.empty()) {
    for (char& c : strFolder)
      if (c == '/') c = '\xFF';
    AddExtended(kExtendedFolder, strFolder);
  }
  if (m_nEntryKind == kKindFolder) AddExtended(kExtendedAttribute, std::string("\x10\x00", 2));
  if (!strCodePage.empty()) AddExtended(kExtendedCodePage, strCodePage);
  AddExtended(kExtendedCrc, std::string(2, '\0'));
  m_nHeaderCrcAt = m_nNextSizeAt - 2;
  // A header whose size ends in a 0 byte would begin with the end-of-archive
  // mark; one byte of padding after the extended headers, as LHA writes it,
  // keeps readers going.
  if ((m_header.size() & 0xFF) == 0) m_header.push_back(0);
  if (m_header.size() > kMaxHeader) return 0;
  Set16(m_header, 0, static_cast<uint32_t>(m_header.size()));
  return static_cast<int>(m_header.size());
}

// ---------------------------------------------------------------------------
// Completing and writing

BOOL CLzhCompress::WriteHeader0(writer::COutputFile& file) {
  const size_t nName = m_header[21];
  const ULONGLONG nPacked = m_nEntryKind == kKindFolder ? 0 : m_nDataEnd - m_nOffset - m_header.size();
  Set32(m_header, 7, static_cast<uint32_t>(nPacked));
  Set32(m_header, 11, m_nEntryKind == kKindFolder ? 0 : m_nSize);
  Set32(m_header, 15, m_nTime);
  Set16(m_header, 22 + nName, m_nEntryKind == kKindFolder ? 0 : m_nCrc);
  m_header[1] = HeaderChecksum(&m_header[2], m_header[0]);
  return file.WriteAt(m_nOffset, m_header.data(), static_cast<DWORD>(m_header.size()));
}

BOOL CLzhCompress::WriteHeader1(writer::COutputFile& file) {
  const size_t nBase = m_header[0] + 2u;
  // The skip size covers the extended headers and the data.
  const ULONGLONG nSkip = m_nEntryKind == kKindFolder ? m_header.size() - nBase : m_nDataEnd - m_nOffset - nBase;
  Set32(m_header, 7, static_cast<uint32_t>(nSkip));
  Set32(m_header, 11, m_nEntryKind == kKindFolder ? 0 : m_nSize);
  Set32(m_header, 15, m_nTime);
  Set16(m_header, nBase - 5, m_nEntryKind == kKindFolder ? 0 : m_nCrc);
  m_header[1] = HeaderChecksum(&m_header[2], m_header[0]);
  if (m_nHeaderCrcAt) {
    Set16(m_header, m_nHeaderCrcAt, 0);
    Set16(m_header, m_nHeaderCrcAt, UpdateCrc16(0, m_header.data(), m_header.size()));
  }
  return file.WriteAt(m_nOffset, m_header.data(), static_cast<DWORD>(m_header.size()));
}

BOOL CLzhCompress::WriteHeader2(writer::COutputFile& file) {
  const ULONGLONG nPacked = m_nEntryKind == kKindFolder ? 0 : m_nDataEnd - m_nOffset - m_header.size();
  Set32(m_header, 7, static_cast<uint32_t>(nPacked));
  Set32(m_header, 11, m_nEntryKind == kKindFolder ? 0 : m_nSize);
  Set32(m_header, 15, m_nTime);
  Set16(m_header, 21, m_nEntryKind == kKindFolder ? 0 : m_nCrc);
  Set16(m_header, m_nHeaderCrcAt, 0);
  Set16(m_header, m_nHeaderCrcAt, UpdateCrc16(0, m_header.data(), m_header.size()));
  return file.WriteAt(m_nOffset, m_header.data(), static_cast<DWORD>(m_header.size()));
}
