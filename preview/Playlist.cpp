#include "Playlist.h"

#include <windows.h>

#include "PageResources.h"
#include "XmlOutline.h"
#include "win/paths.h"
#include "win/text.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// The text as UTF-8: a playlist that is not is taken for one written on a
// Japanese Windows machine, and a byte that is no CP932 either stands for
// itself as it does in the names of this machine's files.
std::string AsUtf8(std::string_view bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.remove_prefix(3);
  return bfwin::NameFromArchive(bytes, false);
}

// Each line, blanks taken off, while take says go on and the entries have room.
template <class TTake>
void ForEachLine(std::string_view text, const std::vector<std::string>& entries, TTake take) {
  size_t at = 0;
  while (at < text.size() && entries.size() < kMaxPlaylistEntries) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    if (!take(Trimmed(text.substr(at, end - at)))) return;
    at = end + 1;
  }
}

// The lines that are no comment: M3U's and RealPlayer's metafiles.
void LineEntries(std::string_view text, PlaylistKind kind, std::vector<std::string>* pEntries) {
  ForEachLine(text, *pEntries, [&](std::string_view line) {
    // RealPlayer plays nothing past a "--stop--" line.
    if (kind == PlaylistKind::kRam && line == "--stop--") return false;
    if (!line.empty() && line[0] != '#') pEntries->emplace_back(line);
    return true;
  });
}

// The value of an attribute in a tag's text ("<ref href='a.wma'/>"), the name
// compared without regard to case; false without one.
bool AttributeValue(std::string_view tag, std::string_view name, std::string* pValue) {
  size_t i = 1;
  while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '>' && tag[i] != '/') i++;  // the tag's own name
  while (i < tag.size()) {
    while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/')) i++;
    const size_t nameAt = i;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') i++;
    const std::string_view attr = tag.substr(nameAt, i - nameAt);
    if (attr.empty()) return false;
    while (i < tag.size() && IsSpace(tag[i])) i++;
    std::string_view value;
    if (i < tag.size() && tag[i] == '=') {
      i++;
      while (i < tag.size() && IsSpace(tag[i])) i++;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return false;
        value = tag.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const size_t from = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '>') i++;
        value = tag.substr(from, i - from);
      }
    }
    if (attr.size() == name.size() && StartsWithNoCase(attr, name)) {
      *pValue = web::XmlUnescaped(value);
      return true;
    }
  }
  return false;
}

// Whether the tag at the text's start is <name ...> (or </name> with bEnd).
bool IsTag(std::string_view tag, std::string_view name, bool bEnd = false) {
  const size_t from = bEnd ? 2 : 1;
  if (tag.size() <= from + name.size() || (bEnd && tag[1] != '/')) return false;
  if (!StartsWithNoCase(tag.substr(from), name)) return false;
  const char after = tag[from + name.size()];
  return IsSpace(after) || after == '>' || after == '/';
}

// Windows Media metafiles: each <ref href> in order. An <entryref> names
// another metafile, which is not followed. The oldest form is a list of
// "RefN=" lines.
void AsxEntries(std::string_view text, std::vector<std::string>* pEntries) {
  if (Trimmed(text).compare(0, 1, "<") != 0) {
    ForEachLine(text, *pEntries, [&](std::string_view line) {
      const size_t eq = line.find('=');
      if (StartsWithNoCase(line, "ref") && eq != std::string_view::npos) pEntries->emplace_back(Trimmed(line.substr(eq + 1)));
      return true;
    });
    return;
  }
  for (size_t at = text.find('<'); at != std::string_view::npos && pEntries->size() < kMaxPlaylistEntries;) {
    if (text.compare(at, 4, "<!--") == 0) {
      const size_t close = text.find("-->", at + 4);
      if (close == std::string_view::npos) return;
      at = text.find('<', close + 3);
      continue;
    }
    const size_t end = web::XmlTagEnd(text, at);
    if (end == std::string_view::npos) return;
    const std::string_view tag = text.substr(at, end - at);
    std::string href;
    if (IsTag(tag, "ref") && AttributeValue(tag, "href", &href)) pEntries->push_back(std::string(Trimmed(href)));
    at = text.find('<', end);
  }
}

// RealJukebox packages: the <FILENAME> of each track.
void RmpEntries(std::string_view text, std::vector<std::string>* pEntries) {
  for (size_t at = text.find('<'); at != std::string_view::npos && pEntries->size() < kMaxPlaylistEntries;) {
    const size_t end = web::XmlTagEnd(text, at);
    if (end == std::string_view::npos) return;
    if (IsTag(text.substr(at, end - at), "filename")) {
      const size_t close = text.find('<', end);
      if (close == std::string_view::npos) return;
      if (IsTag(text.substr(close), "filename", true)) {
        const std::string name = web::XmlUnescaped(Trimmed(text.substr(end, close - end)));
        if (!name.empty()) pEntries->push_back(name);
      }
      at = close;
      continue;
    }
    at = text.find('<', end);
  }
}

bool HasScheme(std::string_view s) {
  const size_t colon = s.find(':');
  // "C:" is a drive.
  if (colon == std::string_view::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; i++) {
    const char c = Lower(s[i]);
    const bool bLetter = c >= 'a' && c <= 'z';
    if (!bLetter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

}  // namespace

PlaylistKind PlaylistKindOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('\\', dot) != std::string::npos) return PlaylistKind::kNone;
  const std::string ext = path.substr(dot);
  for (const char* m3u : {".m3u", ".m3u8"})
    if (lstrcmpi(ext.c_str(), m3u) == 0) return PlaylistKind::kM3u;
  for (const char* asx : {".asx", ".wax", ".wvx", ".wmx"})
    if (lstrcmpi(ext.c_str(), asx) == 0) return PlaylistKind::kAsx;
  if (lstrcmpi(ext.c_str(), ".ram") == 0) return PlaylistKind::kRam;
  if (lstrcmpi(ext.c_str(), ".rmp") == 0) return PlaylistKind::kRmp;
  return PlaylistKind::kNone;
}

bool IsPlaylistText(std::string_view head) {
  for (std::string_view media : {"RIFF", ".RMF", ".ra\xFD", "ID3", "OggS", "fLaC", "MThd"})
    if (head.compare(0, media.size(), media) == 0) return false;
  // A text holds no NUL byte.
  return head.substr(0, 4096).find('\0') == std::string_view::npos;
}

std::vector<std::string> PlaylistEntries(std::string_view bytes, PlaylistKind kind) {
  std::vector<std::string> entries;
  const std::string text = AsUtf8(bytes.substr(0, kMaxPlaylistBytes));
  switch (kind) {
    case PlaylistKind::kM3u:
    case PlaylistKind::kRam: LineEntries(text, kind, &entries); break;
    case PlaylistKind::kAsx: AsxEntries(text, &entries); break;
    case PlaylistKind::kRmp: RmpEntries(text, &entries); break;
    case PlaylistKind::kNone: break;
  }
  return entries;
}

bool LocalEntryPath(const std::string& folder, const std::string& entryIn, std::string* pWinPath) {
  const std::string entry(Trimmed(entryIn));
  if (entry.empty()) return false;
  std::string path;
  if (HasScheme(entry)) {
    // Only the local file system's own addresses; every other scheme is the network's.
    if (!web::FileUrlPath(entry, &path)) return false;
  } else if (entry.compare(0, 2, "\\\\") == 0 || entry.compare(0, 2, "//") == 0) {
    return false;  // another machine's
  } else if (entry[0] == '/') {
    path = bfwin::PosixToWin(entry);  // written on this system
  } else {
    if (entry.size() >= 2 && entry[1] == ':') {
      // A drive's own path; "C:name", relative to a drive's current folder, names nothing here.
      const char letter = Lower(entry[0]);
      if (letter < 'a' || letter > 'z' || entry.size() < 3 || (entry[2] != '\\' && entry[2] != '/')) return false;
      path = entry;
    } else {
      path = entry[0] == '\\' ? entry : folder + entry;
    }
    // '/' separates in a playlist written on any system.
    for (size_t i = path.size() - entry.size(); i < path.size(); i++)
      if (path[i] == '/') path[i] = '\\';
  }
  // "\\/server" is another machine's too, once its '/' separates; a name
  // ending in a separator is a folder's.
  if (path.empty() || path.compare(0, 2, "\\\\") == 0 || path.back() == '\\') return false;
  // No name of a file holds a control character, written or escaped.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  // A playlist that names a playlist is not followed.
  if (PlaylistKindOf(path) != PlaylistKind::kNone) return false;
  *pWinPath = path;
  return true;
}

std::vector<std::string> PlaylistLocalFiles(const std::string& playlistPath, std::string_view bytes) {
  const size_t cut = playlistPath.rfind('\\');
  const std::string folder = cut == std::string::npos ? std::string() : playlistPath.substr(0, cut + 1);
  std::vector<std::string> files;
  for (const std::string& entry : PlaylistEntries(bytes, PlaylistKindOf(playlistPath))) {
    std::string path;
    if (LocalEntryPath(folder, entry, &path)) files.push_back(path);
  }
  return files;
}
