// Short files of sound and moving pictures that the players' tests make with
// ffmpeg as they run: a movie whose picture is red for its first half and
// blue for its second, with a tone under it, and a tone alone as WAVE and as
// RealAudio; and a short MIDI song written byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace bftest {

enum class MediaSample { RedThenBlueMovie, ToneWave, ToneRealAudio };

inline ::testing::AssertionResult MakeMediaSample(MediaSample sample, const std::string& posixPath) {
  ::testing::AssertionResult have = NeedTool("ffmpeg");
  if (!have) return have;
  std::string args;
  switch (sample) {
    case MediaSample::RedThenBlueMovie:
      args = "-f lavfi -i color=c=red:s=160x120:r=25:d=0.5 -f lavfi -i color=c=blue:s=160x120:r=25:d=0.5 "
             "-f lavfi -i sine=frequency=440:duration=1 "
             "-filter_complex '[0][1]concat=n=2:v=1:a=0,format=yuv420p[v]' -map '[v]' -map 2 "
             "-c:v mpeg4 -q:v 2 -c:a pcm_s16le";
      break;
    case MediaSample::ToneWave:
      args = "-f lavfi -i sine=frequency=440:duration=0.5";
      break;
    case MediaSample::ToneRealAudio:
      args = "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.5 -ac 1 -c:a real_144";
      break;
  }
  std::string output;
  if (RunTool("ffmpeg -nostdin -v error -y " + args + " " + Quote(posixPath), &output) != 0)
    return ::testing::AssertionFailure() << "ffmpeg could not make " << posixPath << ": " << output;
  return ::testing::AssertionSuccess();
}

// A Standard MIDI File of one track at 480 ticks a quarter note: a piano's C
// for its first half second (120 beats a minute), a rest of half a second,
// then the tempo doubles and an E sounds for a quarter note, 0.25 s: the song
// lasts 1.25 s. `rmid` wraps it in a RIFF RMID file.
inline std::string MidiSong(bool rmid = false) {
  const std::string track("\x00\xFF\x51\x03\x07\xA1\x20"  // 500,000 us a quarter note
                          "\x00\xC0\x00"                      // piano
                          "\x00\x90\x3C\x64"                 // C on
                          "\x83\x60\x80\x3C\x40"            // 480 ticks later: C off
                          "\x83\x60\xFF\x51\x03\x03\xD0\x90"  // after a rest of 480: 250,000 us
                          "\x00\x90\x40\x64"                 // E on
                          "\x83\x60\x40\x00"                 // 480 later, by running status: E off
                          "\x00\xFF\x2F\x00",
                          39);
  std::string smf("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
  smf += "MTrk";
  for (int shift = 24; shift >= 0; shift -= 8) smf += static_cast<char>((track.size() >> shift) & 0xFF);
  smf += track;
  if (!rmid) return smf;
  auto le32 = [](size_t v) {
    std::string b;
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  const std::string data = "data" + le32(smf.size()) + smf + (smf.size() % 2 ? std::string(1, '\0') : "");
  return "RIFF" + le32(4 + data.size()) + "RMID" + data;
}

}  // namespace bftest
