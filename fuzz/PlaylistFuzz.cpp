// Playlists and metafiles on arbitrary bytes, read as each kind: the entries
// found, and which of them are taken for local files. A file taken must be a
// path on this machine (a drive's, or the current drive's), never another
// machine's, an address of a scheme, a name with a control character, or
// another playlist.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IsPlaylistText(bytes);
  for (const char* name : {"C:\\m\\a.m3u", "C:\\m\\a.asx", "C:\\m\\a.ram", "C:\\m\\a.rmp"}) {
    const std::vector<std::string> entries = PlaylistEntries(bytes, PlaylistKindOf(name));
    if (entries.size() > kMaxPlaylistEntries) abort();
    for (const std::string& entry : entries) {
      std::string path;
      if (!LocalEntryPath("C:\\m\\", entry, &path)) continue;
      const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
      const bool root = path.size() >= 2 && path[0] == '\\' && path[1] != '\\';
      if (!drive && !root) abort();
      for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) abort();
      if (path.find('/') != std::string::npos) abort();
      if (PlaylistKindOf(path) != PlaylistKind::kNone) abort();
    }
  }
  return 0;
}
