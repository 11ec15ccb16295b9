// Short files of sound and moving pictures that the players' tests make with
// ffmpeg as they run: a movie whose picture is red for its first half and
// blue for its second, with a tone under it, and a tone alone as WAVE and as
// RealAudio.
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

}  // namespace bftest
