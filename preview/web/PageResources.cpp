/*
 * Turns the addresses a page names into something readable, and reads it within a size cap. Which
 * mode applies is set by the factory used: a non-empty m_pageFolder means local files, m_bArchived
 * means keys into a saved page's parts, and otherwise web addresses go through m_reader. AddressOf
 * resolves an address and Read fetches its bytes. ImportStyleSheet builds on both, counting sheets
 * in m_sheetsRead and passing back the base that a sheet's own imports resolve against.
 */
#include "PageResources.h"

#include <windows.h>

#include "MhtmlPage.h"
#include "PageText.h"
#include "WebFetch.h"
#include "WebLinks.h"

namespace web {

namespace {

// A scheme is a letter followed by letters, digits, '+', '-' or '.': "http:x" gives true, while
// ":x" and "C:\x" give false.
bool HasScheme(const std::string& s) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; i++) {
    const char c = s[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' ||
                                                                           c == '-' || c == '.'))))
      return false;
  }
  // "C:" names a drive, not a scheme.
  return colon > 1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes undone; false for an escape that makes a NUL or a '\\', which
// no file name of a page's address may hold.
bool Unescaped(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); i++) {
    // An incomplete or non-hex escape such as "%4" or "%zz" is kept as literal text.
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      const char c = static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      if (c == '\0' || c == '\\') return false;
      *out += c;
      i += 2;
    } else {
      *out += s[i];
    }
  }
  return true;
}

}  // namespace

bool ReadLocalFile(const std::string& winPath, size_t maxBytes, bool bCut, std::string* pBytes) {
  HANDLE h = ::CreateFile(winPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  // A file of 4 GiB or more has a non-zero high part and is read only when bCut, and then only its
  // first maxBytes.
  const DWORD size = ::GetFileSize(h, &high);
  bool ok = false;
  if (size != INVALID_FILE_SIZE && ((high == 0 && size <= maxBytes) || bCut)) {
    const DWORD want = high != 0 || size > maxBytes ? static_cast<DWORD>(maxBytes) : size;
    pBytes->resize(want);
    DWORD got = 0;
    // A single ReadFile must return every byte asked for. An empty file succeeds without reading,
    // which also avoids taking &[0] of an empty string.
    ok = want == 0 || (::ReadFile(h, &(*pBytes)[0], want, &got, NULL) && got == want);
  }
  ::CloseHandle(h);
  return ok;
}

bool FileUrlPath(const std::string& url, std::string* pWinPath) {
  // The query and fragment are dropped, and "file:" is matched case-insensitively.
  std::string src = url.substr(0, url.find_first_of("?#"));
  if (lstrcmpi(src.substr(0, 5).c_str(), "file:") != 0) return false;
  std::string rest = src.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    const size_t slash = rest.find('/', 2);
    const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    // Only an empty host or "localhost" is accepted.
    if (!host.empty() && lstrcmpi(host.c_str(), "localhost") != 0) return false;  // another machine
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  std::string posix;
  if (rest.empty() || rest[0] != '/' || !Unescaped(rest, &posix)) return false;
  // A shortcut written on Windows names a drive: file:///C:/dir/page.html.
  // Not "/C:name", which would name a place relative to a drive's current folder.
  if (posix.size() >= 4 && posix[2] == ':' && posix[3] == '/' && (posix[1] | 0x20) >= 'a' && (posix[1] | 0x20) <= 'z') {
    *pWinPath = posix.substr(1);
    for (char& c : *pWinPath)
      if (c == '/') c = '\\';
    return true;
  }
  *pWinPath = bfwin::PosixToWin(posix);
  // Any other absolute path goes through PosixToWin, and an empty result means no local path.
  return !pWinPath->empty();
}

// A relative "img/a.png" in "C:\pages\" becomes "C:\pages\img\a.png"; the folder is joined as
// given, so it must end in '\'.
bool LocalFilePath(const std::string& pageFolder, const std::string& srcIn, std::string* pWinPath) {
  if (pageFolder.empty() || srcIn.empty()) return false;
  std::string src = srcIn;
  const size_t cut = src.find_first_of("?#");
  if (cut != std::string::npos) src.erase(cut);
  // Only the local file system's own addresses: file:///path (or file:/path).
  if (HasScheme(src)) return FileUrlPath(src, pWinPath);
  if (src.compare(0, 2, "//") == 0) return false;  // a server's, with the page's scheme
  std::string rel;
  if (!Unescaped(src, &rel) || rel.empty()) return false;
  if (rel[0] == '/') {
    *pWinPath = bfwin::PosixToWin(rel);
    return !pWinPath->empty();
  }
  for (char& c : rel)
    if (c == '/') c = '\\';
  *pWinPath = pageFolder + rel;
  return true;
}

CPageResources CPageResources::ForLocalPage(const std::string& pageFolder) {
  CPageResources r;
  r.m_pageFolder = pageFolder;
  return r;
}

CPageResources CPageResources::ForFetchedPage(const std::string& pageUrl, Reader reader) {
  CPageResources r;
  r.m_pageUrl = pageUrl;
  r.m_reader = std::move(reader);
  return r;
}

CPageResources CPageResources::ForArchivedPage(const std::string& pageUrl, Reader reader) {
  CPageResources r;
  r.m_pageUrl = pageUrl;
  r.m_reader = std::move(reader);
  r.m_bArchived = true;
  return r;
}

// The lambda holds the shared_ptr, so the map lives as long as the reader does; each hit copies
// the resource out.
CPageResources::Reader CPageResources::ReaderOf(std::shared_ptr<const FetchedResources> fetched) {
  return [fetched](const std::string& address, PageResource* pResource) {
    if (!fetched) return false;
    const auto it = fetched->find(address);
    if (it == fetched->end()) return false;
    *pResource = it->second;
    return true;
  };
}

void CPageResources::SetBaseUrl(const std::string& baseUrl) {
  // Has no effect for a local page, or for an archived page without an address. An address that
  // cannot be fetched clears any earlier base instead of keeping it.
  if (!m_pageUrl.empty()) m_baseUrl = IsFetchableUrl(baseUrl) ? baseUrl : std::string();
}

std::string CPageResources::AddressOf(const std::string& src, const std::string& base) const {
  if (!m_pageFolder.empty()) {
    std::string path;
    return LocalFilePath(base.empty() ? m_pageFolder : base, src, &path) ? path : std::string();
  }
  if (src.empty()) return std::string();
  if (m_bArchived) {
    if (lstrcmpi(src.substr(0, 4).c_str(), "cid:") == 0) return ArchivedPartAddress(src);
    const std::string from = !base.empty() ? base : !m_baseUrl.empty() ? m_baseUrl : m_pageUrl;
    const std::string url = ResolveWebAddress(from, src);
    // A page saved without an address of its own names its parts as they were saved.
    return ArchivedPartAddress(url.empty() ? src : url);
  }
  if (m_pageUrl.empty()) return std::string();
  // Addresses resolve against the naming style sheet first, then <base href>, then the page
  // itself.
  std::string url = ResolveWebAddress(!base.empty() ? base : !m_baseUrl.empty() ? m_baseUrl : m_pageUrl, src);
  const size_t fragment = url.find('#');
  // The fragment is dropped so that "a.css#x" and "a.css" give one address and are read once.
  if (fragment != std::string::npos) url.erase(fragment);
  return IsFetchableUrl(url) ? url : std::string();
}

bool CPageResources::Read(const std::string& address, size_t maxBytes, PageResource* pResource) const {
  if (address.empty()) return false;
  if (!m_pageFolder.empty()) {
    pResource->address = address;
    return ReadLocalFile(address, maxBytes, false, &pResource->bytes);
  }
  // Fetched bytes are checked against maxBytes only after the reader has filled them.
  return m_reader && m_reader(address, pResource) && pResource->bytes.size() <= maxBytes;
}

bool CPageResources::ImportStyleSheet(const std::string& srcIn, std::string* pBase, std::string* pText) {
  // litehtml passes the string form of @import "name" with its quotes.
  std::string src = srcIn;
  if (src.size() >= 2 && (src[0] == '"' || src[0] == '\'') && src.back() == src[0]) src = src.substr(1, src.size() - 2);
  const std::string address = AddressOf(src, *pBase);
  // The address is recorded before reading, so a sheet that fails still counts toward
  // kMaxStyleSheets and is never asked for again.
  if (address.empty() || m_sheetsRead.size() >= kMaxStyleSheets || !m_sheetsRead.insert(address).second)
    return false;
  PageResource sheet;
  if (!Read(address, kMaxStyleSheetBytes, &sheet)) return false;
  *pText = StyleSheetTextAsUtf8(sheet.bytes, CharsetOfContentType(sheet.contentType));
  if (!m_pageFolder.empty()) {
    // The sheet's own addresses are relative to its folder.
    *pBase = sheet.address.substr(0, sheet.address.rfind('\\') + 1);
  } else {
    *pBase = sheet.address.empty() ? address : sheet.address;
  }
  return true;
}

bool CPageResources::ReadPicture(const std::string& address, std::string* pBytes) const {
  PageResource picture;
  if (!Read(address, kMaxPictureBytes, &picture)) return false;
  *pBytes = std::move(picture.bytes);
  return true;
}

}  // namespace web
