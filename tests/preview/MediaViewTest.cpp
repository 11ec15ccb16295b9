// The media player and RealAudio views: files made by ffmpeg as the test runs
// are played in the view, and what it draws is read back from its window.
// Every wait is for what the view shows, never for a time.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "MediaView.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "midisynth.h"
#include "resource.h"

namespace {

class MediaViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    bfwin::SetMediaSilentForTesting(true);
    if (!AfxGetApp()) m_app = std::make_unique<CWinApp>("MediaViewTest");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MediaViewTestParent";
    RegisterClass(&wc);
    m_parent = CreateWindowEx(0, "MediaViewTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 264, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(m_parent, nullptr);
    ASSERT_TRUE(m_view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 264), CWnd::FromHandle(m_parent),
                              IDC_MEDIAPLAYER));
  }

  void TearDown() override {
    if (m_view.m_hWnd != NULL) m_view.DestroyWindow();
    DestroyWindow(m_parent);
    bftest::Pump();
    m_app.reset();
  }

  std::string Make(bftest::MediaSample sample, const std::string& name) {
    const std::string path = m_dir.PosixPath(name);
    EXPECT_TRUE(bftest::MakeMediaSample(sample, path));
    return bftest::WinPathOf(path);
  }

  // What the view shows at a point of its client area, painted first.
  COLORREF Shown(CPoint at) {
    m_view.UpdateWindow();
    HDC dc = ::GetDC(m_view.m_hWnd);
    const COLORREF c = ::GetPixel(dc, at.x, at.y);
    ::ReleaseDC(m_view.m_hWnd, dc);
    return c;
  }
  CPoint Middle() { return m_view.PictureRect().CenterPoint(); }
  // The last pixel inside the position track: coloured once the file has played to its end.
  CPoint TrackEnd() {
    const CRect track = m_view.TrackRect();
    return CPoint(track.right - 4, track.CenterPoint().y);
  }
  static bool Red(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
  static bool Blue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60; }
  static bool Black(COLORREF c) { return c == RGB(0, 0, 0); }
  static bool Light(COLORREF c) { return GetRValue(c) > 160 && GetGValue(c) > 160 && GetBValue(c) > 160; }
  void Picture(const char* name) {
#ifdef TEST_OUTPUT_DIR
    bftest::WritePng(m_parent, std::string(TEST_OUTPUT_DIR) + "/" + name);
#endif
  }

  // Light text across the middle of the black picture.
  bool SaysSomething() {
    const CRect pic = m_view.PictureRect();
    for (int x = pic.left; x < pic.right; x++)
      for (int y = pic.CenterPoint().y - 6; y <= pic.CenterPoint().y + 6; y++)
        if (Light(Shown(CPoint(x, y)))) return true;
    return false;
  }

  bftest::TempDir m_dir;
  std::unique_ptr<CWinApp> m_app;
  HWND m_parent = nullptr;
  CMediaView m_view;
};

TEST_F(MediaViewTest, MoviePlaysInTheViewAndItsButtonsPlayAndStopIt) {
  ASSERT_TRUE(m_view.Open(Make(bftest::MediaSample::RedThenBlueMovie, "movie.avi").c_str()));
  m_view.Pause(TRUE);
  ASSERT_TRUE(bftest::WaitUntil([&] { return Red(Shown(Middle())); })) << "the first picture never showed";
  Picture("media-view-first.png");
  EXPECT_FALSE(m_view.State().ended);

  // The play button plays on to the end, whose picture stays, with the track full.
  const CPoint play = m_view.PlayButtonRect().CenterPoint();
  m_view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(play.x, play.y));
  m_view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(play.x, play.y));
  ASSERT_TRUE(bftest::WaitUntil([&] {
    return m_view.State().ended && Blue(Shown(Middle())) && Shown(TrackEnd()) == ::GetSysColor(COLOR_HIGHLIGHT);
  })) << "the movie never ended on its last picture";
  Picture("media-view-last.png");
  EXPECT_FALSE(m_view.State().failed);

  // Stop goes back to the first picture, paused.
  const CPoint stop = m_view.StopButtonRect().CenterPoint();
  m_view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(stop.x, stop.y));
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_view.State().paused && !m_view.State().ended && Red(Shown(Middle())); }));
}

TEST_F(MediaViewTest, SoundPlaysToItsEndOverABlackPicture) {
  const struct {
    bftest::MediaSample sample;
    const char* name;
    bool timed;  // the file tells its length, so the track fills
  } cases[] = {{bftest::MediaSample::ToneWave, "tone.wav", true},
               {bftest::MediaSample::ToneRealAudio, "tone.ra", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(m_view.Open(Make(c.sample, c.name).c_str()));
    ASSERT_TRUE(bftest::WaitUntil([&] { return m_view.State().ended || m_view.State().failed; }));
    EXPECT_FALSE(m_view.State().failed);
    EXPECT_TRUE(Black(Shown(Middle())));
    if (c.timed) {
      EXPECT_TRUE(bftest::WaitUntil([&] { return Shown(TrackEnd()) == ::GetSysColor(COLOR_HIGHLIGHT); }));
    }
  }
  Picture("media-view-sound.png");
}

TEST_F(MediaViewTest, WhatCannotBePlayedIsSaidInTheView) {
  const std::string noise = m_dir.PosixPath("noise.avi");
  bftest::WriteFileBytes(noise, std::string(4096, '\x5A'));
  auto saysSo = [&] { return SaysSomething(); };
  ASSERT_FALSE(saysSo());
  ASSERT_TRUE(m_view.Open(bftest::WinPathOf(noise).c_str()));
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_view.State().failed; }));
  EXPECT_TRUE(saysSo()) << "no line in the picture";
  Picture("media-view-failed.png");
  EXPECT_FALSE(m_view.Open(bftest::WinPathOf(m_dir.PosixPath("missing.avi")).c_str()));
  EXPECT_TRUE(saysSo());
}

// A playlist's files play one after another; one that turns out not to play
// once opened is passed over as one that is not there, and the last stays.
TEST_F(MediaViewTest, PlaylistFilesPlayInTurnPassingOverWhatCannotPlay) {
  const std::string noise = m_dir.PosixPath("noise.avi");
  bftest::WriteFileBytes(noise, std::string(4096, '\x5A'));
  const std::vector<CString> files = {bftest::WinPathOf(m_dir.PosixPath("missing.wav")).c_str(),
                                      bftest::WinPathOf(noise).c_str(),
                                      Make(bftest::MediaSample::ToneWave, "tone.wav").c_str()};
  ASSERT_TRUE(m_view.OpenList(files));
  EXPECT_EQ(1, m_view.ListIndex());
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_view.ListIndex() == 2 && m_view.State().ended; }));
  EXPECT_FALSE(m_view.State().failed);
  EXPECT_FALSE(SaysSomething());
  // Nothing to play is said as for a file that cannot be played.
  EXPECT_FALSE(m_view.OpenList({}));
  EXPECT_TRUE(SaysSomething());
}

TEST_F(MediaViewTest, MidiIsSoundedToItsEnd) {
  std::string font;
  if (bfwin::FindMidiSynthesizer(&font) != bfwin::MidiNeed::kNothing)
    GTEST_SKIP() << "FluidSynth or a sound font is missing (scripts/install-deps.sh installs them)";
  bftest::WriteFileBytes(m_dir.PosixPath("song.mid"), bftest::MidiSong());
  ASSERT_TRUE(m_view.Open(bftest::WinPathOf(m_dir.PosixPath("song.mid")).c_str()));
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_view.State().ended || m_view.State().failed; }));
  EXPECT_FALSE(m_view.State().failed);
  EXPECT_TRUE(m_view.State().opened);
  EXPECT_NEAR(m_view.State().duration, 1.25 + bfwin::MidiWave::kTailSeconds, 0.05);
  EXPECT_TRUE(Black(Shown(Middle())));
  EXPECT_TRUE(bftest::WaitUntil([&] { return Shown(TrackEnd()) == ::GetSysColor(COLOR_HIGHLIGHT); }));
  Picture("media-view-midi.png");
}

// A damaged MIDI file, and one with nothing to sound it: each says so, in words of its own.
TEST_F(MediaViewTest, MidiThatCannotBeSoundedSaysWhyInTheView) {
  bftest::WriteFileBytes(m_dir.PosixPath("song.mid"), bftest::MidiSong());
  bftest::WriteFileBytes(m_dir.PosixPath("cut.mid"), bftest::MidiSong().substr(0, 30));
  const bftest::TempDir noFonts;
  const struct {
    const char* file;
    const char* library;
    const char* fonts;
    bfwin::MediaProblem problem;
    const char* picture;
  } cases[] = {
      {"cut.mid", nullptr, nullptr, bfwin::MediaProblem::kMidiDamaged, "media-view-midi-damaged.png"},
      {"song.mid", "libfluidsynth-not-installed.so.3", nullptr, bfwin::MediaProblem::kNeedsSynthesizer,
       "media-view-midi-no-synthesizer.png"},
      {"song.mid", nullptr, noFonts.Posix().c_str(), bfwin::MediaProblem::kNeedsSoundFont,
       "media-view-midi-no-font.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    bfwin::SetMidiSynthesizerForTesting(c.library, c.fonts);
    EXPECT_FALSE(m_view.Open(bftest::WinPathOf(m_dir.PosixPath(c.file)).c_str()));
    bfwin::SetMidiSynthesizerForTesting(nullptr, nullptr);
    EXPECT_TRUE(m_view.State().failed);
    EXPECT_EQ(m_view.State().problem, c.problem);
    EXPECT_TRUE(SaysSomething()) << "no line in the picture";
    Picture(c.picture);
  }
  // A file that is not there after them: the plain words, not the last MIDI file's.
  EXPECT_FALSE(m_view.Open(bftest::WinPathOf(m_dir.PosixPath("missing.mid")).c_str()));
  EXPECT_EQ(m_view.State().problem, bfwin::MediaProblem::kNone);
  EXPECT_TRUE(SaysSomething());
}

}  // namespace
