// Playlists and metafiles read for the media view: the entries each kind
// writes, and which of them are local files to play. Nothing on the network,
// on another machine or of another scheme is ever taken, nor another playlist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Playlist.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace {

using Entries = std::vector<std::string>;

// Each case gives raw file bytes and a kind, and expects the entries in file order. Filtering out
// non-local entries is a separate step, so URLs are still listed here.
TEST(PlaylistTest, EachKindGivesItsEntriesInOrder) {
  const struct {
    const char* name;
    PlaylistKind kind;
    std::string bytes;
    Entries entries;
  } cases[] = {
      {"m3u with its comments", PlaylistKind::kM3u,
       "#EXTM3U\r\n#EXTINF:123,Song\r\na.mp3\r\n\r\n  sub/b.wav  \r\nhttp://example.org/c.mp3\r\n",
       {"a.mp3", "sub/b.wav", "http://example.org/c.mp3"}},
      {"m3u written in CP932", PlaylistKind::kM3u, "\x83\x5C\x83\x93\x83\x4F.mp3\n", {"ソング.mp3"}},
      {"m3u in neither UTF-8 nor CP932: a byte of no character stands for itself", PlaylistKind::kM3u,
       "caf\xE9.mp3\n", {"caf\xEF\x83\xA9.mp3"}},
      {"m3u8 with a byte order mark", PlaylistKind::kM3u, "\xEF\xBB\xBF\xE6\x9B\xB2.mp3\n", {"曲.mp3"}},
      {"asx refs, in case and quotes of any kind", PlaylistKind::kAsx,
       "<ASX version=\"3.0\"><!-- <ref href=\"no.wma\"/> --><Entry><Ref HREF=\"one.wma\"/></Entry>"
       "<entry><ref href='two &amp; more.wma'><ref href=three.wma></entry>"
       "<entryref href=\"other.asx\"/><ref/></ASX>",
       {"one.wma", "two & more.wma", "three.wma"}},
      {"asx of the oldest form", PlaylistKind::kAsx, "[Reference]\r\nRef1=one.asf\r\nRef2=http://x/two.asf\r\n",
       {"one.asf", "http://x/two.asf"}},
      {"ram up to its stop line", PlaylistKind::kRam, "file://localhost/tmp/a.ra\n# note\nrtsp://x/b.rm\n--stop--\nc.ra\n",
       {"file://localhost/tmp/a.ra", "rtsp://x/b.rm"}},
      {"rmp tracks", PlaylistKind::kRmp,
       "<?xml version=\"1.0\"?><PACKAGE><TRACKLIST><TRACK><FILENAME>01 a.mp3</FILENAME><TITLE>A</TITLE></TRACK>"
       "<TRACK><FILENAME> 02.mp3 </FILENAME></TRACK></TRACKLIST><SERVER><LOCATION>/get/%fid</LOCATION></SERVER>"
       "</PACKAGE>",
       {"01 a.mp3", "02.mp3"}},
      {"an asx cut inside a tag", PlaylistKind::kAsx, "<asx><ref href=\"a.wma\"/><ref href=\"b", {"a.wma"}},
  };
  // In m3u, lines starting with '#' and blank lines are dropped and surrounding spaces are
  // trimmed. ASX ignores comments, decodes entities, and drops entryref and a ref without href.
  // RAM stops at "--stop--". RMP keeps only the trimmed FILENAME.
  for (const auto& c : cases) EXPECT_EQ(c.entries, PlaylistEntries(c.bytes, c.kind)) << c.name;

  std::string many;
  // Five more lines than the limit still give exactly kMaxPlaylistEntries entries, so the list is
  // capped rather than refused.
  for (size_t i = 0; i < kMaxPlaylistEntries + 5; i++) many += "a.mp3\n";
  EXPECT_EQ(kMaxPlaylistEntries, PlaylistEntries(many, PlaylistKind::kM3u).size());
}

TEST(PlaylistTest, OnlyLocalFilesAreTaken) {
  const std::string folder = "C:\\music\\";
  const struct {
    const char* entry;
    const char* path;  // nullptr: not taken
  } cases[] = {
      {"a.mp3", "C:\\music\\a.mp3"},
      {"sub/b.wav", "C:\\music\\sub\\b.wav"},
      {"..\\c.wav", "C:\\music\\..\\c.wav"},
      {"D:\\other\\d.mp3", "D:\\other\\d.mp3"},
      {"file:///C:/x/e.mp3", "C:\\x\\e.mp3"},
      {"FILE://localhost/C:/x/f%20g.mp3", "C:\\x\\f g.mp3"},
      {"http://example.org/a.mp3", nullptr},
      {"https://example.org/a.mp3", nullptr},
      {"mms://example.org/a.asf", nullptr},
      {"rtsp://example.org/a.rm", nullptr},
      {"av://lavfi:sine", nullptr},
      {"lavfi:sine", nullptr},
      {"file://server/share/a.mp3", nullptr},
      {"\\\\server\\share\\a.mp3", nullptr},
      {"//server/share/a.mp3", nullptr},
      {"\\/server/share/a.mp3", nullptr},
      {"C:relative.mp3", nullptr},
      {"\\", nullptr},
      {"sub/", nullptr},
      {"1:\\a.mp3", nullptr},
      {"nested.m3u", nullptr},
      {"other.ASX", nullptr},
      {"a\x01.mp3", nullptr},
      {"file:///tmp/a%1F.mp3", nullptr},
      {"   ", nullptr},
  };
  // The refusals cover network schemes, server paths in any mix of slashes, a drive without a
  // root, a bare separator, a folder, a non-letter drive, other playlists by extension, control
  // characters even when percent-encoded, and blank entries.
  for (const auto& c : cases) {
    std::string path;
    // A relative entry is joined to the folder with forward slashes turned into backslashes, and
    // ".." is kept as written. A file URL with no host or with localhost becomes a path, with %20
    // decoded.
    const bool taken = LocalEntryPath(folder, c.entry, &path);
    EXPECT_EQ(c.path != nullptr, taken) << c.entry;
    // The path is compared only when a path was both expected and taken, so an entry taken in
    // error reports one failure and not two.
    if (c.path != nullptr && taken) { EXPECT_EQ(c.path, path) << c.entry; }
  }
  // Found by fuzzing: a drive letter without its separator ("file:///C:ﾇx.wma")
  // once made "C:ﾇx.wma", a name relative to the drive's current folder; it
  // is a name under the root.
  const std::vector<std::string> entries =
      PlaylistEntries(bftest::ReadFileBytes(bftest::FixturePath("preview/playlist_file_url_drive_relative.asx")),
                      PlaylistKind::kAsx);
  ASSERT_EQ(2u, entries.size());
  std::string path;
  ASSERT_TRUE(LocalEntryPath(folder, entries[1], &path)) << entries[1];
  // The second entry's path must start with "C:\" and have no colon after the drive, so it names a
  // file under the root.
  EXPECT_EQ(0u, path.rfind("C:\\", 0)) << path;
  EXPECT_EQ(std::string::npos, path.find(':', 2)) << path;
  // PlaylistLocalFiles takes the folder from the playlist's own path and keeps only local entries:
  // the http line is dropped and the two names stay in order.
  EXPECT_EQ((std::vector<std::string>{"C:\\music\\a.mp3", "C:\\music\\b.mp3"}),
            PlaylistLocalFiles("C:\\music\\list.m3u", "a.mp3\nhttp://x/y.mp3\nb.mp3\n"));
}

TEST(PlaylistTest, KindsGoByTheNameAndMediaByItsBytes) {
  const struct {
    const char* name;
    PlaylistKind kind;
  } names[] = {{"C:\\a.m3u", PlaylistKind::kM3u}, {"C:\\a.M3U8", PlaylistKind::kM3u},
               {"C:\\a.asx", PlaylistKind::kAsx}, {"C:\\a.wax", PlaylistKind::kAsx},
               {"C:\\a.wvx", PlaylistKind::kAsx}, {"C:\\a.wmx", PlaylistKind::kAsx},
               {"C:\\a.ram", PlaylistKind::kRam}, {"C:\\a.rmp", PlaylistKind::kRmp},
               {"C:\\a.mp3", PlaylistKind::kNone}, {"C:\\x.m3u\\a", PlaylistKind::kNone}};
  // The kind comes from the extension of the last path level, in any case. "C:\x.m3u\a" is kNone
  // because ".m3u" belongs to a folder.
  for (const auto& n : names) EXPECT_EQ(n.kind, PlaylistKindOf(n.name)) << n.name;
  // Text playlists pass whatever their first line holds. Bytes with NULs, such as the RealMedia
  // and RIFF headers or "a\0b", are not taken as playlist text.
  EXPECT_TRUE(IsPlaylistText("#EXTM3U\n"));
  EXPECT_TRUE(IsPlaylistText("rtsp://x/a.rm\n"));
  EXPECT_FALSE(IsPlaylistText(std::string(".RMF\0\0\0\x12", 8)));
  EXPECT_FALSE(IsPlaylistText("RIFF\x10\0\0\0RMP3"));
  EXPECT_FALSE(IsPlaylistText(std::string("a\0b", 3)));
}

}  // namespace
