// A clipboard manager as the desktops run one, on the display DISPLAY
// names: it owns CLIPBOARD_MANAGER and, asked by a program that ends to save
// its clipboard (SAVE_TARGETS), fetches every target that program offers in
// one MULTIPLE request, then owns CLIPBOARD itself and hands out what it
// saved. Its X connection and thread are its own.
//
// It may be slow (each fetch waits 300 ms first, as a busy desktop's does)
// or flood (asked to save, it asks for the text over and over without end
// and never answers).
#pragma once

#include <map>
#include <memory>
#include <string>

class StandInClipboardManager {
public:
  enum class Pace { Prompt, Slow, Flooding };
  explicit StandInClipboardManager(Pace pace = Pace::Prompt);
  ~StandInClipboardManager();

  // Takes CLIPBOARD_MANAGER; false when the display cannot be reached.
  bool Start();
  void Stop();

  // What the last save fetched, by target name; empty before a save.
  std::map<std::string, std::string> Saved() const;

private:
  struct State;
  std::unique_ptr<State> m_state;
};
