// The RAR library's calls over libarchive. A handle keeps the volumes of the
// archive, what the header reader found in them and libarchive's reader, which
// opens all volumes together at the first header.
#include "rarlib.h"

#include <archive.h>
#include <archive_entry.h>
#include <blake2.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "RarSniff.h"
#include "win/paths.h"
#include "win/text.h"
#include "win/time.h"

namespace {

struct RarArchive {
  UINT nOpenMode = RAR_OM_LIST;
  std::string firstPosix;
  std::vector<std::string> volumes;  // posix paths, in order
  std::vector<bfrar::SniffedEntry> entries;  // file headers that start an entry
  unsigned nArcFlags = 0;
  int nVersion = 0;
  bool bHeadersEncrypted = false;
  bool bMoreVolumes = false;     // the last volume found is not the last one
  bool bEndSeen = false;         // the last volume found ends with its end-of-archive header
  bool bEndRequired = false;     // the archive's writer always ends it with that header
  bool bVolumeGivenUp = false;
  struct archive* pArchive = nullptr;
  bool bOpened = false;
  size_t nIndex = 0;  // entries handed out
  const bfrar::SniffedEntry* pCurrent = nullptr;  // the entry handed out last, where the headers agree
  bool bEncrypted = false;  // the current entry's data
  bool bFolder = false;
  bool bLink = false;
  time_t nMTime = 0;
  // The current entry's size as its header gives it, where it gives one: no block
  // of its data reaches past it.
  bool bSizeKnown = false;
  uint64_t nSize = 0;
  UNRARCALLBACK pCallback = nullptr;
  LPARAM nUserData = 0;
  CHANGEVOLPROC pChangeVol = nullptr;
};

// libarchive turns names stored as Unicode into the thread's multibyte form: while
// it works, that form is UTF-8, whatever locale the process runs in.
class Utf8Locale {
public:
  Utf8Locale() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    m_old = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
  }
  ~Utf8Locale() {
    if (m_old) uselocale(m_old);
  }

private:
  locale_t m_old;
};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  const size_t n = strlen(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// The volume after path by the naming of its set: name.partN.rar counts N up in
// its width; name.rar goes on as name.r00, name.r01 ... Empty when the name
// follows neither.
std::string NextVolume(const std::string& path) {
  const size_t nSlash = path.rfind('/');
  const size_t nBase = nSlash == std::string::npos ? 0 : nSlash + 1;
  if (EndsWithNoCase(path, ".rar")) {
    const size_t nDigitsEnd = path.size() - 4;
    size_t nDigits = nDigitsEnd;
    while (nDigits > nBase && isdigit(static_cast<unsigned char>(path[nDigits - 1]))) --nDigits;
    if (nDigits < nDigitsEnd && nDigits >= nBase + 5 && strncasecmp(path.c_str() + nDigits - 5, ".part", 5) == 0) {
      const std::string digits = path.substr(nDigits, nDigitsEnd - nDigits);
      std::string next = std::to_string(std::stoull(digits) + 1);
      if (next.size() < digits.size()) next.insert(0, digits.size() - next.size(), '0');
      return path.substr(0, nDigits) + next + path.substr(nDigitsEnd);
    }
    return path.substr(0, path.size() - 4) + (path[path.size() - 3] == 'R' ? ".R00" : ".r00");
  }
  // name.rNN (and on to name.sNN past r99, as the old naming does).
  if (path.size() >= nBase + 4 && path[path.size() - 4] == '.' && isalpha(static_cast<unsigned char>(path[path.size() - 3])) &&
      isdigit(static_cast<unsigned char>(path[path.size() - 2])) && isdigit(static_cast<unsigned char>(path.back()))) {
    int n = (path[path.size() - 2] - '0') * 10 + (path.back() - '0') + 1;
    char letter = path[path.size() - 3];
    if (n == 100) {
      n = 0;
      ++letter;
    }
    char tail[4];
    snprintf(tail, sizeof tail, "%c%02d", letter, n);
    return path.substr(0, path.size() - 3) + tail;
  }
  return std::string();
}

// Finds the volumes that follow the first one on disk and reads their headers.
void GatherVolumes(RarArchive& a) {
  a.volumes.assign(1, a.firstPosix);
  a.entries.clear();
  std::string path = a.firstPosix;
  for (;;) {
    bfrar::SniffedVolume v;
    bfrar::SniffVolume(path, v);
    for (const bfrar::SniffedEntry& e : v.entries) {
      // A piece continued from the volume before belongs to that entry; the last
      // piece's check value is the whole entry's (each earlier one covers its own
      // packed bytes).
      if ((e.nFlags & RHDF_SPLITBEFORE) && !a.entries.empty()) {
        bfrar::SniffedEntry& whole = a.entries.back();
        whole.nPacked += e.nPacked;
        whole.nFlags = (whole.nFlags & ~RHDF_SPLITAFTER) | (e.nFlags & RHDF_SPLITAFTER);
        whole.nCrc = e.nCrc;
        whole.bHasCrc = e.bHasCrc;
        whole.bHasBlake2 = e.bHasBlake2;
        memcpy(whole.blake2, e.blake2, sizeof whole.blake2);
      } else {
        a.entries.push_back(e);
      }
      // RAR 3.0 and later end every archive with its end header; RAR 2 and older
      // (entries of version 2.0 and below) could leave it out.
      if (e.nUnpVer >= 29) a.bEndRequired = true;
    }
    if (v.nVersion == 5) a.bEndRequired = true;
    a.bEndSeen = v.bEndSeen;
    a.bMoreVolumes = v.bMoreVolumes && (v.nArcFlags & ROADF_VOLUME);
    if (!a.bMoreVolumes) return;
    const std::string next = NextVolume(path);
    if (next.empty() || !Exists(next)) return;
    a.volumes.push_back(next);
    path = next;
  }
}

// Asks for a missing volume until it is there or the asking gives up.
void AskForMissingVolumes(RarArchive& a) {
  while (a.bMoreVolumes && !a.bVolumeGivenUp) {
    const std::string missing = NextVolume(a.volumes.back());
    if (missing.empty()) return;
    std::string win = bfwin::PosixToWin(missing);
    std::vector<char> name(win.begin(), win.end());
    name.resize(name.size() + 1024, '\0');
    bool bLookAgain = false;
    if (a.pCallback)
      bLookAgain = a.pCallback(UCM_CHANGEVOLUME, a.nUserData, reinterpret_cast<LPARAM>(name.data()), RAR_VOL_ASK) >= 0;
    else if (a.pChangeVol)
      bLookAgain = a.pChangeVol(name.data(), RAR_VOL_ASK) != 0;
    if (!bLookAgain) {
      a.bVolumeGivenUp = true;
      return;
    }
    GatherVolumes(a);
  }
}

bool OpenReader(RarArchive& a) {
  a.bOpened = true;
  if (a.nOpenMode == RAR_OM_EXTRACT) AskForMissingVolumes(a);
  a.pArchive = archive_read_new();
  if (!a.pArchive) return false;
  archive_read_support_format_rar(a.pArchive);
  archive_read_support_format_rar5(a.pArchive);
  std::vector<const char*> names;
  for (const std::string& v : a.volumes) names.push_back(v.c_str());
  names.push_back(nullptr);
  return archive_read_open_filenames(a.pArchive, names.data(), 1 << 16) == ARCHIVE_OK;
}

// libarchive's text for encryption it cannot undo.
bool SaysEncrypted(struct archive* pArchive) {
  const char* text = archive_error_string(pArchive);
  return text && (strstr(text, "ncrypt") != nullptr);
}

// libarchive's text for a RAR 4 entry that goes on from the one before it.
bool SaysSolid(struct archive* pArchive) {
  const char* text = archive_error_string(pArchive);
  return text && (strstr(text, "solid archive support unavailable") != nullptr);
}

// A block that lies beyond the entry's size is damage: the zeros before it, or the
// block itself, would be more than the entry holds.
bool BeyondEntry(const RarArchive& a, la_int64_t nOffset, size_t nBytes) {
  return nOffset < 0 || (a.bSizeKnown && (static_cast<uint64_t>(nOffset) > a.nSize ||
                                          nBytes > a.nSize - static_cast<uint64_t>(nOffset)));
}

int DataError(RarArchive& a) {
  if (a.bEncrypted || SaysEncrypted(a.pArchive)) return ERAR_ENCRYPTED;
  return a.bMoreVolumes ? ERAR_EOPEN : ERAR_BAD_DATA;
}

void CopyName(char* pTarget, size_t nSize, const std::string& name) {
  size_t n = name.size() < nSize - 1 ? name.size() : nSize - 1;
  // Never half a character.
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  memcpy(pTarget, name.data(), n);
  pTarget[n] = '\0';
}

std::string Utf8Of(const wchar_t* pWide) {
  std::string out;
  for (; *pWide; ++pWide) {
    const uint32_t c = static_cast<uint32_t>(*pWide);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// libarchive turns every byte 0x5C of a RAR 4 name not stored as Unicode into
// '/', the second byte of a code page 932 character (表 is 0x95 0x5C) as well. A
// '/' is never such a second byte, so one right after a first byte was 0x5C. A
// UTF-8 name keeps its '/': no UTF-8 first byte is followed by one.
std::string NameAsStored(std::string name) {
  if (bfwin::IsValidUtf8(name)) return name;
  for (size_t i = 0; i < name.size(); i += bfwin::Cp932CharLen(&name[i], name.size() - i))
    if (bfwin::Cp932CharLen(&name[i], name.size() - i) == 2 && name[i + 1] == '/') name[i + 1] = '\\';
  return name;
}

// The entry's name in UTF-8: libarchive's own where it has one (RAR 5, and RAR 4
// names stored as Unicode), else the stored bytes read as the program reads names.
std::string EntryName(struct archive_entry* e) {
  std::string name;
  const char* pUtf8 = archive_entry_pathname_utf8(e);
  const wchar_t* pWide = archive_entry_pathname_w(e);
  const char* pRaw = archive_entry_pathname(e);
  if (pUtf8 && *pUtf8)
    name = pUtf8;
  else if (pWide && *pWide)
    name = Utf8Of(pWide);
  else
    name = bfwin::NameFromArchive(NameAsStored(pRaw ? pRaw : ""), false);
  for (char& c : name)
    if (c == '/') c = '\\';
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name;
}

UINT DosTimeOf(time_t t) {
  const ULONGLONG n = (static_cast<ULONGLONG>(t) + 11644473600ull) * 10000000ull;
  FILETIME ft = {static_cast<DWORD>(n), static_cast<DWORD>(n >> 32)};
  FILETIME local;
  WORD wDate = 0, wTime = 0;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToDosDateTime(&local, &wDate, &wTime)) return 0;
  return (static_cast<UINT>(wDate) << 16) | wTime;
}

// What the entry's header says of its data: its size, and its check value, CRC-32
// or, where a RAR 5 archive has that instead, BLAKE2sp. libarchive hands on what
// damaged data decodes to without a word.
class DataCheck {
public:
  explicit DataCheck(const bfrar::SniffedEntry* pEntry) : m_pEntry(pEntry) {
    // A piece that goes on in another volume checks its packed bytes, not these.
    if (!m_pEntry || (m_pEntry->nFlags & RHDF_SPLITAFTER)) m_pEntry = nullptr;
    if (m_pEntry && m_pEntry->bHasBlake2) blake2sp_init(&m_blake2, sizeof m_pEntry->blake2);
  }
  bool IsActive() const { return m_pEntry != nullptr; }
  void Add(const void* p, size_t n) {
    if (!m_pEntry) return;
    m_nSize += n;
    const Bytef* pBytes = static_cast<const Bytef*>(p);
    for (size_t nDone = 0; nDone < n;) {
      const uInt nPart = static_cast<uInt>(std::min<size_t>(n - nDone, 1u << 30));
      if (m_pEntry->bHasCrc) m_nCrc = crc32(m_nCrc, pBytes + nDone, nPart);
      if (m_pEntry->bHasBlake2) blake2sp_update(&m_blake2, pBytes + nDone, nPart);
      nDone += nPart;
    }
  }
  bool Matches() {
    if (!m_pEntry) return true;
    if (m_pEntry->bUnpSizeKnown && m_nSize != m_pEntry->nUnpSize) return false;
    if (m_pEntry->bHasCrc && m_nCrc != m_pEntry->nCrc) return false;
    if (m_pEntry->bHasBlake2) {
      unsigned char digest[sizeof m_pEntry->blake2];
      blake2sp_final(&m_blake2, digest, sizeof digest);
      if (memcmp(digest, m_pEntry->blake2, sizeof digest) != 0) return false;
    }
    return true;
  }

private:
  const bfrar::SniffedEntry* m_pEntry;
  uint64_t m_nSize = 0;
  uLong m_nCrc = crc32(0, Z_NULL, 0);
  blake2sp_state m_blake2;
};

int WriteEntry(RarArchive& a, const char* pDestName) {
  std::string posix;
  if (!pDestName || !bfwin::WinToPosix(pDestName, &posix)) return ERAR_ECREATE;
  // Never through a link planted at the entry's name.
  const int fd = open(posix.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return ERAR_ECREATE;
  int nResult = ERAR_SUCCESS;
  int64_t nWritten = 0;
  DataCheck check(a.pCurrent);
  for (;;) {
    const void* pBlock = nullptr;
    size_t nSize = 0;
    la_int64_t nOffset = 0;
    const int r = archive_read_data_block(a.pArchive, &pBlock, &nSize, &nOffset);
    if (r == ARCHIVE_EOF) {
      if (!check.Matches()) nResult = ERAR_BAD_CHECK;
      break;
    }
    if (r < ARCHIVE_WARN) {
      nResult = DataError(a);
      break;
    }
    if (BeyondEntry(a, nOffset, nSize)) {
      nResult = ERAR_BAD_DATA;
      break;
    }
    for (int64_t nGap = check.IsActive() ? nOffset - nWritten : 0; nGap > 0;) {
      static const char kZeros[4096] = {};
      const size_t nPart = static_cast<size_t>(std::min<int64_t>(nGap, sizeof kZeros));
      check.Add(kZeros, nPart);
      nGap -= static_cast<int64_t>(nPart);
    }
    check.Add(pBlock, nSize);
    if (nOffset > nWritten && lseek(fd, nOffset, SEEK_SET) < 0) {
      nResult = ERAR_EWRITE;
      break;
    }
    const char* p = static_cast<const char*>(pBlock);
    size_t nLeft = nSize;
    while (nLeft > 0) {
      const ssize_t n = write(fd, p, nLeft);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      nLeft -= static_cast<size_t>(n);
    }
    if (nLeft > 0) {
      nResult = ERAR_EWRITE;
      break;
    }
    nWritten = nOffset + static_cast<int64_t>(nSize);
    if (a.pCallback && a.pCallback(UCM_PROCESSDATA, a.nUserData, reinterpret_cast<LPARAM>(pBlock),
                                   static_cast<LPARAM>(nSize)) == -1) {
      nResult = ERAR_EWRITE;  // the caller stopped the run
      break;
    }
  }
  if (nResult == ERAR_SUCCESS && ftruncate(fd, nWritten) != 0) nResult = ERAR_EWRITE;
  if (nResult == ERAR_SUCCESS) {
    const struct timespec times[2] = {{a.nMTime, 0}, {a.nMTime, 0}};
    futimens(fd, times);
  }
  if (close(fd) != 0 && nResult == ERAR_SUCCESS) nResult = ERAR_ECLOSE;
  if (nResult != ERAR_SUCCESS) unlink(posix.c_str());
  return nResult;
}

}  // namespace

HANDLE RAROpenArchiveEx(RAROpenArchiveDataEx* pData) {
  if (!pData) return nullptr;
  pData->OpenResult = ERAR_SUCCESS;
  pData->CmtSize = 0;
  pData->CmtState = 0;
  pData->Flags = 0;
  std::string posix;
  if (!pData->ArcName || !bfwin::WinToPosix(pData->ArcName, &posix) || !Exists(posix)) {
    pData->OpenResult = ERAR_EOPEN;
    return nullptr;
  }
  bfrar::SniffedVolume first;
  if (!bfrar::SniffVolume(posix, first)) {
    pData->OpenResult = ERAR_EOPEN;
    return nullptr;
  }
  if (first.nVersion == 0) {
    pData->OpenResult = ERAR_BAD_ARCHIVE;
    return nullptr;
  }
  RarArchive* a = new RarArchive;
  a->nOpenMode = pData->OpenMode;
  a->firstPosix = posix;
  a->nVersion = first.nVersion;
  a->nArcFlags = first.nArcFlags;
  a->bHeadersEncrypted = first.bHeadersEncrypted;
  GatherVolumes(*a);
  pData->Flags = a->nArcFlags;
  return reinterpret_cast<HANDLE>(a);
}

int RARCloseArchive(HANDLE h) {
  RarArchive* a = reinterpret_cast<RarArchive*>(h);
  if (!a) return ERAR_ECLOSE;
  if (a->pArchive) archive_read_free(a->pArchive);
  delete a;
  return ERAR_SUCCESS;
}

void RARSetCallback(HANDLE h, UNRARCALLBACK pCallback, LPARAM nUserData) {
  if (RarArchive* a = reinterpret_cast<RarArchive*>(h)) {
    a->pCallback = pCallback;
    a->nUserData = nUserData;
  }
}

void RARSetChangeVolProc(HANDLE h, CHANGEVOLPROC pProc) {
  if (RarArchive* a = reinterpret_cast<RarArchive*>(h)) a->pChangeVol = pProc;
}

int RARReadHeaderEx(HANDLE h, RARHeaderDataEx* pHeader) {
  RarArchive* a = reinterpret_cast<RarArchive*>(h);
  if (!a || !pHeader) return ERAR_BAD_DATA;
  if (a->bHeadersEncrypted) return ERAR_ENCRYPTED;
  Utf8Locale utf8;
  if (!a->bOpened && !OpenReader(*a)) return SaysEncrypted(a->pArchive) ? ERAR_ENCRYPTED : ERAR_BAD_ARCHIVE;
  if (!a->pArchive) return ERAR_NO_MEMORY;
  struct archive_entry* e = nullptr;
  const int r = archive_read_next_header(a->pArchive, &e);
  a->pCurrent = nullptr;
  if (r == ARCHIVE_EOF)
    return a->bEndRequired && !a->bEndSeen && !a->bMoreVolumes ? ERAR_END_MISSING : ERAR_END_ARCHIVE;
  if (r < ARCHIVE_WARN) {
    if (SaysEncrypted(a->pArchive)) return ERAR_ENCRYPTED;
    if (SaysSolid(a->pArchive)) return ERAR_SOLID_UNREAD;
    return a->bMoreVolumes ? ERAR_EOPEN : ERAR_BAD_DATA;
  }
  const bfrar::SniffedEntry* pSniffed = a->nIndex < a->entries.size() ? &a->entries[a->nIndex] : nullptr;
  ++a->nIndex;

  char* const pCmtBuf = pHeader->CmtBuf;
  const UINT nCmtBufSize = pHeader->CmtBufSize;
  memset(pHeader, 0, sizeof *pHeader);
  pHeader->CmtBuf = pCmtBuf;
  pHeader->CmtBufSize = nCmtBufSize;
  CopyName(pHeader->ArcName, sizeof pHeader->ArcName, bfwin::PosixToWin(a->firstPosix));
  CopyName(pHeader->FileName, sizeof pHeader->FileName,
           EntryName(e));
  const mode_t type = archive_entry_filetype(e);
  a->bFolder = type == AE_IFDIR;
  a->bLink = type == AE_IFLNK || archive_entry_hardlink(e) != nullptr || (pSniffed && pSniffed->nRedir);
  a->bEncrypted = archive_entry_is_data_encrypted(e) > 0 || (pSniffed && pSniffed->bEncrypted);
  a->nMTime = archive_entry_mtime(e);
  const uint64_t nSize = archive_entry_size_is_set(e) ? static_cast<uint64_t>(archive_entry_size(e)) : 0;
  a->bSizeKnown = archive_entry_size_is_set(e) && archive_entry_size(e) >= 0;
  a->nSize = nSize;
  // Our headers and libarchive's walk name the same entry when their sizes agree.
  if (pSniffed && pSniffed->bUnpSizeKnown && pSniffed->nUnpSize == nSize) a->pCurrent = pSniffed;
  pHeader->UnpSize = static_cast<UINT>(nSize);
  pHeader->UnpSizeHigh = static_cast<UINT>(nSize >> 32);
  const uint64_t nPacked = pSniffed ? pSniffed->nPacked : 0;
  pHeader->PackSize = static_cast<UINT>(nPacked);
  pHeader->PackSizeHigh = static_cast<UINT>(nPacked >> 32);
  pHeader->FileTime = DosTimeOf(a->nMTime);
  pHeader->FileAttr = a->bFolder ? 0x10 : 0x20;
  pHeader->Flags = pSniffed ? pSniffed->nFlags & ~RHDF_SPLITBEFORE : 0;
  if (a->bFolder) pHeader->Flags |= RHDF_DIRECTORY;
  if (a->bEncrypted) pHeader->Flags |= RHDF_ENCRYPTED;
  pHeader->Method = pSniffed ? pSniffed->nMethod : 0x33;
  pHeader->UnpVer = pSniffed ? pSniffed->nUnpVer : (a->nVersion == 5 ? 50u : 29u);
  pHeader->HostOS = pSniffed ? pSniffed->nHostOS : 0;
  pHeader->FileCRC = pSniffed ? pSniffed->nCrc : 0;
  if (type == AE_IFLNK) {
    pHeader->RedirType = pSniffed && pSniffed->nRedir ? pSniffed->nRedir : UINT{RAR_REDIR_UNIXSYMLINK};
    const char* target = archive_entry_symlink_utf8(e);
    if (!target) target = archive_entry_symlink(e);
    if (target) CopyName(pHeader->RedirName, sizeof pHeader->RedirName, target);
  } else if (archive_entry_hardlink(e)) {
    pHeader->RedirType = RAR_REDIR_HARDLINK;
    CopyName(pHeader->RedirName, sizeof pHeader->RedirName, archive_entry_hardlink(e));
  } else if (pSniffed && pSniffed->nRedir) {
    pHeader->RedirType = pSniffed->nRedir;
  }
  return ERAR_SUCCESS;
}

int RARProcessFile(HANDLE h, int nOperation, char*, char* pDestName) {
  RarArchive* a = reinterpret_cast<RarArchive*>(h);
  if (!a || !a->pArchive) return ERAR_BAD_DATA;
  if (nOperation == RAR_SKIP) return ERAR_SUCCESS;  // the next header skips the data
  if (a->bFolder) return ERAR_SUCCESS;
  if (a->bEncrypted) return ERAR_ENCRYPTED;
  Utf8Locale utf8;
  if (nOperation == RAR_TEST) {
    // The entry's bytes go to the callback in order, a hole as zeros, for a caller
    // that writes them itself.
    static const char kZeros[4096] = {};
    DataCheck check(a->pCurrent);
    int64_t nDone = 0;
    for (;;) {
      const void* p = nullptr;
      size_t n = 0;
      la_int64_t o = 0;
      const int r = archive_read_data_block(a->pArchive, &p, &n, &o);
      if (r == ARCHIVE_EOF) return check.Matches() ? ERAR_SUCCESS : ERAR_BAD_CHECK;
      if (r < ARCHIVE_WARN) return DataError(*a);
      if (BeyondEntry(*a, o, n)) return ERAR_BAD_DATA;
      while (nDone < o && (a->pCallback || check.IsActive())) {
        const size_t nGap = static_cast<size_t>(std::min<int64_t>(o - nDone, sizeof kZeros));
        check.Add(kZeros, nGap);
        if (a->pCallback && a->pCallback(UCM_PROCESSDATA, a->nUserData, reinterpret_cast<LPARAM>(kZeros),
                                         static_cast<LPARAM>(nGap)) == -1)
          return ERAR_EWRITE;  // the caller stopped the run
        nDone += static_cast<int64_t>(nGap);
      }
      nDone = o + static_cast<int64_t>(n);
      check.Add(p, n);
      if (n > 0 && a->pCallback &&
          a->pCallback(UCM_PROCESSDATA, a->nUserData, reinterpret_cast<LPARAM>(p), static_cast<LPARAM>(n)) == -1)
        return ERAR_EWRITE;
    }
  }
  return WriteEntry(*a, pDestName);
}
