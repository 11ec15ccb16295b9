/*
 * Plays a clipboard manager: Start interns the atoms, takes CLIPBOARD_MANAGER and runs State::Run
 * on a thread that hands each SelectionRequest to Answer. A SAVE_TARGETS request makes Fetch read
 * TARGETS and then every listed target in one MULTIPLE conversion, all on that same thread. On
 * success it takes CLIPBOARD and serves what it saved. The saved data are shared with Saved()
 * under the mutex. Stop joins the thread before closing the display; a second Stop finds nothing
 * left to join or close.
 */
#include "StandInClipboardManager.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "SelectionReply.h"

struct StandInClipboardManager::State {
  Pace pace = Pace::Prompt;
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = 0, manager = 0, saveTargets = 0, targets = 0, timestamp = 0, multiple = 0, atomPair = 0;
  // The single property on the manager's window that receives the TARGETS list, holds the
  // ATOM_PAIR list and receives the MULTIPLE answer.
  Atom incoming = 0;
  std::thread thread;
  std::atomic<bool> stop{false};
  mutable std::mutex lock;
  // Kept in the owner's order to answer TARGETS and conversions; savedByName holds the same data
  // keyed by atom name, for Saved().
  std::vector<std::pair<Atom, std::string>> saved;  // under lock
  std::map<std::string, std::string> savedByName;   // under lock

  Atom Intern(const char* name) const { return XInternAtom(display, name, False); }

  // The next event `match` takes, others dropped; false after `patience`.
  template <typename Match>
  bool WaitFor(Match match, XEvent* e, std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      // Events that do not match are consumed and gone, including SelectionRequests that arrive
      // while a fetch is waiting.
      while (XPending(display)) {
        XNextEvent(display, e);
        if (match(*e)) return true;
      }
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, 50);
    }
    return false;
  }

  bool Property(Atom property, Atom* type, std::string* bytes) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Deletes the property as it reads it, so the next conversion into it starts afresh; true only
    // when nothing was left unread.
    if (XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, type, &format, &count, &after,
                           &data) != Success)
      return false;
    // Xlib stores format-32 items as longs, so two atoms on a 64-bit build are 16 bytes.
    const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format) / 8;
    if (data) bytes->assign(reinterpret_cast<const char*>(data), count * unit);
    if (data) XFree(data);
    return after == 0;
  }

  // CLIPBOARD converted to `target` into `property` of the window.
  bool Convert(Atom target, Atom property, Time time) {
    if (pace == Pace::Slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XConvertSelection(display, clipboard, target, property, window, time);
    XFlush(display);
    XEvent e;
    // A refusal comes back with property None, which fails the comparison.
    return WaitFor([&](const XEvent& ev) { return ev.type == SelectionNotify && ev.xselection.requestor == window; },
                   &e) &&
           e.xselection.property == property;
  }

  // Fetches every target the clipboard's owner offers.
  bool Fetch(Time time) {
    Atom type = None;
    std::string bytes;
    if (!Convert(targets, incoming, time) || !Property(incoming, &type, &bytes) || type != XA_ATOM) return false;
    std::vector<Atom> offered(bytes.size() / sizeof(Atom));
    memcpy(offered.data(), bytes.data(), offered.size() * sizeof(Atom));
    std::vector<Atom> pairs;
    for (Atom a : offered) {
      // These targets name no data of their own to save.
      if (a == targets || a == timestamp || a == multiple || a == saveTargets) continue;
      pairs.push_back(a);
      // pairs.size() is odd here: after the first target it is 1, giving BF_TEST_SAVED_0; after
      // the second it is 3, giving BF_TEST_SAVED_1.
      pairs.push_back(Intern(("BF_TEST_SAVED_" + std::to_string(pairs.size() / 2)).c_str()));
    }
    XChangeProperty(display, window, incoming, atomPair, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    // The owner reads the pair list from incoming and writes it back with None for each target it
    // could not convert.
    if (!Convert(multiple, incoming, time) || !Property(incoming, &type, &bytes)) return false;
    std::vector<Atom> answered(bytes.size() / sizeof(Atom));
    memcpy(answered.data(), bytes.data(), answered.size() * sizeof(Atom));
    // A failed save leaves the previous saved data in place.
    if (answered.size() != pairs.size()) return false;
    std::vector<std::pair<Atom, std::string>> got;
    std::map<std::string, std::string> byName;
    for (size_t i = 0; i + 1 < answered.size(); i += 2) {
      if (answered[i + 1] == None || !Property(answered[i + 1], &type, &bytes)) continue;
      got.emplace_back(answered[i], bytes);
      char* name = XGetAtomName(display, answered[i]);
      byName[name] = bytes;
      XFree(name);
    }
    // Both maps are swapped under one lock, so Saved() sees either the old set or the new one.
    std::lock_guard<std::mutex> g(lock);
    saved = std::move(got);
    savedByName = std::move(byName);
    return true;
  }

  void Answer(const XSelectionRequestEvent& req) {
    XSelectionEvent reply = SelectionReply(req, None);
    // Flood returns only on stop or after a minute and sends no reply, so the program asking to
    // save keeps waiting.
    if (req.selection == manager && req.target == saveTargets && pace == Pace::Flooding) {
      Flood(req.time);
      return;
    }
    if (req.selection == manager && req.target == saveTargets) {
      if (Fetch(req.time)) {
        // CLIPBOARD is taken only after a full fetch; otherwise the reply keeps property None, a
        // refusal.
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        reply.property = req.property;
      }
    } else if (req.selection == clipboard && req.property != None) {
      std::lock_guard<std::mutex> g(lock);
      if (req.target == targets) {
        std::vector<Atom> atoms = {targets};
        for (auto& s : saved) atoms.push_back(s.first);
        XChangeProperty(display, req.requestor, req.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        reply.property = req.property;
      }
      for (auto& s : saved)
        if (s.first == req.target) {
          // Data go out in format 8 with the target itself as the type.
          XChangeProperty(display, req.requestor, req.property, s.first, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(s.second.data()), static_cast<int>(s.second.size()));
          reply.property = req.property;
        }
    }
    // Each path except Flood sends exactly one reply.
    XSendEvent(display, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
  }

  // Asks for the clipboard's text in batches, as fast as the server takes
  // them, until stopped (a minute at most); the answers are let go unread.
  void Flood(Time time) {
    const Atom utf8 = Intern("UTF8_STRING");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stop.load() && std::chrono::steady_clock::now() < until) {
      // Batches of 200 conversions; the answers are drained below without being read.
      for (int i = 0; i < 200; ++i) XConvertSelection(display, clipboard, utf8, incoming, window, time);
      XFlush(display);
      while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
      }
    }
  }

  void Run() {
    while (!stop.load()) {
      XEvent e;
      // 100 ms slices let the stop flag end the loop promptly.
      if (WaitFor([](const XEvent& ev) { return ev.type == SelectionRequest; }, &e, std::chrono::milliseconds(100)))
        Answer(e.xselectionrequest);
    }
  }
};

// Nothing touches the display until Start.
StandInClipboardManager::StandInClipboardManager(Pace pace) : m_state(new State) { m_state->pace = pace; }

StandInClipboardManager::~StandInClipboardManager() { Stop(); }

bool StandInClipboardManager::Start() {
  State& s = *m_state;
  s.display = XOpenDisplay(nullptr);
  if (!s.display) return false;
  s.window = XCreateSimpleWindow(s.display, DefaultRootWindow(s.display), 0, 0, 1, 1, 0, 0, 0);
  s.clipboard = s.Intern("CLIPBOARD");
  s.manager = s.Intern("CLIPBOARD_MANAGER");
  s.saveTargets = s.Intern("SAVE_TARGETS");
  s.targets = s.Intern("TARGETS");
  s.timestamp = s.Intern("TIMESTAMP");
  s.multiple = s.Intern("MULTIPLE");
  s.atomPair = s.Intern("ATOM_PAIR");
  s.incoming = s.Intern("BF_TEST_INCOMING");
  XSetSelectionOwner(s.display, s.manager, s.window, CurrentTime);
  // On false no thread has started; the connection stays open until Stop or the destructor.
  if (XGetSelectionOwner(s.display, s.manager) != s.window) return false;
  s.thread = std::thread([&s] { s.Run(); });
  return true;
}

void StandInClipboardManager::Stop() {
  State& s = *m_state;
  s.stop = true;
  if (s.thread.joinable()) s.thread.join();
  if (s.display) XCloseDisplay(s.display);
  s.display = nullptr;
}

std::map<std::string, std::string> StandInClipboardManager::Saved() const {
  std::lock_guard<std::mutex> g(m_state->lock);
  // Returned as a copy, so the caller holds no reference into data the thread replaces.
  return m_state->savedByName;
}
