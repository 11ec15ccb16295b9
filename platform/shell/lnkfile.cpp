// Windows shortcut files (.lnk), read from their bytes alone. Every offset
// and count in the file is checked against the bytes that are there before
// it is used: a shortcut comes from anywhere (a SendTo folder, an archive, a
// download), and a damaged or hostile one must simply fail to load.
#include <cstring>
#include <string>

#include <windows.h>

#include "shell_private.h"

namespace bfwin {
namespace {

const BYTE kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
const BYTE kMyComputerClsid[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                   0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
const DWORD kHeaderSize = 0x4C;

// Link flags.
const DWORD kHasIdList = 0x01, kHasLinkInfo = 0x02, kHasName = 0x04, kHasRelativePath = 0x08,
            kHasWorkingDir = 0x10, kHasArguments = 0x20, kHasIconLocation = 0x40, kIsUnicode = 0x80,
            kForceNoLinkInfo = 0x100;
// Link information flags.
const DWORD kVolumeAndLocalBasePath = 0x01, kNetworkRelativeLink = 0x02;

const unsigned kMaxIdItems = 512;

// A window on the file's bytes; every read stays inside it.
class Span {
public:
  Span(const BYTE* p, size_t n) : m_p(p), m_n(n) {}
  size_t Size() const { return m_n; }
  bool Has(size_t offset, size_t count) const { return offset <= m_n && count <= m_n - offset; }
  bool U16(size_t offset, WORD* v) const {
    if (!Has(offset, 2)) return false;
    *v = (WORD)(m_p[offset] | m_p[offset + 1] << 8);
    return true;
  }
  bool U32(size_t offset, DWORD* v) const {
    if (!Has(offset, 4)) return false;
    *v = (DWORD)m_p[offset] | (DWORD)m_p[offset + 1] << 8 | (DWORD)m_p[offset + 2] << 16 | (DWORD)m_p[offset + 3] << 24;
    return true;
  }
  Span Sub(size_t offset, size_t count) const { return Span(m_p + offset, count); }  // after Has()
  const BYTE* At(size_t offset) const { return m_p + offset; }

  // A NUL-ended string in the system code page of the machine that made the
  // link (CP932 for Japanese Windows), as UTF-8.
  bool AnsiZ(size_t offset, std::string* out) const {
    if (offset >= m_n) return false;
    const void* nul = memchr(m_p + offset, 0, m_n - offset);
    if (!nul) return false;
    *out = Ansi(m_p + offset, static_cast<const BYTE*>(nul) - (m_p + offset));
    return true;
  }
  // A NUL-ended UTF-16 string, as UTF-8.
  bool WideZ(size_t offset, std::string* out) const {
    for (size_t end = offset; Has(end, 2); end += 2) {
      if (m_p[end] == 0 && m_p[end + 1] == 0) {
        *out = Wide(m_p + offset, (end - offset) / 2);
        return true;
      }
    }
    return false;
  }

  // Counted strings end early at a NUL, as the C strings Windows hands out do.
  static std::string Ansi(const BYTE* p, size_t n) {
    const void* nul = memchr(p, 0, n);
    if (nul) n = static_cast<const BYTE*>(nul) - p;
    return NameFromArchive(std::string_view(reinterpret_cast<const char*>(p), n), false);
  }
  static std::string Wide(const BYTE* p, size_t units) {
    std::u16string w;
    for (size_t i = 0; i < units && (p[2 * i] | p[2 * i + 1]); ++i) w += (char16_t)(p[2 * i] | p[2 * i + 1] << 8);
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), out.data(), n, nullptr, nullptr);
    return out;
  }

private:
  const BYTE* m_p;
  size_t m_n;
};

std::string JoinComponent(const std::string& path, const std::string& name) {
  if (path.empty() || path.back() == '\\') return path + name;
  return path + "\\" + name;
}

// The long name kept in a file entry's extension block, where the block's
// version puts it; empty when the block is missing or does not hold one.
std::string LongNameOfFileEntry(const Span& item) {
  WORD first;
  if (!item.U16(item.Size() - 2, &first) || first < 14) return std::string();
  WORD blockSize, version;
  DWORD signature;
  if (!item.U16(first, &blockSize) || !item.U16(first + 2, &version) || !item.U32(first + 4, &signature) ||
      signature != 0xBEEF0004 || !item.Has(first, blockSize))
    return std::string();
  size_t nameOffset;
  if (version < 3)
    return std::string();
  else if (version < 7)
    nameOffset = 20;
  else if (version == 7)
    nameOffset = 38;
  else if (version == 8)
    nameOffset = 42;
  else
    nameOffset = 46;
  std::string name;
  return item.Sub(first, blockSize).WideZ(nameOffset, &name) ? name : std::string();
}

// A path from the target's item ID list: My Computer, a drive, then folder
// and file entries. Anything else (a network place, a control panel item)
// gives no path.
std::string PathOfIdList(const Span& list) {
  std::string path;
  size_t pos = 0;
  for (unsigned n = 0; n < kMaxIdItems; ++n) {
    WORD cb;
    if (!list.U16(pos, &cb) || cb == 0) break;
    if (cb < 3 || !list.Has(pos, cb)) return std::string();
    const Span item = list.Sub(pos, cb);
    const BYTE type = *item.At(2);
    if (type == 0x1F) {
      if (!item.Has(4, 16) || memcmp(item.At(4), kMyComputerClsid, 16) != 0 || !path.empty()) return std::string();
    } else if ((type & 0x70) == 0x20) {
      std::string volume;
      if (!item.AnsiZ(3, &volume) || volume.size() < 2 || volume[1] != ':') return std::string();
      path = volume;
    } else if ((type & 0x70) == 0x30) {
      if (path.empty()) return std::string();
      std::string name = LongNameOfFileEntry(item);
      if (name.empty() && !((type & 0x04) ? item.WideZ(14, &name) : item.AnsiZ(14, &name))) return std::string();
      if (name.empty()) return std::string();
      path = JoinComponent(path, name);
    } else {
      return std::string();
    }
    pos += cb;
  }
  return path;
}

struct LinkInfoPaths {
  std::string local, unc;
};

bool ReadLinkInfo(const Span& info, LinkInfoPaths* out) {
  DWORD headerSize, flags, localOffset, networkOffset, suffixOffset;
  if (!info.U32(4, &headerSize) || !info.U32(8, &flags) || !info.U32(16, &localOffset) ||
      !info.U32(20, &networkOffset) || !info.U32(24, &suffixOffset) || headerSize < 0x1C)
    return false;
  DWORD localOffsetW = 0, suffixOffsetW = 0;
  if (headerSize >= 0x24 && (!info.U32(28, &localOffsetW) || !info.U32(32, &suffixOffsetW))) return false;

  std::string suffix;
  if (suffixOffsetW ? !info.WideZ(suffixOffsetW, &suffix) : (suffixOffset && !info.AnsiZ(suffixOffset, &suffix)))
    return false;
  if (flags & kVolumeAndLocalBasePath) {
    std::string base;
    if (localOffsetW ? !info.WideZ(localOffsetW, &base) : !info.AnsiZ(localOffset, &base)) return false;
    out->local = base + suffix;
  }
  if (flags & kNetworkRelativeLink) {
    DWORD size, netNameOffset;
    if (!info.U32(networkOffset, &size) || size < 0x14 || !info.Has(networkOffset, size)) return false;
    const Span net = info.Sub(networkOffset, size);
    std::string share;
    DWORD netNameOffsetW = 0;
    if (!net.U32(8, &netNameOffset) || (netNameOffset > 0x14 && !net.U32(20, &netNameOffsetW))) return false;
    if (netNameOffsetW ? !net.WideZ(netNameOffsetW, &share) : !net.AnsiZ(netNameOffset, &share)) return false;
    out->unc = suffix.empty() ? share : JoinComponent(share, suffix);
  }
  return true;
}

FILETIME FileTimeAt(const Span& s, size_t offset) {
  FILETIME ft{};
  s.U32(offset, &ft.dwLowDateTime);
  s.U32(offset + 4, &ft.dwHighDateTime);
  return ft;
}

}  // namespace

bool ParseShellLink(const void* data, size_t size, const std::string& linkFolder, LinkTarget* out) {
  const Span file(static_cast<const BYTE*>(data), size);
  DWORD headerSize, flags, iconIndex;
  if (!file.U32(0, &headerSize) || headerSize != kHeaderSize || !file.Has(0, kHeaderSize) ||
      memcmp(file.At(4), kLinkClsid, sizeof kLinkClsid) != 0)
    return false;
  LinkTarget t;
  file.U32(0x14, &flags);
  file.U32(0x18, &t.attributes);
  t.creation = FileTimeAt(file, 0x1C);
  t.access = FileTimeAt(file, 0x24);
  t.write = FileTimeAt(file, 0x2C);
  file.U32(0x34, &t.size);
  file.U32(0x38, &iconIndex);
  t.iconIndex = (int)iconIndex;

  size_t pos = kHeaderSize;
  std::string idListPath;
  if (flags & kHasIdList) {
    WORD listSize;
    if (!file.U16(pos, &listSize) || !file.Has(pos + 2, listSize)) return false;
    idListPath = PathOfIdList(file.Sub(pos + 2, listSize));
    pos += 2 + listSize;
  }
  LinkInfoPaths info;
  if (flags & kHasLinkInfo) {
    DWORD infoSize;
    if (!file.U32(pos, &infoSize) || infoSize < 0x1C || !file.Has(pos, infoSize)) return false;
    if (!(flags & kForceNoLinkInfo) && !ReadLinkInfo(file.Sub(pos, infoSize), &info)) return false;
    pos += infoSize;
  }

  // The string section: each present string is a count of characters, then
  // the characters (UTF-16 in a Unicode link).
  const bool unicode = flags & kIsUnicode;
  std::string strings[5];
  const DWORD stringFlags[5] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation};
  for (int i = 0; i < 5; ++i) {
    if (!(flags & stringFlags[i])) continue;
    WORD count;
    if (!file.U16(pos, &count)) return false;
    const size_t bytes = unicode ? 2u * count : count;
    if (!file.Has(pos + 2, bytes)) return false;
    strings[i] = unicode ? Span::Wide(file.At(pos + 2), count) : Span::Ansi(file.At(pos + 2), count);
    pos += 2 + bytes;
  }
  const std::string& relative = strings[1];

  t.path = !info.local.empty() ? info.local : idListPath;
  t.uncPath = info.unc;
  if (t.path.empty() && t.uncPath.empty() && !relative.empty() && !linkFolder.empty())
    t.path = JoinComponent(linkFolder, relative);
  t.workingDir = strings[2];
  t.arguments = strings[3];
  t.iconPath = strings[4];
  *out = t;
  return true;
}

}  // namespace bfwin
