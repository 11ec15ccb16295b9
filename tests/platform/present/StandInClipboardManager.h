// A clipboard manager as the desktops run one, on the display DISPLAY
// names: it owns CLIPBOARD_MANAGER and, asked by a program that ends to save
// its clipboard (SAVE_TARGETS), fetches every target that program offers in
// one MULTIPLE request, then owns CLIPBOARD itself and hands out what it
// saved. Its X connection and thread are its own.
#pragma once

#include <map>
#include <memory>
#include <string>

class StandInClipboardManager {
public:
  StandInClipboardManager();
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
