#include "midisynth.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace bfwin {
namespace {

std::mutex g_testLock;
std::string g_testLibrary;
std::string g_testFontFolder;

// Where Debian's sound-font packages put their fonts; default-GM.* is the
// font the system chose among them.
const char* const kFontFolders[] = {"/usr/share/sounds/sf2", "/usr/share/sounds/sf3", "/usr/share/soundfonts"};

bool ReadableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool IsFontName(const std::string& name) {
  if (name.size() < 5) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return ext == ".sf2" || ext == ".sf3";
}

// The first font of a folder by name, the system's default first.
std::string FontIn(const std::string& folder) {
  for (const char* name : {"default-GM.sf2", "default-GM.sf3"})
    if (ReadableFile(folder + "/" + name)) return folder + "/" + name;
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (IsFontName(e->d_name)) names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
    if (ReadableFile(folder + "/" + n)) return folder + "/" + n;
  return std::string();
}

// FluidSynth writes its complaints to stderr; the view says what matters.
void QuietLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  });
}

void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v & 0xFFFF);
  PutLe16(p + 2, v >> 16);
}

}  // namespace

void SetMidiSynthesizerForTesting(const char* library, const char* fontFolder) {
  std::lock_guard<std::mutex> lock(g_testLock);
  g_testLibrary = library ? library : "";
  g_testFontFolder = fontFolder ? fontFolder : "";
}

MidiNeed FindMidiSynthesizer(std::string* font) {
  std::string library, testFolder;
  {
    std::lock_guard<std::mutex> lock(g_testLock);
    library = g_testLibrary.empty() ? BF_FLUIDSYNTH_SONAME : g_testLibrary;
    testFolder = g_testFontFolder;
  }
  // Asked for before the first call through the library's stubs, which would
  // end the program where the library is not installed.
  if (dlopen(library.c_str(), RTLD_LAZY | RTLD_GLOBAL) == nullptr) return MidiNeed::kSynthesizer;
  QuietLibrary();
  font->clear();
  if (!testFolder.empty()) {
    *font = FontIn(testFolder);
  } else {
    fluid_settings_t* settings = new_fluid_settings();
    char* fallback = nullptr;
    if (settings != nullptr && fluid_settings_dupstr(settings, "synth.default-soundfont", &fallback) == FLUID_OK &&
        fallback != nullptr && ReadableFile(fallback))
      *font = fallback;
    fluid_free(fallback);
    delete_fluid_settings(settings);
    for (const char* folder : kFontFolders)
      if (font->empty()) *font = FontIn(folder);
  }
  return font->empty() ? MidiNeed::kSoundFont : MidiNeed::kNothing;
}

struct MidiWave::Fluid {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  std::vector<int16_t> block;  // frames made and not yet read past
  uint64_t blockStart = 0;     // the frame the block starts at
  size_t blockFrames = 0;

  ~Fluid() {
    if (player != nullptr) {
      fluid_player_stop(player);
      delete_fluid_player(player);
    }
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
};

std::unique_ptr<MidiWave> MidiWave::Create(std::shared_ptr<const std::vector<uint8_t>> song, double seconds,
                                           const std::string& font) {
  QuietLibrary();
  std::unique_ptr<MidiWave> wave(new MidiWave);
  wave->m_song = std::move(song);
  wave->m_fluid = std::make_unique<Fluid>();
  Fluid& f = *wave->m_fluid;
  f.settings = new_fluid_settings();
  if (f.settings == nullptr) return nullptr;
  // The player's clock is the sound made, not the wall clock: the song is
  // made as fast as it is read, and made again the same way.
  fluid_settings_setstr(f.settings, "player.timing-source", "sample");
  fluid_settings_setnum(f.settings, "synth.sample-rate", kRate);
  fluid_settings_setint(f.settings, "synth.lock-memory", 0);
  fluid_settings_setint(f.settings, "synth.cpu-cores", 1);
  // FluidSynth's own gain (0.2) leaves a small General MIDI font's single
  // notes some 40 dB below full scale; this is nearer other players.
  fluid_settings_setnum(f.settings, "synth.gain", 0.5);
  wave->m_font = font;
  if (!wave->Restart()) return nullptr;

  const double length = std::min(std::max(seconds, 0.0) + kTailSeconds, kMaxSeconds);
  wave->m_frames = static_cast<uint64_t>(length * kRate);
  const uint32_t dataBytes = static_cast<uint32_t>(wave->m_frames * kFrameBytes);
  uint8_t* h = wave->m_header;
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);  // integer samples
  PutLe16(h + 22, kChannels);
  PutLe32(h + 24, kRate);
  PutLe32(h + 28, kRate * kFrameBytes);
  PutLe16(h + 32, kFrameBytes);
  PutLe16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, dataBytes);
  return wave;
}

MidiWave::~MidiWave() = default;

bool MidiWave::Restart() {
  Fluid& f = *m_fluid;
  if (f.player != nullptr) {
    fluid_player_stop(f.player);
    delete_fluid_player(f.player);
    f.player = nullptr;
  }
  // A new synthesizer: one reset keeps part of a block made, its effects'
  // echoes and its dither, and would not make the same wave again.
  if (f.synth != nullptr) delete_fluid_synth(f.synth);
  f.synth = new_fluid_synth(f.settings);
  if (f.synth == nullptr || fluid_synth_sfload(f.synth, m_font.c_str(), 1) == FLUID_FAILED) return false;
  f.player = new_fluid_player(f.synth);
  if (f.player == nullptr ||
      fluid_player_add_mem(f.player, m_song->data(), m_song->size()) != FLUID_OK ||
      fluid_player_play(f.player) != FLUID_OK)
    return false;
  m_made = 0;
  f.blockFrames = 0;
  f.blockStart = 0;
  return true;
}

void MidiWave::Render(int16_t* out, size_t frames) {
  fluid_synth_write_s16(m_fluid->synth, static_cast<int>(frames), out, 0, 2, out, 1, 2);
  m_made += frames;
}

bool MidiWave::Seek(uint64_t offset) {
  if (offset > Size()) return false;
  m_pos = offset;
  return true;
}

size_t MidiWave::Read(uint8_t* buf, size_t n) {
  constexpr size_t kBlock = 1024;
  Fluid& f = *m_fluid;
  size_t done = 0;
  while (done < n && m_pos < Size()) {
    if (m_pos < kHeaderSize) {
      const size_t part = std::min<uint64_t>(n - done, kHeaderSize - m_pos);
      std::memcpy(buf + done, m_header + m_pos, part);
      done += part;
      m_pos += part;
      continue;
    }
    const uint64_t frame = (m_pos - kHeaderSize) / kFrameBytes;
    if (frame < f.blockStart || frame >= f.blockStart + f.blockFrames) {
      // Going back starts the song over; going on makes what is skipped.
      if (frame < m_made && !Restart()) break;
      f.block.resize(kBlock * kChannels);
      do {
        f.blockStart = m_made;
        f.blockFrames = static_cast<size_t>(std::min<uint64_t>(kBlock, m_frames - m_made));
        Render(f.block.data(), f.blockFrames);
      } while (frame >= f.blockStart + f.blockFrames);
    }
    const uint64_t blockByte = kHeaderSize + f.blockStart * kFrameBytes;
    const uint64_t at = m_pos - blockByte;
    const size_t part = std::min<uint64_t>(n - done, f.blockFrames * kFrameBytes - at);
    std::memcpy(buf + done, reinterpret_cast<const uint8_t*>(f.block.data()) + at, part);
    done += part;
    m_pos += part;
  }
  return done;
}

}  // namespace bfwin
