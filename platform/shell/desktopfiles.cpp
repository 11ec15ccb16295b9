// File lists between the program's clipboard blocks and the desktop's
// clipboard forms.

#include "win/desktopfiles.h"

#include <strings.h>

#include <cstring>

#include "win/dragdrop.h"
#include "win/paths.h"
#include "win/system.h"
#include "win/text.h"

namespace bfwin {
namespace {

// The registered format whose data is a DWORD holding the drop effect. The bit values match
// DROPEFFECT_COPY and DROPEFFECT_MOVE.
const char kDropEffect[] = "Preferred DropEffect";
const DWORD kEffectCopy = 1, kEffectMove = 2;

// The characters glib leaves as they are in a file URI's path.
bool KeptInUri(unsigned char ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  // strchr also finds the string's terminating NUL, so the extra test stops byte 0 from counting
  // as kept.
  return strchr("-._~!$&'()*+,;=:@/", ch) != nullptr && ch != '\0';
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  // A result of -1 marks a character that is not hex, which PosixPathOfFileUri treats as a
  // malformed escape.
  return -1;
}

std::vector<std::string> PosixPaths(const DesktopFileList& list) {
  std::vector<std::string> out;
  for (const std::string& win : list.winPaths) {
    std::string posix;
    // A path that WinToPosix cannot map is dropped without notice, so the desktop forms may list
    // fewer files than winPaths does.
    if (WinToPosix(win.c_str(), &posix)) out.push_back(posix);
  }
  return out;
}

// The lines of a text, CR LF or LF ended; the last may lack its end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Stepping past the newline means a text ending in '\n' gives no empty last line. For example,
    // "a\r\nb\n" gives {"a", "b"}.
    at = end + 1;
  }
  return lines;
}

// URI lines into Windows paths; comment and empty lines are skipped.
bool AddUris(const std::vector<std::string>& lines, size_t first, DesktopFileList* list) {
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    std::string posix;
    // A line that is not a local file URI is skipped. The result is true whenever the list holds
    // any path, counting paths that were there before the call.
    if (PosixPathOfFileUri(line, &posix)) list->winPaths.push_back(PosixToWin(posix));
  }
  return !list->winPaths.empty();
}

}  // namespace

bool ParseDropFiles(const uint8_t* block, size_t size, std::vector<std::string>* paths) {
  DROPFILES header;
  if (!block || size < sizeof(header)) return false;
  memcpy(&header, block, sizeof(header));
  // pFiles must point past the header and no further than the block's end; otherwise the names
  // would be read from the header or from beyond the block.
  if (header.pFiles < sizeof(header) || header.pFiles > size) return false;
  if (!header.fWide) {
    // Names are appended to *paths and existing entries are kept. The loop ends at the empty name
    // that closes the list or at the block's end, and strnlen stops a last name that lacks its NUL
    // at that end.
    for (size_t at = header.pFiles; at < size && block[at];) {
      const auto* start = reinterpret_cast<const char*>(block + at);
      size_t n = strnlen(start, size - at);
      paths->emplace_back(start, n);
      at += n + 1;
    }
    return true;
  }
  // The wide names are copied into a WCHAR array so they are not read at an unaligned offset. An
  // odd trailing byte is lost in the division.
  std::vector<WCHAR> units((size - header.pFiles) / sizeof(WCHAR));
  memcpy(units.data(), block + header.pFiles, units.size() * sizeof(WCHAR));
  for (size_t at = 0; at < units.size() && units[at];) {
    size_t n = 0;
    while (at + n < units.size() && units[at + n]) ++n;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, &units[at], static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    // A name that fails to convert becomes an empty path rather than ending the list.
    std::string path(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, &units[at], static_cast<int>(n), path.data(), bytes, nullptr, nullptr);
    paths->push_back(std::move(path));
    at += n + 1;
  }
  return true;
}

// The block built here is narrow (fWide is zero) and its point is zero. For example, {"C:\\a"}
// gives the header followed by "C:\\a\0\0", and an empty list gives the header and one NUL.
std::vector<uint8_t> MakeDropFiles(const std::vector<std::string>& paths) {
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  std::vector<uint8_t> block(sizeof(header));
  memcpy(block.data(), &header, sizeof(header));
  for (const std::string& p : paths) {
    block.insert(block.end(), p.begin(), p.end());
    block.push_back(0);
  }
  block.push_back(0);
  return block;
}

std::vector<uint8_t> DropFilesOfPosixPaths(const std::vector<std::string>& posixPaths, POINT pt) {
  std::vector<std::string> winPaths;
  winPaths.reserve(posixPaths.size());
  for (const std::string& p : posixPaths) winPaths.push_back(PosixToWin(p));
  std::vector<uint8_t> block = MakeDropFiles(winPaths);
  DROPFILES header;
  // The header is copied out and back so that pt is set without assuming the byte block is aligned
  // for DROPFILES.
  memcpy(&header, block.data(), sizeof(header));
  header.pt = pt;
  memcpy(block.data(), &header, sizeof(header));
  return block;
}

std::string FileUriOfPosixPath(const std::string& posixPath) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char ch : posixPath) {
    if (KeptInUri(ch)) {
      uri += static_cast<char>(ch);
    } else {
      uri += '%';
      uri += kHex[ch >> 4];
      uri += kHex[ch & 15];
    }
  }
  return uri;
}

bool PosixPathOfFileUri(const std::string& uri, std::string* posixPath) {
  const std::string scheme = "file://";
  // The scheme is matched without regard to case, and the URI must hold at least one character
  // after it.
  if (uri.size() <= scheme.size() || strncasecmp(uri.c_str(), scheme.c_str(), scheme.size()) != 0) return false;
  const size_t slash = uri.find('/', scheme.size());
  if (slash == std::string::npos) return false;
  const std::string host = uri.substr(scheme.size(), slash - scheme.size());
  if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) return false;
  std::string path;
  for (size_t i = slash; i < uri.size(); ++i) {
    // A query or fragment ends the path.
    if (uri[i] == '#' || uri[i] == '?') break;
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    // The low digit is read only when the high digit is valid and in range, so a "%2" at the end
    // of the URI fails.
    const int hi = i + 2 < uri.size() ? HexValue(uri[i + 1]) : -1;
    const int lo = hi >= 0 ? HexValue(uri[i + 2]) : -1;
    // A NUL or a '/' made by an escape would name another file than the one meant.
    if (lo < 0 || (hi == 0 && lo == 0) || (hi == 2 && lo == 15)) return false;
    path += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  *posixPath = std::move(path);
  return true;
}

std::string GnomeCopiedFilesText(const DesktopFileList& list) {
  // The operation comes first and each URI follows on its own line, with no newline at the end.
  std::string text = list.cut ? "cut" : "copy";
  for (const std::string& p : PosixPaths(list)) text += "\n" + FileUriOfPosixPath(p);
  return text;
}

std::string UriListText(const DesktopFileList& list) {
  std::string text;
  // Every URI, the last one included, ends in CR LF, as text/uri-list lines do.
  for (const std::string& p : PosixPaths(list)) text += FileUriOfPosixPath(p) + "\r\n";
  return text;
}

std::string PosixPathsText(const DesktopFileList& list) {
  std::string text;
  for (const std::string& p : PosixPaths(list)) text += (text.empty() ? "" : "\n") + p;
  return text;
}

bool ParseGnomeCopiedFiles(const std::string& text, DesktopFileList* list) {
  std::vector<std::string> lines = Lines(text);
  size_t first = 0;
  list->cut = false;
  // The leading "cut" or "copy" line is optional; without it the list counts as a copy and every
  // line is read as a URI.
  if (!lines.empty() && (lines[0] == "cut" || lines[0] == "copy")) {
    list->cut = lines[0] == "cut";
    first = 1;
  }
  return AddUris(lines, first, list);
}

bool ParseUriList(const std::string& text, DesktopFileList* list) {
  list->cut = false;
  return AddUris(Lines(text), 0, list);
}

bool ParseNautilusClipboardText(const std::string& text, DesktopFileList* list) {
  const std::string header = "x-special/nautilus-clipboard\n";
  // The header must match exactly, ending in LF, so a header ending in CR LF is rejected.
  if (text.compare(0, header.size(), header) != 0) return false;
  return ParseGnomeCopiedFiles(text.substr(header.size()), list);
}

bool FileListOfClipboard(const std::vector<ClipboardItem>& items, DesktopFileList* list) {
  // RegisterClipboardFormat returns the same id for the same name, so comparing each item's format
  // with this id finds the effect item.
  const UINT effectFormat = RegisterClipboardFormat(kDropEffect);
  bool found = false;
  DWORD effect = kEffectCopy;
  for (const ClipboardItem& item : items) {
    // Each CF_HDROP item appends to winPaths, and the last such item decides found. Without an
    // effect item, effect stays at copy.
    if (item.format == CF_HDROP)
      found = ParseDropFiles(item.bytes.data(), item.bytes.size(), &list->winPaths);
    else if (item.format == effectFormat && item.bytes.size() >= sizeof(DWORD))
      memcpy(&effect, item.bytes.data(), sizeof(DWORD));
  }
  // As the program's paste reads it: the copy bit wins.
  list->cut = !(effect & kEffectCopy) && (effect & kEffectMove);
  // A block that parses but names no files does not count as a file list.
  return found && !list->winPaths.empty();
}

std::vector<ClipboardItem> ClipboardItemsOfFileList(const DesktopFileList& list) {
  const DWORD effect = list.cut ? kEffectMove : kEffectCopy;
  // The effect item carries exactly one bit: move for a cut and copy otherwise.
  ClipboardItem effectItem{RegisterClipboardFormat(kDropEffect), std::vector<uint8_t>(sizeof(DWORD))};
  memcpy(effectItem.bytes.data(), &effect, sizeof(DWORD));
  return {ClipboardItem{CF_HDROP, MakeDropFiles(list.winPaths)}, effectItem};
}

}  // namespace bfwin
