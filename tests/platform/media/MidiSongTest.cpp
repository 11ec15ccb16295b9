// MIDI files before the player sees them: the first reading that checks them
// and times the song, and the wave FluidSynth makes of it, read as mpv reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "midifile.h"
#include "midisynth.h"

namespace {

// Hands the string's bytes to ReadMidiFacts unchanged, so a test can build a file as a
// std::string, embedded NUL bytes included, and read back the facts or the reason for refusing it.
bool Facts(const std::string& bytes, bfwin::MidiFacts* facts, const char** reason) {
  return bfwin::ReadMidiFacts(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), facts, reason);
}

// The test song with its track's bytes replaced (the length is set to match).
std::string WithTrack(const std::string& track, const std::string& header = std::string("\0\0\0\1\1\xE0", 6)) {
  // The header length is six, so the default header must be exactly six bytes; the
  // std::string(ptr, n) forms keep their NUL bytes, which a plain literal would cut off.
  std::string smf = std::string("MThd\0\0\0\6", 8) + header + "MTrk";
  // Writes the track length big-endian in four bytes, highest byte first: a 3-byte track gives 00
  // 00 00 03, and 300 bytes gives 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) smf += static_cast<char>((track.size() >> shift) & 0xFF);
  return smf + track;
}

TEST(MidiFile, SongIsTimedByItsTempoChanges) {
  // The same song is read both bare and wrapped in RMID, and both must give the same facts.
  for (bool rmid : {false, true}) {
    SCOPED_TRACE(rmid ? "RMID" : "SMF");
    const std::string bytes = bftest::MidiSong(rmid);
    bfwin::MidiFacts facts;
    // Starting from an empty string keeps the failure message printable even if the reader sets no
    // reason.
    const char* reason = "";
    ASSERT_TRUE(Facts(bytes, &facts, &reason)) << reason;
    EXPECT_TRUE(bfwin::LooksLikeMidi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // DOUBLE_EQ rather than a looser tolerance, because the timing is computed from whole ticks
    // and tempo values and should come out exact.
    EXPECT_DOUBLE_EQ(facts.seconds, 1.25);
    EXPECT_EQ(facts.tracks, 1u);
    // These counts are the fixture song's own; changing bftest::MidiSong means changing them too.
    EXPECT_EQ(facts.events, 8u);
    // The song handed on is the Standard MIDI File itself.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(facts.song), facts.songSize) == bftest::MidiSong(false));
  }
}

TEST(MidiFile, DamagedFilesAreRefusedWithAReason) {
  const std::string song = bftest::MidiSong();
  std::string manyEvents;
  // Appends kMaxMidiEvents + 1 three-byte pieces, one event past the limit; a loop using < would
  // stay within it and the case would pass for the wrong reason.
  for (size_t i = 0; i <= bfwin::kMaxMidiEvents; ++i) manyEvents += std::string("\0\xC0\0", 3);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not MIDI", "RIFF\x04\0\0\0WAVE"},
      {"header cut", song.substr(0, 10)},
      {"event cut at the end of its track", WithTrack(std::string("\0\x90\x3C", 3))},
      {"track longer than the file", song.substr(0, song.size() - 1)},
      {"header length past the end", std::string("MThd\xFF\0\0\6\0\0\0\1\1\xE0", 14)},
      {"no tracks", std::string("MThd\0\0\0\6\0\0\0\0\1\xE0", 14)},
      {"more tracks than the player takes", WithTrack(std::string("\0\xFF\x2F\0", 4), std::string("\0\1\0\xC8\1\xE0", 6))},
      {"fewer tracks than it says", WithTrack(std::string("\0\xFF\x2F\0", 4), std::string("\0\1\0\2\1\xE0", 6))},
      {"time counted in frames", WithTrack(std::string("\0\xFF\x2F\0", 4), std::string("\0\0\0\1\xE7\x28", 6))},
      {"unknown format", WithTrack(std::string("\0\xFF\x2F\0", 4), std::string("\0\7\0\1\1\xE0", 6))},
      {"data before any message", WithTrack(std::string("\0\x3C\x40\0\xFF\x2F\0", 7))},
      {"a number of five bytes", WithTrack(std::string("\x81\x81\x81\x81\x01\x90\x3C\x40", 8))},
      {"meta event past the track", WithTrack(std::string("\0\xFF\x01\x7F" "abc", 7))},
      {"system exclusive past the track", WithTrack(std::string("\0\xF0\x8F\xFF\xFF\x7F", 6))},
      {"a message no file holds", WithTrack(std::string("\0\xF8\0\xFF\x2F\0", 6))},
      {"too many events", WithTrack(manyEvents)},
      {"too big", std::string(bfwin::kMaxMidiFileBytes + 1, '\0').replace(0, song.size(), song)},
      {"RMID without its song", std::string("RIFF\x0C\0\0\0RMIDLIST\0\0\0\0", 20)},
      {"RMID song past the end", std::string("RIFF\x20\0\0\0RMIDdata\x40\0\0\0", 20) + song.substr(0, 12)},
  };
  // Every case is read into fresh facts, so nothing from an earlier case can make a later one
  // pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bfwin::MidiFacts facts;
    const char* reason = "";
    EXPECT_FALSE(Facts(c.bytes, &facts, &reason));
    // A refusal must also say why; this fails if the reader returns false but leaves reason as the
    // empty string it started with.
    EXPECT_STRNE(reason, "");
  }
  // A tempo of the largest value on a long delta: a long song, timed, not refused.
  bfwin::MidiFacts facts;
  const char* reason = "";
  // The read must succeed here: a long time alone is no reason to refuse a file.
  ASSERT_TRUE(Facts(WithTrack(std::string("\0\xFF\x51\x03\xFF\xFF\xFF\xFF\xFF\xFF\x7F\xFF\x2F\0", 14)), &facts, &reason))
      << reason;
  // The facts keep the full length even when it passes what MidiWave takes, so anything that caps
  // or refuses long songs has to do it from facts.seconds.
  EXPECT_GT(facts.seconds, bfwin::MidiWave::kMaxSeconds);
}

class MidiWaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Fills m_font with the sound font that was found; any answer other than kNothing skips the
    // tests, so machines without FluidSynth skip them instead of failing.
    if (bfwin::FindMidiSynthesizer(&m_font) != bfwin::MidiNeed::kNothing)
      GTEST_SKIP() << "FluidSynth or a sound font is missing (scripts/install-deps.sh installs them)";
  }

  std::unique_ptr<bfwin::MidiWave> Make() {
    const std::string smf = bftest::MidiSong();
    // The wave is given a shared copy of the song bytes; the length of 1.25 seconds is the one the
    // facts test finds for this song.
    auto song = std::make_shared<std::vector<uint8_t>>(smf.begin(), smf.end());
    return bfwin::MidiWave::Create(song, 1.25, m_font);
  }

  // The loudness (root mean square of both channels) of the samples between two times.
  static double Loudness(const std::string& wave, double from, double to) {
    // A 44-byte header, then 44100 frames a second of 4 bytes each, two 16-bit channels: from =
    // 0.05 gives 44 + 2205 * 4 = 8864.
    const size_t a = 44 + static_cast<size_t>(from * 44100) * 4, b = 44 + static_cast<size_t>(to * 44100) * 4;
    double sum = 0;
    size_t n = 0;
    // Each step reads one 16-bit sample, left and right alike, and stops at b or at the end of the
    // wave, whichever comes first.
    for (size_t at = a; at + 1 < b && at + 1 < wave.size(); at += 2, ++n) {
      // Little-endian: the low byte first, then the high byte shifted up, cast to signed so
      // negative samples square correctly.
      const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(wave[at]) | (static_cast<uint8_t>(wave[at + 1]) << 8));
      sum += static_cast<double>(v) * v;
    }
    // An empty range gives 0 instead of dividing by zero.
    return n ? std::sqrt(sum / n) : 0;
  }

  static std::string ReadAll(bfwin::MidiWave* wave, size_t chunk) {
    std::string out;
    std::vector<uint8_t> buf(chunk);
    while (size_t n = wave->Read(buf.data(), buf.size())) out.append(reinterpret_cast<char*>(buf.data()), n);
    return out;
  }

  std::string m_font;
};

TEST_F(MidiWaveTest, SongIsMadeIntoAWaveOfItsLengthAndTheSameWaveAgainFromTheStart) {
  std::unique_ptr<bfwin::MidiWave> wave = Make();
  ASSERT_NE(wave, nullptr);
  // The wave lasts the song's 1.25 seconds plus kTailSeconds so the last note can fade out; the
  // size is the 44-byte header plus 4 bytes a frame.
  const uint64_t frames = static_cast<uint64_t>((1.25 + bfwin::MidiWave::kTailSeconds) * 44100);
  ASSERT_EQ(wave->Size(), 44 + frames * 4);
  // Read in pieces that do not fall on frames.
  const std::string first = ReadAll(wave.get(), 999);
  ASSERT_EQ(first.size(), wave->Size());
  EXPECT_EQ(first.substr(0, 4), "RIFF");
  EXPECT_EQ(first.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(first.substr(36, 4), "data");

  // The C sounds, the rest is quiet, the E sounds, and the tail dies away.
  const double c = Loudness(first, 0.05, 0.45), rest = Loudness(first, 0.85, 0.98), e = Loudness(first, 1.02, 1.2),
               tail = Loudness(first, 2.0, 2.25);
  EXPECT_GT(c, 300) << "no sound where the C plays";
  EXPECT_GT(e, 300) << "no sound where the E plays";
  // The rest must be under an eighth of the C's level, which allows for some reverb but not a note
  // still playing.
  EXPECT_LT(rest, c / 8) << "the rest is not quiet";
  EXPECT_LT(tail, e / 8);

  // Back to the start (stop, play again): the same wave, made again.
  ASSERT_TRUE(wave->Seek(0));
  // Seeking to 0 must produce the same bytes again, byte for byte, just as a player does when it
  // stops and starts over.
  EXPECT_TRUE(ReadAll(wave.get(), 4096) == first);
  // Forward past what was made, and back into the middle.
  ASSERT_TRUE(wave->Seek(44 + 44100 * 4));
  std::vector<uint8_t> buf(400);
  ASSERT_EQ(wave->Read(buf.data(), buf.size()), buf.size());
  EXPECT_TRUE(std::string(reinterpret_cast<char*>(buf.data()), buf.size()) == first.substr(44 + 44100 * 4, 400));
  // 44 + 1000 * 4 + 2 = 4046, partway into frame 1000 at its right-channel sample, so a seek need
  // not land on a frame.
  ASSERT_TRUE(wave->Seek(44 + 1000 * 4 + 2));
  ASSERT_EQ(wave->Read(buf.data(), buf.size()), buf.size());
  EXPECT_TRUE(std::string(reinterpret_cast<char*>(buf.data()), buf.size()) == first.substr(44 + 1000 * 4 + 2, 400));
  // One byte past the end is refused, but seeking to the end itself is allowed and the next Read
  // then returns nothing.
  EXPECT_FALSE(wave->Seek(wave->Size() + 1));
  EXPECT_TRUE(wave->Seek(wave->Size()));
  EXPECT_EQ(wave->Read(buf.data(), buf.size()), 0u);
}

TEST_F(MidiWaveTest, FontThatDoesNotLoadMakesNoWave) {
  const std::string smf = bftest::MidiSong();
  auto song = std::make_shared<std::vector<uint8_t>>(smf.begin(), smf.end());
  // A font that cannot be loaded makes Create return null rather than a wave of silence.
  EXPECT_EQ(bfwin::MidiWave::Create(song, 1.25, "/nonexistent/font.sf2"), nullptr);
}

}  // namespace
