// What FluidSynth is handed: songs the first reading passed, played by its
// player into a synthesizer with no sound font (so every event is read and
// sent, and nothing sounds), for at most ten seconds of song. FluidSynth is
// not instrumented; a crash or a hang in it still shows.
#include <fluidsynth.h>

#include <vector>

#include "midifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bfwin::MidiFacts facts;
  const char* reason = nullptr;
  if (!bfwin::ReadMidiFacts(data, size, &facts, &reason)) return 0;
  static const bool quiet = [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)quiet;
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_add_mem(player, facts.song, facts.songSize);
  fluid_player_play(player);
  std::vector<int16_t> block(2 * 4410);
  for (int i = 0; i < 100 && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; ++i)
    fluid_synth_write_s16(synth, 4410, block.data(), 0, 2, block.data(), 1, 2);
  fluid_player_stop(player);
  delete_fluid_player(player);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return 0;
}
