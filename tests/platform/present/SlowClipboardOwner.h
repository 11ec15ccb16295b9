// Another program that owns the clipboard, on the display DISPLAY names, and
// hands its text out piecewise (INCR), one small piece every `pace` and never
// the last: a paste from it never completes. It stops after a minute on its
// own. Its X connection and thread are its own.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

struct _XDisplay;

class SlowClipboardOwner {
public:
  explicit SlowClipboardOwner(std::chrono::milliseconds pace) : m_pace(pace) {}
  ~SlowClipboardOwner();

  // Takes CLIPBOARD; false when the display cannot be reached.
  bool Start();
  // Pieces handed out so far.
  int Pieces() const { return m_pieces.load(); }

private:
  void Serve();

  const std::chrono::milliseconds m_pace;
  _XDisplay* m_display = nullptr;
  unsigned long m_window = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_pieces{0};
};
