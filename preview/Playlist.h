// Playlists and media metafiles (.m3u, .asx, .wax, .wvx, .wmx, .ram, .rmp):
// the local files they name, in their order, for the media view to play one
// after another. Only files of this machine are taken: a network address, a
// path on another machine, another scheme and another playlist are passed
// over, so that selecting a playlist fetches nothing and starts nothing but
// the player on plain files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class PlaylistKind { kNone, kM3u, kAsx, kRam, kRmp };

// The kind a file's name says; kNone for a name of no playlist.
PlaylistKind PlaylistKindOf(const std::string& path);

// Whether the head of a file so named is a playlist's text: a .ram or .rmp may
// also be the media itself (RealMedia, RIFF), which is played as it is.
bool IsPlaylistText(std::string_view head);

// The entries as they are written, in UTF-8 (a playlist not in UTF-8 is read
// as CP932), at most kMaxPlaylistEntries of them.
std::vector<std::string> PlaylistEntries(std::string_view bytes, PlaylistKind kind);

// An entry as the Windows path of a local file, a relative one taken from the
// playlist's folder (Windows, ending in '\\'); false for what is no local file.
bool LocalEntryPath(const std::string& folder, const std::string& entry, std::string* pWinPath);

// What a playlist file's bytes name that can be played here, in order.
std::vector<std::string> PlaylistLocalFiles(const std::string& playlistPath, std::string_view bytes);

constexpr size_t kMaxPlaylistEntries = 1000;
// No playlist is larger; a larger file is read as far as this.
constexpr size_t kMaxPlaylistBytes = 1024 * 1024;
