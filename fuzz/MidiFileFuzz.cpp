// The first reading of a MIDI file, which decides what the synthesizer is
// handed: it must refuse or give a song inside the bytes, within its limits,
// with a length in time that is a number.
#include <cmath>
#include <cstdlib>

#include "midifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bfwin::MidiFacts facts;
  const char* reason = nullptr;
  if (!bfwin::ReadMidiFacts(data, size, &facts, &reason)) {
    if (reason == nullptr || *reason == '\0') abort();
    return 0;
  }
  if (facts.song < data || facts.songSize > size || facts.song + facts.songSize > data + size) abort();
  if (facts.tracks == 0 || facts.tracks > bfwin::kMaxMidiTracks || facts.events > bfwin::kMaxMidiEvents) abort();
  if (!std::isfinite(facts.seconds) || facts.seconds < 0) abort();
  return 0;
}
