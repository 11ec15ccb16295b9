#include "win/mediaplayer.h"

#include <dirent.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midifile.h"
#include "midisynth.h"
#include "win/paths.h"
#include "win/user.h"

namespace bfwin {
namespace {

std::atomic<bool> g_silent{false};

// Ids of the properties the player watches, and of its loading hook.
enum : uint64_t { kPause = 1, kTimePos, kDuration, kEofReached, kWidth, kHeight, kOnLoad };

// A sound server's socket or a sound card to play on. Without one mpv finds
// no output, drops the sound and ends a file of sound alone at once; the
// null output plays it at the pace it would be heard instead.
bool HasSoundOutput() {
  if (getenv("PULSE_SERVER") != nullptr) return true;
  const char* run = getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (run != nullptr && *run != '\0')
    for (const char* socket : {"/pulse/native", "/pipewire-0"})
      if (stat((std::string(run) + socket).c_str(), &st) == 0) return true;
  DIR* dir = opendir("/dev/snd");
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* e = readdir(dir)) {
    const size_t n = strlen(e->d_name);
    if (n > 4 && strncmp(e->d_name, "pcmC", 4) == 0 && e->d_name[n - 1] == 'p') {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

struct Option {
  const char* name;
  const char* value;
  bool required;  // without it the player would act on what a file or the user's set-up says
};

const Option kOptions[] = {
    {"config", "no", true},
    {"load-scripts", "no", true},
    {"ytdl", "no", true},
    {"osc", "no", true},
    {"load-stats-overlay", "no", true},
    {"load-osd-console", "no", true},
    {"load-auto-profiles", "no", true},
    {"input-default-bindings", "no", true},
    {"input-vo-keyboard", "no", true},
    {"input-terminal", "no", true},
    {"input-ipc-server", "", true},
    {"use-filedir-conf", "no", true},
    {"terminal", "no", true},
    // Only the file itself: no subtitles, sound or covers found beside it,
    // no other files a file refers to.
    {"sub-auto", "no", true},
    {"audio-file-auto", "no", true},
    {"cover-art-auto", "no", false},
    {"access-references", "no", true},
    {"ordered-chapters", "no", true},
    {"load-unsafe-playlists", "no", true},
    {"vo", "libmpv", true},
    {"hwdec", "no", false},
    {"osd-level", "0", false},
    {"idle", "yes", true},
    {"keep-open", "yes", true},
    {"audio-client-name", "BrineFarrow", false},
};

}  // namespace

struct MediaPlayer {
  mpv_handle* mpv = nullptr;
  mpv_render_context* render = nullptr;
  HWND notify = nullptr;
  UINT message = 0;
  std::atomic<bool> posted{false};
  std::string path;  // POSIX path of the file opened, or the address of its song
  MediaState state;
  // The MIDI song opened last, which mpv's threads read as a wave.
  std::mutex songLock;
  std::string songAddress;
  std::shared_ptr<const std::vector<uint8_t>> song;
  double songSeconds = 0;
  std::string soundFont;
  unsigned songCount = 0;
};

namespace {

// From mpv's own threads: only a note to the owner, never a call into mpv.
void Wake(void* data) {
  MediaPlayer* p = static_cast<MediaPlayer*>(data);
  if (!p->posted.exchange(true)) PostMessage(p->notify, p->message, 0, 0);
}

void Command(MediaPlayer* p, std::initializer_list<const char*> words) {
  const char* argv[8] = {};
  size_t n = 0;
  for (const char* w : words)
    if (n < 7) argv[n++] = w;
  mpv_command(p->mpv, argv);
}

void SetFlag(MediaPlayer* p, const char* name, bool on) {
  int flag = on ? 1 : 0;
  mpv_set_property(p->mpv, name, MPV_FORMAT_FLAG, &flag);
}

void NoteProperty(MediaPlayer* p, const mpv_event* e) {
  const mpv_event_property* prop = static_cast<const mpv_event_property*>(e->data);
  const bool has = prop->format != MPV_FORMAT_NONE && prop->data != nullptr;
  auto flag = [&] { return has && prop->format == MPV_FORMAT_FLAG && *static_cast<int*>(prop->data) != 0; };
  auto number = [&] { return has && prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(prop->data) : 0.0; };
  auto whole = [&] {
    return has && prop->format == MPV_FORMAT_INT64 ? static_cast<int>(*static_cast<int64_t*>(prop->data)) : 0;
  };
  switch (e->reply_userdata) {
    case kPause:
      p->state.paused = flag();
      break;
    case kTimePos:
      if (has) p->state.position = number();
      break;
    case kDuration:
      p->state.duration = number();
      break;
    case kEofReached:
      p->state.ended = flag();
      break;
    case kWidth:
      p->state.width = whole();
      break;
    case kHeight:
      p->state.height = whole();
      break;
  }
  p->state.video = p->state.width > 0 && p->state.height > 0;
}

// Before anything is opened: an entry that is not the file itself (one a
// playlist or metafile named) is stopped before it is read or fetched.
void CheckLoad(MediaPlayer* p, const mpv_event* e) {
  const mpv_event_hook* hook = static_cast<const mpv_event_hook*>(e->data);
  char* path = mpv_get_property_string(p->mpv, "stream-open-filename");
  const bool own = path != nullptr && p->path == path;
  mpv_free(path);
  if (!own) {
    Command(p, {"playlist-clear"});
    Command(p, {"stop"});
    p->state.failed = true;
  }
  mpv_hook_continue(p->mpv, hook->id);
}

// The song as a stream of mpv's: made by the synthesizer as mpv reads it.
constexpr char kSongProtocol[] = "bf-midi-song";

int64_t ReadSong(void* cookie, char* buf, uint64_t n) {
  return static_cast<int64_t>(static_cast<MidiWave*>(cookie)->Read(reinterpret_cast<uint8_t*>(buf), n));
}
int64_t SeekSong(void* cookie, int64_t offset) {
  if (offset < 0 || !static_cast<MidiWave*>(cookie)->Seek(static_cast<uint64_t>(offset))) return MPV_ERROR_GENERIC;
  return offset;
}
int64_t SongSize(void* cookie) { return static_cast<int64_t>(static_cast<MidiWave*>(cookie)->Size()); }
void CloseSong(void* cookie) { delete static_cast<MidiWave*>(cookie); }

// Only the song opened last: an address a playlist names gets nothing.
int OpenSong(void* data, char* uri, mpv_stream_cb_info* info) {
  MediaPlayer* p = static_cast<MediaPlayer*>(data);
  std::shared_ptr<const std::vector<uint8_t>> song;
  double seconds;
  std::string font;
  {
    std::lock_guard<std::mutex> lock(p->songLock);
    if (p->song == nullptr || p->songAddress != uri) return MPV_ERROR_LOADING_FAILED;
    song = p->song;
    seconds = p->songSeconds;
    font = p->soundFont;
  }
  std::unique_ptr<MidiWave> wave = MidiWave::Create(std::move(song), seconds, font);
  if (wave == nullptr) return MPV_ERROR_LOADING_FAILED;
  info->cookie = wave.release();
  info->read_fn = ReadSong;
  info->seek_fn = SeekSong;
  info->size_fn = SongSize;
  info->close_fn = CloseSong;
  return 0;
}

// A MIDI file's song and its length, or why it cannot be sounded.
MediaProblem ReadMidi(const std::string& path, std::vector<uint8_t>* song, double* seconds) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return MediaProblem::kMidiDamaged;
  // One byte past the limit tells a file that is too big.
  struct stat st;
  const size_t want = fstat(fileno(f), &st) == 0 && st.st_size >= 0
                          ? std::min<size_t>(static_cast<size_t>(st.st_size), kMaxMidiFileBytes) + 1
                          : kMaxMidiFileBytes + 1;
  std::vector<uint8_t> bytes(want);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
  fclose(f);
  MidiFacts facts;
  const char* reason = nullptr;
  if (!ReadMidiFacts(bytes.data(), bytes.size(), &facts, &reason)) return MediaProblem::kMidiDamaged;
  song->assign(facts.song, facts.song + facts.songSize);
  *seconds = facts.seconds;
  return MediaProblem::kNone;
}

bool IsMidiFile(const std::string& path) {
  uint8_t head[12];
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const size_t n = fread(head, 1, sizeof head, f);
  fclose(f);
  return LooksLikeMidi(head, n);
}

}  // namespace

MediaPlayer* CreateMediaPlayer(HWND notify, UINT message) {
  mpv_handle* mpv = mpv_create();
  if (mpv == nullptr) return nullptr;
  for (const Option& o : kOptions) {
    if (mpv_set_option_string(mpv, o.name, o.value) < 0 && o.required) {
      mpv_terminate_destroy(mpv);
      return nullptr;
    }
  }
  if (g_silent || !HasSoundOutput()) mpv_set_option_string(mpv, "ao", "null");
  if (mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    return nullptr;
  }
  MediaPlayer* p = new MediaPlayer;
  p->mpv = mpv;
  p->notify = notify;
  p->message = message;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv_render_context_create(&p->render, mpv, params) < 0) {
    mpv_terminate_destroy(mpv);
    delete p;
    return nullptr;
  }
  mpv_render_context_set_update_callback(p->render, Wake, p);
  mpv_set_wakeup_callback(mpv, Wake, p);
  mpv_observe_property(mpv, kPause, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
  mpv_observe_property(mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
  mpv_observe_property(mpv, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
  mpv_observe_property(mpv, kWidth, "dwidth", MPV_FORMAT_INT64);
  mpv_observe_property(mpv, kHeight, "dheight", MPV_FORMAT_INT64);
  mpv_hook_add(mpv, kOnLoad, "on_load", 0);
  mpv_stream_cb_add_ro(mpv, kSongProtocol, p, OpenSong);
  return p;
}

void DestroyMediaPlayer(MediaPlayer* p) {
  if (p == nullptr) return;
  // The picture's context goes first: mpv's end waits for it.
  mpv_render_context_free(p->render);
  mpv_set_wakeup_callback(p->mpv, nullptr, nullptr);
  mpv_terminate_destroy(p->mpv);
  delete p;
}

namespace {

BOOL Load(MediaPlayer* p) {
  // An absolute path (or our own song's address), as an argument of its own:
  // never read as another protocol's address or as further commands.
  const char* argv[] = {"loadfile", p->path.c_str(), "replace", nullptr};
  if (mpv_command(p->mpv, argv) < 0) return FALSE;
  // After the file is asked for: the end of the one before pauses.
  SetFlag(p, "pause", false);
  return TRUE;
}

// A MIDI file is checked here and handed to mpv as a wave the synthesizer
// makes; what stops it is said at once, and the file before stops too.
BOOL OpenMidi(MediaPlayer* p, const std::string& posix) {
  auto song = std::make_shared<std::vector<uint8_t>>();
  double seconds = 0;
  std::string font;
  MediaProblem problem = ReadMidi(posix, song.get(), &seconds);
  if (problem == MediaProblem::kNone) {
    switch (FindMidiSynthesizer(&font)) {
      case MidiNeed::kSynthesizer: problem = MediaProblem::kNeedsSynthesizer; break;
      case MidiNeed::kSoundFont: problem = MediaProblem::kNeedsSoundFont; break;
      case MidiNeed::kNothing: break;
    }
  }
  if (problem != MediaProblem::kNone) {
    Command(p, {"stop"});
    p->state.failed = true;
    p->state.problem = problem;
    SetLastError(problem == MediaProblem::kMidiDamaged ? ERROR_INVALID_DATA : ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(p->songLock);
    p->songAddress = std::string(kSongProtocol) + "://" + std::to_string(++p->songCount);
    p->song = std::move(song);
    p->songSeconds = seconds;
    p->soundFont = font;
    p->path = p->songAddress;
  }
  return Load(p);
}

}  // namespace

BOOL MediaPlayerOpen(MediaPlayer* p, LPCSTR path) {
  std::string posix;
  struct stat st;
  if (path == nullptr || !WinToPosix(path, &posix) || stat(posix.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // What a MIDI file before could not do is not this file's reason.
    p->state.problem = MediaProblem::kNone;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  p->path = posix;
  p->state = MediaState();
  if (IsMidiFile(posix)) return OpenMidi(p, posix);
  return Load(p);
}

void MediaPlayerStop(MediaPlayer* p) {
  SetFlag(p, "pause", true);
  Command(p, {"seek", "0", "absolute"});
}

void MediaPlayerPause(MediaPlayer* p, BOOL pause) {
  if (!pause && p->state.ended) Command(p, {"seek", "0", "absolute"});
  SetFlag(p, "pause", pause != FALSE);
}

BOOL MediaPlayerUpdate(MediaPlayer* p, MediaState* state) {
  // Cleared first: news that comes while these are taken posts again.
  p->posted = false;
  for (;;) {
    const mpv_event* e = mpv_wait_event(p->mpv, 0);
    if (e->event_id == MPV_EVENT_NONE) break;
    switch (e->event_id) {
      case MPV_EVENT_FILE_LOADED:
        p->state.opened = true;
        break;
      case MPV_EVENT_END_FILE: {
        const mpv_event_end_file* end = static_cast<const mpv_event_end_file*>(e->data);
        if (end->reason == MPV_END_FILE_REASON_ERROR) p->state.failed = true;
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE:
        NoteProperty(p, e);
        break;
      case MPV_EVENT_HOOK:
        CheckLoad(p, e);
        break;
      default:
        break;
    }
  }
  const bool frame = (mpv_render_context_update(p->render) & MPV_RENDER_UPDATE_FRAME) != 0;
  if (state != nullptr) *state = p->state;
  return frame ? TRUE : FALSE;
}

BOOL MediaPlayerDraw(MediaPlayer* p, int cx, int cy, int stride, void* bits) {
  if (!p->state.video || cx <= 0 || cy <= 0 || bits == nullptr) return FALSE;
  int size[2] = {cx, cy};
  size_t pitch = static_cast<size_t>(stride);
  int noBlock = 0;  // the window's thread never waits for a frame's time
  char format[] = "bgr0";
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                               {MPV_RENDER_PARAM_SW_FORMAT, format},
                               {MPV_RENDER_PARAM_SW_STRIDE, &pitch},
                               {MPV_RENDER_PARAM_SW_POINTER, bits},
                               {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &noBlock},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  return mpv_render_context_render(p->render, params) >= 0 ? TRUE : FALSE;
}

void SetMediaSilentForTesting(bool silent) { g_silent = silent; }

}  // namespace bfwin
