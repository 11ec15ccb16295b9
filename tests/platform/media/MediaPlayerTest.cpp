// The player under the media views: files made by ffmpeg as the tests run are
// played into the test's own pixels. Every wait is for what the player tells
// or draws, never for a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "midisynth.h"
#include "win/mediaplayer.h"

namespace {

// The message the player posts to the host window when it has news.
const UINT kNews = WM_APP + 1;

// True when any line of the process's memory map contains the name.
bool LibraryMapped(const char* name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}
bool MediaLibraryMapped() { return LibraryMapped("/libmpv.so"); }

// The window the player posts its news to; it takes them as a view would.
struct Host {
  // Set to nullptr in TearDown before the window is destroyed, so news that arrives late is
  // ignored.
  bfwin::MediaPlayer* player = nullptr;
  // Filled by each MediaPlayerUpdate; the tests poll it for opened, ended, failed, sizes and
  // times.
  bfwin::MediaState state;
  // Counts the updates for which MediaPlayerUpdate returned true.
  int frames = 0;
};
// HostProc reaches the running test's Host through this global.
Host* g_host = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // News that arrives with no host or no player falls through to DefWindowProc.
  if (msg == kNews && g_host != nullptr && g_host->player != nullptr) {
    if (bfwin::MediaPlayerUpdate(g_host->player, &g_host->state)) g_host->frames++;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

HWND MakeHost() {
  // The class is registered once per process on first use; if that fails, every later call returns
  // nullptr.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "BfMediaTestHost";
    return RegisterClass(&wc) != 0;
  }();
  if (!registered) return nullptr;
  // Created without WS_VISIBLE, so it is never shown and only receives the player's messages.
  return CreateWindowEx(0, "BfMediaTestHost", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

struct Rgb {
  int r, g, b;
};

class MediaPlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    bfwin::SetMediaSilentForTesting(true);
    m_hwnd = MakeHost();
    ASSERT_NE(m_hwnd, nullptr);
    // g_host is set before the player exists, and HostProc's null check on player covers any news
    // that arrives in between.
    g_host = &m_host;
    m_host.player = bfwin::CreateMediaPlayer(m_hwnd, kNews);
    ASSERT_NE(m_host.player, nullptr);
  }

  void TearDown() override {
    // The player is destroyed first, then the global is cleared, then the window goes. Anything
    // still dispatched afterwards finds g_host null and is ignored.
    bfwin::DestroyMediaPlayer(m_host.player);
    m_host.player = nullptr;
    g_host = nullptr;
    if (m_hwnd != nullptr) DestroyWindow(m_hwnd);
    bftest::Pump();
  }

  std::string Make(bftest::MediaSample sample, const std::string& name) {
    const std::string path = m_dir.PosixPath(name);
    // EXPECT rather than ASSERT because this helper returns a value; a sample that was not made
    // also makes the following Open fail.
    EXPECT_TRUE(bftest::MakeMediaSample(sample, path));
    return path;
  }

  bool Open(const std::string& posix) {
    // The player takes Windows paths, so the test's POSIX path is converted first.
    return bfwin::MediaPlayerOpen(m_host.player, bftest::WinPathOf(posix).c_str()) != FALSE;
  }

  // The picture as drawn into cx x cy pixels now.
  std::vector<uint32_t> Draw(int cx, int cy) {
    // Prefilled with grey, which is neither black, red nor blue, so only pixels the player writes
    // can pass the colour checks. A failed draw clears the vector, and an empty result is how the
    // tests see "no picture". The stride is cx * 4 bytes, one uint32_t a pixel.
    std::vector<uint32_t> px(static_cast<size_t>(cx * cy), 0x00808080);
    if (!bfwin::MediaPlayerDraw(m_host.player, cx, cy, cx * 4, px.data())) px.clear();
    return px;
  }

  static Rgb At(const std::vector<uint32_t>& px, int cx, int x, int y) {
    // Pixels are 0x00RRGGBB: red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    const uint32_t v = px[static_cast<size_t>(y * cx + x)];
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
  }
  // The thresholds are loose because the colours drawn need not be exact.
  static bool Red(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
  static bool Blue(Rgb c) { return c.b > 200 && c.r < 60 && c.g < 60; }
  static bool Black(Rgb c) { return c.r < 16 && c.g < 16 && c.b < 16; }

  bftest::TempDir m_dir;
  HWND m_hwnd = nullptr;
  Host m_host;
};

// First in the file: what it checks holds only before the process's first player.
TEST(MediaLibraryTest, IsLoadedByTheFirstPlayerNotAtStart) {
#if BF_LAZY_STUBS
  EXPECT_FALSE(MediaLibraryMapped()) << "libmpv was loaded before any player was made";
#endif
  // Made outside the fixture, so this test decides when the process's first player appears.
  bfwin::SetMediaSilentForTesting(true);
  HWND host = MakeHost();
  bfwin::MediaPlayer* player = bfwin::CreateMediaPlayer(host, kNews);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(MediaLibraryMapped());
#if BF_LAZY_STUBS
  EXPECT_FALSE(LibraryMapped("/libfluidsynth.so")) << "the synthesizer was loaded before any MIDI file";
#endif
  bfwin::DestroyMediaPlayer(player);
  DestroyWindow(host);
}

TEST_F(MediaPlayerTest, MovieIsDrawnIntoTheCallersPixelsFittedWithBlackBorders) {
  const std::string movie = Make(bftest::MediaSample::RedThenBlueMovie, "movie.avi");
  ASSERT_TRUE(Open(movie));
  // Paused at once: the first picture shows and stays for the test to read.
  bfwin::MediaPlayerPause(m_host.player, TRUE);
  std::vector<uint32_t> px;
  ASSERT_TRUE(bftest::WaitUntil([&] {
    // The 160 by 120 movie drawn into 80 by 60 keeps its shape, so the picture fills the area and
    // the centre (40, 30) is red.
    px = Draw(80, 60);
    return m_host.state.video && !px.empty() && Red(At(px, 80, 40, 30));
  })) << "the first picture never showed red";
  EXPECT_TRUE(m_host.state.opened);
  EXPECT_EQ(m_host.state.width, 160);
  EXPECT_EQ(m_host.state.height, 120);
  EXPECT_GT(m_host.frames, 0);
  // A wider room than the picture: black left and right of it.
  px = Draw(160, 60);
  ASSERT_FALSE(px.empty());
  // At 60 rows the picture is 80 wide and centred at columns 40 to 119, so columns 4 and 155 fall
  // in the border and column 80 in the picture.
  EXPECT_TRUE(Black(At(px, 160, 4, 30)));
  EXPECT_TRUE(Red(At(px, 160, 80, 30)));
  EXPECT_TRUE(Black(At(px, 160, 155, 30)));

  // Played on, it ends on its last picture, which stays.
  bfwin::MediaPlayerPause(m_host.player, FALSE);
  ASSERT_TRUE(bftest::WaitUntil([&] {
    px = Draw(80, 60);
    return m_host.state.ended && !px.empty() && Blue(At(px, 80, 40, 30));
  })) << "the movie never ended on blue";
  EXPECT_FALSE(m_host.state.failed);
  // The sample lasts about one second.
  EXPECT_NEAR(m_host.state.duration, 1.0, 0.1);

  // Stop goes back to the start, paused: the red picture again.
  bfwin::MediaPlayerStop(m_host.player);
  ASSERT_TRUE(bftest::WaitUntil([&] {
    px = Draw(80, 60);
    return m_host.state.paused && !m_host.state.ended && !px.empty() && Red(At(px, 80, 40, 30));
  })) << "stop did not go back to the first picture";
}

TEST_F(MediaPlayerTest, SoundAloneIsPlayedToItsEndWithNoPicture) {
  const struct {
    bftest::MediaSample sample;
    const char* name;
    double duration;  // 0: the file does not tell
  } cases[] = {{bftest::MediaSample::ToneWave, "tone.wav", 0.5}, {bftest::MediaSample::ToneRealAudio, "tone.ra", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open(Make(c.sample, c.name)));
    // Waiting for either end lets a failure end the wait, so it is reported below instead of as a
    // timeout.
    ASSERT_TRUE(bftest::WaitUntil([&] { return m_host.state.ended || m_host.state.failed; }));
    EXPECT_FALSE(m_host.state.failed);
    EXPECT_TRUE(m_host.state.opened);
    EXPECT_FALSE(m_host.state.video);
    // A duration of 0 skips the check.
    if (c.duration > 0) { EXPECT_NEAR(m_host.state.duration, c.duration, 0.1); }
    EXPECT_TRUE(Draw(16, 16).empty()) << "sound alone has no picture to draw";
  }
}

TEST_F(MediaPlayerTest, WhatCannotBePlayedSaysSo) {
  // 4096 copies of one byte under a movie's name: Open accepts the file, and the failure arrives
  // later as news.
  bftest::WriteFileBytes(m_dir.PosixPath("noise.avi"), std::string(4096, '\x5A'));
  ASSERT_TRUE(Open(m_dir.PosixPath("noise.avi")));
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_host.state.failed; }));
  EXPECT_FALSE(m_host.state.video);
  // What names no file is refused at once.
  EXPECT_FALSE(Open(m_dir.PosixPath("missing.wav")));
  // A folder is refused at once, like a missing file.
  EXPECT_FALSE(Open(m_dir.Posix()));
}

TEST_F(MediaPlayerTest, FilesAPlaylistNamesAreNeverOpened) {
  const std::string tone = Make(bftest::MediaSample::ToneWave, "tone.wav");
  for (const char* name : {"list.m3u", "list.ram"}) {
    SCOPED_TRACE(name);
    // Each list holds the path of a playable tone; had the player followed it, opened would become
    // true.
    bftest::WriteFileBytes(m_dir.PosixPath(name), tone + "\n");
    ASSERT_TRUE(Open(m_dir.PosixPath(name)));
    ASSERT_TRUE(bftest::WaitUntil([&] { return m_host.state.failed || m_host.state.ended; }));
    EXPECT_TRUE(m_host.state.failed);
    EXPECT_FALSE(m_host.state.opened) << "the tone the list names was played";
    EXPECT_EQ(m_host.state.duration, 0);
  }
}

TEST_F(MediaPlayerTest, MidiIsSoundedToItsEndAndPlaysAgainFromTheStart) {
  std::string font;
  if (bfwin::FindMidiSynthesizer(&font) != bfwin::MidiNeed::kNothing)
    GTEST_SKIP() << "FluidSynth or a sound font is missing (scripts/install-deps.sh installs them)";
  for (bool rmid : {false, true}) {
    const char* name = rmid ? "song.rmi" : "song.mid";
    SCOPED_TRACE(name);
    bftest::WriteFileBytes(m_dir.PosixPath(name), bftest::MidiSong(rmid));
    ASSERT_TRUE(Open(m_dir.PosixPath(name)));
    m_host.state = bfwin::MediaState();  // the news of the song before is old
    ASSERT_TRUE(bftest::WaitUntil([&] { return m_host.state.ended || m_host.state.failed; }));
    EXPECT_FALSE(m_host.state.failed);
    EXPECT_TRUE(m_host.state.opened);
    EXPECT_FALSE(m_host.state.video);
    // The song and the release of its last note.
    EXPECT_NEAR(m_host.state.duration, 1.25 + bfwin::MidiWave::kTailSeconds, 0.05);
    // A position past the song's 1.25 seconds shows that the tail was played too.
    EXPECT_GT(m_host.state.position, 1.25);
  }
  // Played again after its end: from the start, to the end once more.
  bfwin::MediaPlayerPause(m_host.player, FALSE);
  // First wait until the restart shows, not ended and near the start, then wait for the second
  // end; a single wait on ended could pass on the old state.
  ASSERT_TRUE(bftest::WaitUntil([&] { return !m_host.state.ended && m_host.state.position < 1.0; }));
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_host.state.ended; }));
  EXPECT_FALSE(m_host.state.failed);
}

TEST_F(MediaPlayerTest, MidiThatCannotBeSoundedSaysWhy) {
  bftest::WriteFileBytes(m_dir.PosixPath("song.mid"), bftest::MidiSong());
  bftest::WriteFileBytes(m_dir.PosixPath("cut.mid"), bftest::MidiSong().substr(0, 30));
  bftest::WriteFileBytes(m_dir.PosixPath("cut.rmi"), bftest::MidiSong(true).substr(0, 40));
  // An empty folder, so there is no sound font to find.
  const bftest::TempDir noFonts;
  const struct {
    const char* file;
    const char* library;  // NULL: the one installed
    const char* fonts;
    bfwin::MediaProblem problem;
  } cases[] = {
      {"cut.mid", nullptr, nullptr, bfwin::MediaProblem::kMidiDamaged},
      {"cut.rmi", nullptr, nullptr, bfwin::MediaProblem::kMidiDamaged},
      {"song.mid", "libfluidsynth-not-installed.so.3", nullptr, bfwin::MediaProblem::kNeedsSynthesizer},
      {"song.mid", nullptr, noFonts.Posix().c_str(), bfwin::MediaProblem::kNeedsSoundFont},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The override applies only to the Open below and is cleared straight after, so later cases
    // and tests use the installed synthesizer.
    bfwin::SetMidiSynthesizerForTesting(c.library, c.fonts);
    // Open itself refuses these files instead of reporting the failure later.
    EXPECT_FALSE(Open(m_dir.PosixPath(c.file)));
    bfwin::SetMidiSynthesizerForTesting(nullptr, nullptr);
    bfwin::MediaState state;
    // Reads the state straight from the player instead of waiting for news, since Open has already
    // failed.
    bfwin::MediaPlayerUpdate(m_host.player, &state);
    EXPECT_TRUE(state.failed);
    EXPECT_FALSE(state.opened);
    EXPECT_EQ(state.problem, c.problem);
  }
}

}  // namespace
