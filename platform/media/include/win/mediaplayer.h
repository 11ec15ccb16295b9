// The player under the preview's media views: sound and moving pictures
// decoded by libmpv and drawn into pixels the caller owns, so a view paints
// them as any other picture, in its own window. Loaded on first use.
//
// Nothing the player meets is taken as a command: no configuration files,
// scripts, key bindings or downloaders, and the file is named as a plain
// argument. Only the file opened is played: entries a playlist or metafile
// names (other files, network addresses) are never opened.
//
// MIDI files (a Standard MIDI File or RMID) are sounded by FluidSynth with a
// General MIDI sound font, both loaded on first use and both optional: where
// either is missing the player says which.
#pragma once

#include "win/base.h"

namespace bfwin {

struct MediaPlayer;

// Why a file is not played, where the player knows more than that it failed.
enum class MediaProblem { kNone, kMidiDamaged, kNeedsSynthesizer, kNeedsSoundFont };

// What the player has told so far.
struct MediaState {
  bool opened = false;   // the file is open and its streams are known
  bool failed = false;   // the file cannot be played (nothing in it decodes)
  bool paused = false;
  bool ended = false;    // played to its end; the last picture stays
  bool video = false;    // it has a picture to show
  int width = 0;         // the picture's display size; 0 without one
  int height = 0;
  double position = 0;   // seconds
  double duration = 0;   // seconds; 0 while unknown
  MediaProblem problem = MediaProblem::kNone;  // set with failed
};

// A player whose news (a new picture, a change of state) is posted to
// `notify` as `message`, at most one waiting at a time; the owner then calls
// MediaPlayerUpdate. Made and used on the thread of `notify`. NULL when the
// library cannot start.
MediaPlayer* CreateMediaPlayer(HWND notify, UINT message);
// Stops the sound and the decoders; nothing is posted afterwards.
void DestroyMediaPlayer(MediaPlayer* player);

// Opens a file (a Windows path) and plays it from the start; any file before
// is closed. FALSE when the path does not name a file, or names a MIDI file
// that cannot be sounded: the state then says why.
BOOL MediaPlayerOpen(MediaPlayer* player, LPCSTR path);
// Stops playing and goes back to the start, paused, keeping the file open.
void MediaPlayerStop(MediaPlayer* player);
// Pauses or plays on; playing on at the end starts again from the start.
void MediaPlayerPause(MediaPlayer* player, BOOL pause);

// Takes the news the player posted about: fills *state and returns TRUE
// when a new picture waits to be drawn.
BOOL MediaPlayerUpdate(MediaPlayer* player, MediaState* state);
// Draws the current picture into 32-bit pixels (blue, green, red, unused per
// pixel, rows top-down, `stride` bytes apart, a multiple of 4) of cx x cy,
// fitted into them with black borders. FALSE when there is no picture.
BOOL MediaPlayerDraw(MediaPlayer* player, int cx, int cy, int stride, void* bits);

// Tests play without a sound device: every player made after this call
// sends its sound nowhere, at the speed it would be heard.
void SetMediaSilentForTesting(bool silent);
// Tests: another library name to load for MIDI and another folder of sound
// fonts to look in (NULL: the usual ones), to see what is said when either is
// missing.
void SetMidiSynthesizerForTesting(const char* library, const char* fontFolder);

}  // namespace bfwin
