// Version information: the program's own block (compiled in from its
// script) and the blocks of Windows files, both handed out in the UTF-8
// layout of resformat.h that VerQueryValue walks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "bytewriter.h"
#include "resformat.h"
#include "win/paths.h"
#include "win/peresource.h"
#include "win/resource.h"
#include "win/text.h"

namespace bfwin {

namespace {

constexpr char kRootKey[] = "VS_VERSION_INFO";
// The value size VerQueryValue requires when asked for the root itself.
constexpr size_t kFixedSize = 52;

uint32_t Le16(const BYTE* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Matches by device and inode against /proc/self/exe, so another spelling of the path or a link to
// the program still counts.
bool IsRunningProgram(const std::string& posixPath) {
  struct stat a, b;
  return stat(posixPath.c_str(), &a) == 0 && stat("/proc/self/exe", &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Assembles code units byte by byte, so p needs no alignment, then converts in two passes, one to
// size the output and one to fill it; a failed conversion gives an empty string.
std::string Utf16ToUtf8(const BYTE* p, size_t chars) {
  std::u16string w;
  for (size_t i = 0; i < chars; ++i) w += static_cast<char16_t>(Le16(p + 2 * i));
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(w.data()), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(w.data()), static_cast<int>(w.size()), s.data(), n,
                        nullptr, nullptr);
  return s;
}

// One node of a Windows (UTF-16) version block, rewritten in our layout with
// its children. A child whose lengths do not add up ends the list: what was
// read before it stays usable.
bool ConvertNode(const BYTE* p, size_t avail, bfres::ByteWriter& w, int depth) {
  if (depth > 8 || avail < 6) return false;
  size_t length = Le16(p), valueLength = Le16(p + 2), type = Le16(p + 4);
  if (length < 6) return false;
  // A length claiming more than is available is clamped rather than rejected.
  length = std::min(length, avail);
  size_t pos = 6, keyChars = 0;
  while (pos + 2 * keyChars + 2 <= length && Le16(p + pos + 2 * keyChars) != 0) ++keyChars;
  if (pos + 2 * keyChars + 2 > length) return false;
  std::string key = Utf16ToUtf8(p + pos, keyChars);
  // Example: key "A" with its NUL fills bytes 6 to 9, so the value starts at Align4(10) = 12.
  pos = Align4(pos + 2 * keyChars + 2);
  // A text value's length counts UTF-16 units, so it is doubled into bytes; either way it is cut
  // to what remains of the node.
  size_t valueBytes = std::min(type == 1 ? 2 * valueLength : valueLength, length - std::min(pos, length));

  size_t node = w.BeginVersionNode(key, type == 1 ? bfres::kVersionText : bfres::kVersionBinary);
  // Text is stored as UTF-8 with its NUL counted; a text value shorter than one unit gets no value
  // at all.
  if (type == 1 && valueBytes >= 2) {
    size_t chars = 0;
    while (2 * chars + 2 <= valueBytes && Le16(p + pos + 2 * chars) != 0) ++chars;
    std::string text = Utf16ToUtf8(p + pos, chars);
    w.SetVersionValue(node, text.c_str(), text.size() + 1);
  } else if (type != 1) {
    w.SetVersionValue(node, p + pos, valueBytes);
  }
  // Children start at the 4-byte boundary after the value, and each needs at least a 6-byte
  // header.
  for (size_t c = Align4(pos + valueBytes); c + 6 <= length;) {
    size_t childLength = Le16(p + c);
    if (childLength < 6 || !ConvertNode(p + c, length - c, w, depth + 1)) break;
    c = Align4(c + childLength);
  }
  w.EndVersionNode(node);
  return true;
}

bool ReadVersionBlock(LPCSTR fileName, std::vector<BYTE>* out) {
  std::string posix;
  if (!fileName || !WinToPosix(fileName, &posix)) return false;
  if (IsRunningProgram(posix)) {
    HRSRC res = FindResource(nullptr, MAKEINTRESOURCE(1), RT_VERSION);
    if (!res) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return false;
    }
    const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
    out->assign(p, p + SizeofResource(nullptr, res));
    return true;
  }
  std::vector<BYTE> raw;
  if (!ReadPeVersionBlock(posix, &raw)) return false;
  bfres::ByteWriter w;
  // The converted root must carry kRootKey, which our layout places at byte 12, after the 12-byte
  // header.
  if (!ConvertNode(raw.data(), raw.size(), w, 0) || w.Size() < 16 ||
      std::strcmp(reinterpret_cast<const char*>(w.Data().data() + 12), kRootKey) != 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  *out = std::move(w.Data());
  return true;
}

// A node of our layout inside [p, limit).
struct Node {
  uint32_t length = 0, valueLength = 0;
  uint16_t type = 0;
  const char* key = nullptr;
  const BYTE* value = nullptr;
  const BYTE* children = nullptr;
  const BYTE* end = nullptr;
};

// Our node: 32-bit length and value length, 16-bit type and key length, the key with its NUL,
// padding to 4, the value, padding to 4, then the children. A 15-character key puts the value at
// Align4(28) = 28; a 52-byte value puts the children at 80.
bool ReadNode(const BYTE* p, const BYTE* limit, Node* n) {
  if (limit - p < 12) return false;
  n->length = Le32(p);
  n->valueLength = Le32(p + 4);
  n->type = static_cast<uint16_t>(Le16(p + 8));
  size_t keyLength = Le16(p + 10);
  if (n->length < 12 || n->length > static_cast<size_t>(limit - p) || 12 + keyLength + 1 > n->length ||
      p[12 + keyLength] != 0)
    return false;
  size_t valueAt = Align4(12 + keyLength + 1);
  if (valueAt > n->length || n->valueLength > n->length - valueAt) return false;
  n->key = reinterpret_cast<const char*>(p + 12);
  n->value = p + valueAt;
  n->end = p + n->length;
  // Clamped so the padding after a value that ends the node cannot step past it.
  n->children = std::min(p + Align4(valueAt + n->valueLength), n->end);
  return true;
}

// Compares the key with one path part, folding only ASCII letters, so "stringfileinfo" matches
// "StringFileInfo"; the key must end exactly where the part does.
bool SameKey(const char* key, const char* part, size_t partLength) {
  for (size_t i = 0; i < partLength; ++i) {
    char a = key[i], b = part[i];
    if (a == '\0') return false;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return key[partLength] == '\0';
}

}  // namespace

}  // namespace bfwin

DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  // The handle is always 0; the size comes from building the whole block.
  if (lpdwHandle) *lpdwHandle = 0;
  std::vector<BYTE> block;
  if (!bfwin::ReadVersionBlock(lptstrFilename, &block)) return 0;
  return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  std::vector<BYTE> block;
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The block is rebuilt here, so it need not match an earlier size query; a buffer smaller than
  // it gets nothing copied.
  if (!bfwin::ReadVersionBlock(lptstrFilename, &block)) return FALSE;
  if (block.size() > dwLen) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpData, block.data(), block.size());
  return TRUE;
}

BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  using namespace bfwin;
  if (puLen) *puLen = 0;
  if (!pBlock || !lpSubBlock || !lplpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE* root = static_cast<const BYTE*>(pBlock);
  Node node;
  // The block came from GetFileVersionInfo, so its own length bounds it.
  if (!ReadNode(root, root + Le32(root), &node) || std::strcmp(node.key, kRootKey) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const char* path = lpSubBlock;
  bool atRoot = true;
  // Each step skips a run of backslashes, takes the part up to the next one, and searches the
  // current node's children in order for a matching key.
  for (;;) {
    while (*path == '\\') ++path;
    if (*path == '\0') break;
    size_t partLength = std::strcspn(path, "\\");
    const BYTE* c = node.children;
    Node child;
    bool found = false;
    // The scan stops at the first child that does not read cleanly, so later siblings are never
    // reached and the part counts as not found.
    while (ReadNode(c, node.end, &child)) {
      if (SameKey(child.key, path, partLength)) {
        found = true;
        break;
      }
      c = child.end;
    }
    if (!found) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    node = child;
    atRoot = false;
    path += partLength;
  }
  // An empty path, or one of only backslashes, asks for the root, whose value must be exactly
  // kFixedSize bytes.
  if (atRoot && node.valueLength != kFixedSize) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  static const char kEmpty[] = "";
  UINT length = node.valueLength;
  const void* value = node.value;
  if (node.type == bfres::kVersionText) {
    // Length counts the NUL, except that an empty string has none to count.
    if (length <= 1 || node.value[length - 1] != '\0') {
      length = 0;
      value = kEmpty;
    }
  }
  *lplpBuffer = const_cast<void*>(value);
  if (puLen) *puLen = length;
  return TRUE;
}
