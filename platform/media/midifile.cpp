/*
 * Checks a Standard MIDI File, or the one inside a RIFF RMID wrapper, byte by byte and works out
 * how long it plays. ReadMidiFacts unwraps RMID through FindRmidSong. ReadSong then checks the
 * header and walks the chunks, handing each MTrk body to ReadTrack, which reads events through a
 * bounds-checked TrackReader. Every track adds to one shared event count and one list of tempo
 * changes. Once all tracks are read, the tempo changes are sorted and folded into seconds, and any
 * failure stops the walk with a fixed message in *reason.
 */
#include "midifile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace bfwin {
namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note, until a file says otherwise

// Standard MIDI File lengths and header fields are big-endian; RIFF fields, read by Le32, are
// little-endian.
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct TempoChange {
  uint64_t tick;
  uint32_t tempo;
};

class TrackReader {
public:
  TrackReader(const uint8_t* p, size_t n) : m_p(p), m_end(p + n) {}

  // A variable-length number of at most four bytes, as the format allows.
  bool Number(uint32_t* v) {
    *v = 0;
    // Each byte gives seven bits, and the high bit is set on all but the last, so 0x81 0x00 gives
    // 128. If a fourth byte still has its high bit set, the loop ends and returns false.
    for (int i = 0; i < 4; ++i) {
      if (m_p == m_end) return false;
      const uint8_t b = *m_p++;
      *v = (*v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Byte(uint8_t* b) {
    if (m_p == m_end) return false;
    *b = *m_p++;
    return true;
  }
  bool Skip(size_t n) {
    // Compares against the bytes left rather than adding n to m_p, so a huge length fails without
    // moving past m_end.
    if (static_cast<size_t>(m_end - m_p) < n) return false;
    m_p += n;
    return true;
  }
  const uint8_t* At() const { return m_p; }
  bool AtEnd() const { return m_p == m_end; }

private:
  const uint8_t* m_p;
  const uint8_t* m_end;
};

// One track's events: its length in ticks and its tempo changes.
bool ReadTrack(const uint8_t* p, size_t n, uint64_t* endTick, std::vector<TempoChange>* tempos, size_t* events,
               const char** reason) {
  TrackReader r(p, n);
  uint64_t tick = 0;
  uint8_t status = 0;  // the running status: data bytes alone repeat the last channel message
  while (!r.AtEnd()) {
    // The caller passes the same counter to every track, so the limit holds for the whole file.
    if (++*events > kMaxMidiEvents) {
      *reason = "the MIDI file has too many events";
      return false;
    }
    uint32_t delta;
    uint8_t b;
    if (!r.Number(&delta) || !r.Byte(&b)) {
      *reason = "a MIDI track is cut short";
      return false;
    }
    tick += delta;
    if (b == 0xFF) {
      uint8_t type;
      uint32_t len;
      if (!r.Byte(&type) || !r.Number(&len)) {
        *reason = "a MIDI track is cut short";
        return false;
      }
      const uint8_t* data = r.At();
      if (!r.Skip(len)) {
        *reason = "a MIDI event runs past its track";
        return false;
      }
      // A set-tempo meta event holds three big-endian bytes of microseconds a quarter note,
      // stamped with the tick it takes effect.
      if (type == 0x51 && len == 3) tempos->push_back({tick, (static_cast<uint32_t>(data[0]) << 16) | (data[1] << 8) | data[2]});
      if (type == 0x2F) break;  // the end of the track: what follows is not played
    } else if (b == 0xF0 || b == 0xF7) {
      uint32_t len;
      if (!r.Number(&len) || !r.Skip(len)) {
        *reason = "a MIDI event runs past its track";
        return false;
      }
    } else if (b >= 0xF1) {
      *reason = "a MIDI track holds a message a file cannot";
      return false;
    } else {
      size_t data = 0;
      // A byte of 0x80 to 0xEF starts a channel message and becomes the running status, which
      // starts at none again for each track.
      if (b & 0x80) {
        status = b;
      } else if (status != 0) {
        data = 1;  // the byte read was the first data byte
      } else {
        *reason = "a MIDI track starts with data and no message";
        return false;
      }
      const uint8_t kind = status & 0xF0;
      // Program change (0xCn) and channel pressure (0xDn) carry one data byte and the rest carry
      // two. For example, with running status 0x90 and data byte 0x3C already read, data is 1, so
      // one more byte is skipped.
      const size_t need = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      if (!r.Skip(need - data)) {
        *reason = "a MIDI track is cut short";
        return false;
      }
    }
  }
  *endTick = tick;
  return true;
}

bool ReadSong(const uint8_t* data, size_t size, MidiFacts* facts, const char** reason) {
  if (size < 14 || std::memcmp(data, "MThd", 4) != 0) {
    *reason = "not a MIDI file";
    return false;
  }
  const uint32_t headerLen = Be32(data + 4);
  // The header must hold the six bytes read next and fit in the file. Because size is at least 14
  // here, size - 8 cannot wrap.
  if (headerLen < 6 || headerLen > size - 8) {
    *reason = "the MIDI header is damaged";
    return false;
  }
  const unsigned format = (data[8] << 8) | data[9];
  const size_t declared = (data[10] << 8) | data[11];
  const unsigned division = (data[12] << 8) | data[13];
  if (format > 2 || declared == 0) {
    *reason = "the MIDI header is damaged";
    return false;
  }
  if (declared > kMaxMidiTracks) {
    *reason = "the MIDI file has too many tracks";
    return false;
  }
  // A set top bit means SMPTE frame timing. Otherwise division is ticks a quarter note, and zero
  // would make the division below meaningless.
  if (division & 0x8000 || division == 0) {
    *reason = "the MIDI file counts time in frames, which the synthesizer cannot play";
    return false;
  }
  std::vector<TempoChange> tempos;
  uint64_t endTick = 0;
  size_t at = 8 + headerLen;
  // Only MTrk chunks count toward the declared number, so other chunks in between do not use it
  // up.
  while (facts->tracks < declared) {
    if (size - at < 8) {
      *reason = "the MIDI file has fewer tracks than it says";
      return false;
    }
    const uint32_t len = Be32(data + at + 4);
    // Kept as a subtraction so a length near 2^32 cannot overflow a sum. size - at is at least 8
    // here.
    if (len > size - at - 8) {
      *reason = "a MIDI track runs past the end of the file";
      return false;
    }
    // Chunks of other kinds are skipped, as the format asks of a reader.
    if (std::memcmp(data + at, "MTrk", 4) == 0) {
      uint64_t trackEnd = 0;
      if (!ReadTrack(data + at + 8, len, &trackEnd, &tempos, &facts->events, reason)) return false;
      endTick = std::max(endTick, trackEnd);
      facts->tracks++;
    }
    at += 8 + static_cast<size_t>(len);
  }
  // A tempo change in any track holds for all of them from its tick on.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  double micros = 0;
  uint64_t tick = 0;
  uint32_t tempo = kDefaultTempo;
  // The stable sort keeps track order among changes at one tick, so the last of them sets the
  // tempo from there. Example: division 480, endTick 960, one change to 250000 at tick 480 gives
  // 480*500000 + 480*250000 = 3.6e8 us, and 3.6e8 / 480 / 1e6 = 0.75 s.
  for (const TempoChange& t : tempos) {
    // Changes at or after the last event add nothing to the length.
    if (t.tick >= endTick) break;
    micros += static_cast<double>(t.tick - tick) * tempo;
    tick = t.tick;
    tempo = t.tempo;
  }
  micros += static_cast<double>(endTick - tick) * tempo;
  facts->seconds = micros / division / 1e6;
  facts->song = data;
  // at now ends the last track read, so any bytes after it are not part of the song handed on.
  facts->songSize = at;
  return true;
}

// The "data" chunk of a RIFF RMID file.
bool FindRmidSong(const uint8_t* data, size_t size, const uint8_t** song, size_t* songSize) {
  // The RIFF size counts from byte 8, and the end is clamped to the bytes actually given. IsRmid
  // has already checked 12 bytes, so this read is in bounds.
  const size_t riffEnd = std::min<size_t>(size, size_t{8} + Le32(data + 4));
  for (size_t at = 12; riffEnd >= at + 8;) {
    const uint32_t len = Le32(data + at + 4);
    if (len > riffEnd - at - 8) return false;
    if (std::memcmp(data + at, "data", 4) == 0) {
      *song = data + at + 8;
      *songSize = len;
      return true;
    }
    // RIFF chunks are padded to even length, so a 5-byte chunk moves at by 8 + 5 + 1 = 14.
    at += 8 + static_cast<size_t>(len) + (len & 1);
  }
  return false;
}

bool IsRmid(const uint8_t* data, size_t size) {
  return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "RMID", 4) == 0;
}

}  // namespace

bool LooksLikeMidi(const uint8_t* data, size_t size) {
  // Four bytes are enough to look like MIDI; ReadMidiFacts still checks the rest.
  return (size >= 4 && std::memcmp(data, "MThd", 4) == 0) || IsRmid(data, size);
}

bool ReadMidiFacts(const uint8_t* data, size_t size, MidiFacts* facts, const char** reason) {
  *facts = MidiFacts();
  // The limit is applied to the whole input, RMID wrapper included, before anything is parsed.
  if (size > kMaxMidiFileBytes) {
    *reason = "the MIDI file is too big";
    return false;
  }
  if (IsRmid(data, size)) {
    const uint8_t* song = nullptr;
    size_t songSize = 0;
    if (!FindRmidSong(data, size, &song, &songSize)) {
      *reason = "the RMID file holds no song";
      return false;
    }
    // From here the RMID data chunk is read as if it were the whole file.
    data = song;
    size = songSize;
  }
  return ReadSong(data, size, facts, reason);
}

}  // namespace bfwin
