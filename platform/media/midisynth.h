// MIDI songs sounded by FluidSynth with a General MIDI sound font, as the
// bytes of a WAVE file that the player reads like any other: the sound is
// made as it is read, so a song takes no memory for its length, and going
// back (stop, play again) starts a new synthesizer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bfwin {

// What is missing for MIDI, if anything.
enum class MidiNeed { kNothing, kSynthesizer, kSoundFont };

// Loads FluidSynth (on first use, as the player's own library) and finds a
// sound font; fills *font with its path when nothing is missing.
MidiNeed FindMidiSynthesizer(std::string* font);

// A song to be sounded: the Standard MIDI File's bytes (checked already by
// ReadMidiFacts) and its length, to which a short tail for the last notes'
// release is added.
class MidiWave {
public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr double kMaxSeconds = 3600;  // a song longer in time is cut here
  static constexpr double kTailSeconds = 1;

  // NULL when the synthesizer cannot start or the sound font does not load.
  static std::unique_ptr<MidiWave> Create(std::shared_ptr<const std::vector<uint8_t>> song, double seconds,
                                          const std::string& font);
  ~MidiWave();

  uint64_t Size() const { return kHeaderSize + m_frames * kFrameBytes; }
  // Reads from the current place; 0 at the end.
  size_t Read(uint8_t* buf, size_t n);
  // Goes to a byte of the wave; false when it is past the end.
  bool Seek(uint64_t offset);

private:
  static constexpr uint64_t kHeaderSize = 44;
  static constexpr uint64_t kFrameBytes = 2 * kChannels;

  MidiWave() = default;
  bool Restart();
  void Render(int16_t* out, size_t frames);

  std::shared_ptr<const std::vector<uint8_t>> m_song;
  std::string m_font;
  uint64_t m_frames = 0;  // the whole wave's
  uint64_t m_pos = 0;     // byte offset of the next read
  uint64_t m_made = 0;    // frames the synthesizer has made since its start
  uint8_t m_header[kHeaderSize] = {};
  struct Fluid;
  std::unique_ptr<Fluid> m_fluid;
};

}  // namespace bfwin
