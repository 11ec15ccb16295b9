// A first reading of a MIDI file before the synthesizer sees it: every chunk
// and event is checked against the bytes, and the song's length in time is
// worked out from its tempo changes. The synthesizer parses the file again;
// what it is handed has passed here, within limits a song never reaches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bfwin {

struct MidiFacts {
  const uint8_t* song = nullptr;  // the Standard MIDI File inside (an RMID file wraps one)
  size_t songSize = 0;
  size_t tracks = 0;
  size_t events = 0;
  double seconds = 0;  // from the start to the last event of any track
};

// Limits beyond any song written to be heard; a file past them is refused.
constexpr size_t kMaxMidiFileBytes = size_t{16} << 20;
constexpr size_t kMaxMidiTracks = 128;  // as many as the synthesizer's player takes
constexpr size_t kMaxMidiEvents = 1000000;

// A Standard MIDI File (MThd...) or a RIFF RMID file holding one. False with
// a reason for anything else, damaged or past the limits.
bool ReadMidiFacts(const uint8_t* data, size_t size, MidiFacts* facts, const char** reason);

// Whether the bytes start like a MIDI file at all (to choose the synthesizer).
bool LooksLikeMidi(const uint8_t* data, size_t size);

}  // namespace bfwin
