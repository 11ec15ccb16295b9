// The desktop's CLIPBOARD selection on X, for text and file lists. SDL can
// offer text alone, so the selection is owned and read here, on two X
// connections of the presenter's own: the owner's, served by a thread, and
// the readers', used by whichever thread opens the clipboard. The program's
// CF_HDROP and "Preferred DropEffect" go out as the file managers' forms
// and come back from theirs (win/desktopfiles.h).

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "present_private.h"
#include "win/clipboard_desktop.h"
#include "win/desktopfiles.h"

namespace bfwin::present {
namespace {

using Clock = std::chrono::steady_clock;

// How long a reader waits for the selection's owner at each step and for a
// whole paste (an owner handing out its pieces slowly must not hold the
// program for ever), and the most it takes from one: a list of a million long
// paths stays below it.
const int kReplyWaitMs = 2000;
const int kReadMostMs = 15000;
const size_t kMostRead = 256u << 20;

const char kGnomeFiles[] = "x-special/gnome-copied-files";
const char kUriList[] = "text/uri-list";
const char kUtf8Plain[] = "text/plain;charset=utf-8";
// What plain text is offered as; all carry UTF-8, as the desktops expect of
// every one of them today.
const char* const kTextTargets[] = {"UTF8_STRING", kUtf8Plain, "text/plain", "TEXT", "STRING"};

struct Offer {
  // Shared: the text targets all hand out one text.
  std::vector<std::pair<Atom, std::shared_ptr<const std::string>>> targets;
};

struct XClipboard {
  // The owner's side: its thread alone uses the connection.
  Display* owner = nullptr;
  Window ownerWindow = 0;
  std::thread thread;
  int wake[2] = {-1, -1};
  Atom clipboard = 0, targets = 0, timestamp = 0, incr = 0, transfer = 0, utf8 = 0;
  Atom multiple = 0, manager = 0, saveTargets = 0;
  Atom gnome = 0, uriList = 0, utf8Plain = 0;
  std::vector<Atom> textTargets;

  std::mutex lock;  // what follows, between the program's threads and the owner's
  std::condition_variable claimed;
  bool stop = false;
  bool pending = false;  // an offer waits to be claimed
  Offer next;
  unsigned long claims = 0;  // offers claimed, for the program's thread to wait on
  // The hand-over ran out of time (set by the owner's thread before it ends).
  bool handOverLate = false;

  // The readers' side, one reader at a time.
  std::mutex readLock;
  Display* reader = nullptr;
  Window readerWindow = 0;
  // Set when the program is asked to end; the pipe wakes a reader waiting.
  std::atomic<bool> readsAbandoned{false};
  int readerWake[2] = {-1, -1};
};

XClipboard* g_clip = nullptr;
std::mutex g_clipLock;  // g_clip itself
// Stopped ones are kept: a hook taken just before the presenter cleared it
// may still run, and finds the reader gone and the owner stopped.
std::vector<XClipboard*>* const g_stoppedClips = new std::vector<XClipboard*>;

Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

// The program's contents as the targets the desktop is offered.
Offer OfferOf(XClipboard* c, const std::vector<ClipboardItem>& items) {
  Offer offer;
  std::string text;
  bool hasText = false;
  for (const ClipboardItem& item : items)
    if (item.format == CF_TEXT) {
      const char* s = reinterpret_cast<const char*>(item.bytes.data());
      text.assign(s, strnlen(s, item.bytes.size()));
      hasText = true;
    }
  DesktopFileList files;
  if (FileListOfClipboard(items, &files)) {
    offer.targets.emplace_back(c->gnome, std::make_shared<const std::string>(GnomeCopiedFilesText(files)));
    offer.targets.emplace_back(c->uriList, std::make_shared<const std::string>(UriListText(files)));
    if (!hasText) {
      text = PosixPathsText(files);
      hasText = true;
    }
  }
  if (hasText) {
    auto shared = std::make_shared<const std::string>(std::move(text));
    for (Atom a : c->textTargets) offer.targets.emplace_back(a, shared);
  }
  return offer;
}

// A server time for the claim: the time of a change to our own window.
Time ServerTime(XClipboard* c) {
  XChangeProperty(c->owner, c->ownerWindow, c->transfer, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  XWindowEvent(c->owner, c->ownerWindow, PropertyChangeMask, &e);
  return e.xproperty.time;
}

size_t LargestProperty(Display* d) {
  long units = XExtendedMaxRequestSize(d);
  if (units == 0) units = XMaxRequestSize(d);
  return static_cast<size_t>(units) * 4 - 64;
}

// Contents longer than one request go out piecewise (INCR): each piece once
// the requestor has deleted the one before, an empty piece last.
const size_t kPiece = 256u << 10;
// A requestor silent this long over a piece has gone or given up.
const int kPieceWaitMs = 10000;
// At exit the clipboard manager takes the contents over; it is waited for
// while it keeps asking, but never longer than this in all.
const int kHandOverQuietMs = 3000;
const int kHandOverMostMs = 15000;

int MillisecondsUntil(Clock::time_point t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// The owner's thread: claims the offers, answers the requests for them and
// at exit hands them to the desktop's clipboard manager.
class Server {
public:
  explicit Server(XClipboard* c) : m_c(c), m_display(c->owner) {}

  void Run() {
    while (!Stopping()) {
      Drain(Clock::now() + std::chrono::milliseconds(kReplyWaitMs), true);
      if (Claim()) continue;  // events may have come in meanwhile
      // A peer that never stops asking leaves some: the stop is looked at between.
      if (XQLength(m_display) > 0) continue;
      Wait(m_transfers.empty() ? -1 : MillisecondsUntil(EarliestDeadline()));
    }
    // A copy made just before the program ended is handed over too, all
    // within the hand-over's time.
    const auto most = Clock::now() + std::chrono::milliseconds(kHandOverMostMs);
    Claim();
    Drain(most);
    HandOver(most);
  }

private:
  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::string> bytes;
    size_t sent;
    Clock::time_point deadline;
  };

  bool Stopping() {
    std::lock_guard<std::mutex> g(m_c->lock);
    return m_c->stop;
  }

  // Takes the offer that waits, if one does, and the selection for it.
  bool Claim() {
    {
      std::lock_guard<std::mutex> g(m_c->lock);
      if (!m_c->pending) return false;
      m_c->pending = false;
      m_offer = std::move(m_c->next);
    }
    m_since = ServerTime(m_c);
    XSetSelectionOwner(m_display, m_c->clipboard, m_c->ownerWindow, m_since);
    m_owned = XGetSelectionOwner(m_display, m_c->clipboard) == m_c->ownerWindow;
    {
      std::lock_guard<std::mutex> g(m_c->lock);
      ++m_c->claims;
    }
    m_c->claimed.notify_all();
    return true;
  }

  // Handles the events that have come, and drops transfers whose requestor
  // went silent. A peer that keeps asking keeps events coming: past `until`
  // the rest wait.
  // bEndOnStop: a stop asked meanwhile ends it, so that a peer flooding the program
  // with requests does not hold the stop back.
  void Drain(Clock::time_point until, bool bEndOnStop = false) {
    while (Clock::now() < until && XPending(m_display) && !(bEndOnStop && Stopping())) {
      XEvent e;
      XNextEvent(m_display, &e);
      Handle(e);
    }
    const auto now = Clock::now();
    for (size_t i = m_transfers.size(); i-- > 0;)
      if (m_transfers[i].deadline <= now) Forget(i);
  }

  // Sleeps until the server or the program's thread has news, or `ms` passed (-1: no bound).
  void Wait(int ms) {
    pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_c->wake[0], POLLIN, 0}};
    if (poll(fds, 2, ms) <= 0) return;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(m_c->wake[0], drain, sizeof drain) == sizeof drain) {
      }
    }
  }

  Clock::time_point EarliestDeadline() const {
    Clock::time_point t = Clock::time_point::max();
    for (const Transfer& x : m_transfers) t = std::min(t, x.deadline);
    return t;
  }

  void Handle(const XEvent& e) {
    switch (e.type) {
      case SelectionRequest:
        Answer(e.xselectionrequest);
        m_heard = true;
        break;
      case SelectionClear:
        if (e.xselectionclear.selection == m_c->clipboard) m_owned = false;  // another program holds it now
        break;
      case PropertyNotify:
        if (e.xproperty.state == PropertyDelete && NextPiece(e.xproperty.window, e.xproperty.atom)) m_heard = true;
        break;
      case SelectionNotify:
        if (e.xselection.selection == m_c->manager && e.xselection.requestor == m_c->ownerWindow) m_handedOver = true;
        break;
      default: break;
    }
  }

  void Answer(const XSelectionRequestEvent& req) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = req.display;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    reply.property = None;
    // Clients from before ICCCM name no property: the target is used.
    const Atom property = req.property != None ? req.property : req.target;
    if (m_owned && req.selection == m_c->clipboard) {
      const bool given = req.target == m_c->multiple ? req.property != None && PutMultiple(req.requestor, property)
                                                     : Put(req.requestor, property, req.target);
      if (given) reply.property = property;
    }
    XSendEvent(m_display, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_display);
  }

  // Puts the contents as `target` in the requestor's property; false for a
  // target not offered.
  bool Put(Window requestor, Atom property, Atom target) {
    if (target == m_c->targets) {
      std::vector<Atom> atoms = {m_c->targets, m_c->timestamp, m_c->multiple};
      for (auto& t : m_offer.targets) atoms.push_back(t.first);
      XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
      return true;
    }
    if (target == m_c->timestamp) {
      long t = static_cast<long>(m_since);
      XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&t), 1);
      return true;
    }
    for (auto& t : m_offer.targets) {
      if (t.first != target) continue;
      const std::string& bytes = *t.second;
      if (bytes.size() <= LargestProperty(m_display)) {
        XChangeProperty(m_display, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
      } else {
        StartTransfer(requestor, property, target, t.second);
      }
      return true;
    }
    return false;
  }

  // Several targets at once: the property holds pairs of a target and the
  // property for it; a pair that cannot be given gets None for its property.
  bool PutMultiple(Window requestor, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, requestor, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
      return false;
    std::vector<Atom> pairs;
    // 32-bit items come as longs, as wide as an Atom.
    if (data && format == 32) pairs.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
    if (data) XFree(data);
    if (pairs.size() < 2) return false;
    bool refused = false;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
      if (pairs[i] == m_c->multiple || pairs[i + 1] == None || !Put(requestor, pairs[i + 1], pairs[i])) {
        pairs[i + 1] = None;
        refused = true;
      }
    if (refused)
      XChangeProperty(m_display, requestor, property, type, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    return true;
  }

  void StartTransfer(Window requestor, Atom property, Atom type, std::shared_ptr<const std::string> bytes) {
    for (size_t i = m_transfers.size(); i-- > 0;)
      if (m_transfers[i].requestor == requestor && m_transfers[i].property == property) Forget(i);
    // Before the answer goes: the requestor's deletes are what ask for the pieces.
    XSelectInput(m_display, requestor, PropertyChangeMask);
    long size = static_cast<long>(bytes->size());
    XChangeProperty(m_display, requestor, property, m_c->incr, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    m_transfers.push_back(
        {requestor, property, type, std::move(bytes), 0, Clock::now() + std::chrono::milliseconds(kPieceWaitMs)});
  }

  // The requestor deleted `property`: the next piece of its transfer, if it has one.
  bool NextPiece(Window requestor, Atom property) {
    for (size_t i = 0; i < m_transfers.size(); ++i) {
      Transfer& t = m_transfers[i];
      if (t.requestor != requestor || t.property != property) continue;
      const size_t n = std::min(kPiece, t.bytes->size() - t.sent);
      XChangeProperty(m_display, requestor, property, t.type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(t.bytes->data() + t.sent), static_cast<int>(n));
      XFlush(m_display);
      t.sent += n;
      t.deadline = Clock::now() + std::chrono::milliseconds(kPieceWaitMs);
      if (n == 0) Forget(i);
      return true;
    }
    return false;
  }

  void Forget(size_t i) {
    const Window requestor = m_transfers[i].requestor;
    m_transfers.erase(m_transfers.begin() + static_cast<long>(i));
    for (const Transfer& t : m_transfers)
      if (t.requestor == requestor) return;
    XSelectInput(m_display, requestor, NoEventMask);
    XFlush(m_display);
  }

  // The contents belong to the desktop after the program is gone: the
  // clipboard manager, where one runs, is asked to save them (SAVE_TARGETS
  // on CLIPBOARD_MANAGER), fetches them as any program would and answers
  // once it holds them itself.
  void HandOver(Clock::time_point most) {
    if (!m_owned || m_offer.targets.empty()) return;
    if (XGetSelectionOwner(m_display, m_c->manager) == None) return;
    const Time now = ServerTime(m_c);
    std::vector<Atom> saved;
    for (auto& t : m_offer.targets) saved.push_back(t.first);
    XChangeProperty(m_display, m_c->ownerWindow, m_c->saveTargets, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(saved.data()), static_cast<int>(saved.size()));
    XConvertSelection(m_display, m_c->manager, m_c->saveTargets, m_c->saveTargets, m_c->ownerWindow, now);
    XFlush(m_display);
    auto quiet = Clock::now() + std::chrono::milliseconds(kHandOverQuietMs);
    m_handedOver = false;
    for (;;) {
      m_heard = false;
      Drain(most);
      if (m_handedOver) return;
      if (m_heard) quiet = Clock::now() + std::chrono::milliseconds(kHandOverQuietMs);
      const auto until = std::min(quiet, most);
      if (Clock::now() >= until) {
        fprintf(stderr, "clipboard: the clipboard manager did not take the contents over in time\n");
        m_c->handOverLate = true;
        return;
      }
      Wait(MillisecondsUntil(until));
    }
  }

  XClipboard* const m_c;
  Display* const m_display;
  Offer m_offer;
  Time m_since = CurrentTime;
  bool m_owned = false;
  std::vector<Transfer> m_transfers;
  bool m_heard = false;       // a request or a piece asked for since Drain began
  bool m_handedOver = false;  // the clipboard manager answered
};

void Serve(XClipboard* c) { Server(c).Run(); }

// After the program changed its clipboard: the contents go out, and the
// program's thread waits (a little) until they are claimed, so that another
// program asking right after the copy gets them.
void OnChanged(void* data) {
  auto* c = static_cast<XClipboard*>(data);
  Offer offer = OfferOf(c, GetClipboardContents());
  std::unique_lock<std::mutex> g(c->lock);
  if (c->stop) return;
  c->next = std::move(offer);
  c->pending = true;
  const unsigned long target = c->claims + 1;
  const char one = 1;
  if (write(c->wake[1], &one, 1) < 0) return;
  c->claimed.wait_for(g, std::chrono::milliseconds(kReplyWaitMs), [&] { return c->stop || c->claims >= target; });
}

// Waits on the readers' connection for an event that `match` takes; false
// when the owner stays silent, the paste's time (`most`) is up or the program
// is ending.
template <typename Match>
bool WaitFor(XClipboard* c, Match match, XEvent* out, Clock::time_point most) {
  const auto deadline = std::min(most, Clock::now() + std::chrono::milliseconds(kReplyWaitMs));
  for (;;) {
    // Checked between events too: an owner may keep sending what nobody asked for.
    while (!c->readsAbandoned.load() && Clock::now() < deadline && XPending(c->reader)) {
      XNextEvent(c->reader, out);
      if (match(*out)) return true;
    }
    const int left = MillisecondsUntil(deadline);
    if (c->readsAbandoned.load() || left <= 0) return false;
    pollfd p[2] = {{ConnectionNumber(c->reader), POLLIN, 0}, {c->readerWake[0], POLLIN, 0}};
    poll(p, 2, left);
  }
}

// Takes the transfer property off the reader's window, all of it.
bool TakeProperty(XClipboard* c, Atom* type, int* format, std::string* bytes) {
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(c->reader, c->readerWindow, c->transfer, 0, static_cast<long>(kMostRead / 4), True,
                         AnyPropertyType, type, format, &count, &after, &data) != Success)
    return false;
  // 32-bit items come as longs.
  const size_t unit = *format == 32 ? sizeof(long) : static_cast<size_t>(*format) / 8;
  if (data) bytes->assign(reinterpret_cast<const char*>(data), count * unit);
  if (data) XFree(data);
  return after == 0;
}

// The selection converted to `target`; false when the owner gives nothing
// in time, or not all of it by `most`.
bool Convert(XClipboard* c, Atom target, std::string* bytes, Atom* type, Clock::time_point most) {
  XDeleteProperty(c->reader, c->readerWindow, c->transfer);
  XConvertSelection(c->reader, c->clipboard, target, c->transfer, c->readerWindow, CurrentTime);
  XFlush(c->reader);
  XEvent e;
  const Window w = c->readerWindow;
  if (!WaitFor(
          c, [&](const XEvent& ev) { return ev.type == SelectionNotify && ev.xselection.requestor == w; }, &e, most))
    return false;
  if (e.xselection.property == None) return false;
  int format = 0;
  if (!TakeProperty(c, type, &format, bytes)) return false;
  if (*type != c->incr) return true;
  // Piecewise: deleting the property asks for the next piece; an empty one ends.
  bytes->clear();
  for (;;) {
    auto newValue = [&](const XEvent& ev) {
      return ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == c->transfer &&
             ev.xproperty.state == PropertyNewValue;
    };
    if (!WaitFor(c, newValue, &e, most)) {
      if (!c->readsAbandoned.load())
        fprintf(stderr, "clipboard: another program's data did not come in time; left alone\n");
      return false;
    }
    std::string piece;
    if (!TakeProperty(c, type, &format, &piece)) return false;
    if (piece.empty()) return true;
    if (bytes->size() + piece.size() > kMostRead) {
      fprintf(stderr, "clipboard: another program's data is larger than %zu bytes; left alone\n", kMostRead);
      return false;
    }
    *bytes += piece;
  }
}

std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char ch : s) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      out += static_cast<char>(0xC0 | ch >> 6);
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

// Before the program looks at its clipboard: what another program holds on
// the desktop replaces it.
void OnRefresh(void* data) {
  auto* c = static_cast<XClipboard*>(data);
  std::lock_guard<std::mutex> g(c->readLock);
  if (!c->reader || c->readsAbandoned.load()) return;
  const auto most = Clock::now() + std::chrono::milliseconds(kReadMostMs);
  const Window holder = XGetSelectionOwner(c->reader, c->clipboard);
  if (holder == None || holder == c->ownerWindow) return;
  std::string bytes;
  Atom type = None;
  if (!Convert(c, c->targets, &bytes, &type, most) || type != XA_ATOM) return;
  std::vector<Atom> offered(bytes.size() / sizeof(Atom));
  memcpy(offered.data(), bytes.data(), offered.size() * sizeof(Atom));
  auto has = [&](Atom a) {
    for (Atom o : offered)
      if (o == a) return true;
    return false;
  };
  std::vector<ClipboardItem> items;
  DesktopFileList files;
  if (has(c->gnome) && Convert(c, c->gnome, &bytes, &type, most) && ParseGnomeCopiedFiles(bytes, &files))
    items = ClipboardItemsOfFileList(files);
  else if (has(c->uriList) && Convert(c, c->uriList, &bytes, &type, most) && ParseUriList(bytes, &files))
    items = ClipboardItemsOfFileList(files);
  std::string text;
  bool gotText = false;
  for (Atom a : {c->utf8, c->utf8Plain})
    if (!gotText && has(a) && Convert(c, a, &bytes, &type, most)) {
      text = bytes;
      gotText = true;
    }
  if (!gotText && has(XA_STRING) && Convert(c, XA_STRING, &bytes, &type, most)) {
    text = Latin1ToUtf8(bytes);
    gotText = true;
  }
  if (items.empty() && gotText && ParseNautilusClipboardText(text, &files)) items = ClipboardItemsOfFileList(files);
  if (gotText) {
    ClipboardItem item{CF_TEXT, std::vector<uint8_t>(text.begin(), text.end())};
    item.bytes.push_back(0);
    items.push_back(std::move(item));
  }
  SetClipboardContents(items);
}

Window MakeWindow(Display* d) {
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  return XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attrs);
}

}  // namespace

bool StartX11Clipboard(ClipboardDesktop* hooks) {
  std::lock_guard<std::mutex> g(g_clipLock);
  if (g_clip) return false;
  auto* c = new XClipboard;
  c->owner = XOpenDisplay(nullptr);
  c->reader = c->owner ? XOpenDisplay(nullptr) : nullptr;
  if (!c->reader || pipe2(c->wake, O_CLOEXEC | O_NONBLOCK) != 0 ||
      pipe2(c->readerWake, O_CLOEXEC | O_NONBLOCK) != 0) {
    for (int fd : {c->wake[0], c->wake[1]})
      if (fd >= 0) close(fd);
    if (c->owner) XCloseDisplay(c->owner);
    if (c->reader) XCloseDisplay(c->reader);
    delete c;
    return false;
  }
  IgnoreDisplayErrors(c->owner, true);  // a requestor may go before its answer arrives
  IgnoreDisplayErrors(c->reader, true);
  c->ownerWindow = MakeWindow(c->owner);
  c->readerWindow = MakeWindow(c->reader);
  c->clipboard = Intern(c->owner, "CLIPBOARD");
  c->targets = Intern(c->owner, "TARGETS");
  c->timestamp = Intern(c->owner, "TIMESTAMP");
  c->incr = Intern(c->owner, "INCR");
  c->transfer = Intern(c->owner, "BF_CLIPBOARD");
  c->multiple = Intern(c->owner, "MULTIPLE");
  c->manager = Intern(c->owner, "CLIPBOARD_MANAGER");
  c->saveTargets = Intern(c->owner, "SAVE_TARGETS");
  c->utf8 = Intern(c->owner, "UTF8_STRING");
  c->gnome = Intern(c->owner, kGnomeFiles);
  c->uriList = Intern(c->owner, kUriList);
  c->utf8Plain = Intern(c->owner, kUtf8Plain);
  for (const char* name : kTextTargets) c->textTargets.push_back(Intern(c->owner, name));
  XFlush(c->owner);
  XSync(c->reader, False);
  c->thread = std::thread(Serve, c);
  g_clip = c;
  hooks->changed = OnChanged;
  hooks->refresh = OnRefresh;
  hooks->data = c;
  return true;
}

void StopX11Clipboard() {
  XClipboard* c;
  {
    std::lock_guard<std::mutex> g(g_clipLock);
    c = g_clip;
    g_clip = nullptr;
  }
  if (!c) return;
  {
    std::lock_guard<std::mutex> g(c->lock);
    c->stop = true;
  }
  c->claimed.notify_all();
  const char one = 1;
  if (write(c->wake[1], &one, 1) < 0) {
  }
  c->thread.join();
  {
    std::lock_guard<std::mutex> g(c->readLock);
    XDestroyWindow(c->reader, c->readerWindow);
    IgnoreDisplayErrors(c->reader, false);
    XCloseDisplay(c->reader);
    c->reader = nullptr;
  }
  IgnoreDisplayErrors(c->owner, false);
  if (c->handOverLate) {
    // A peer that flooded the owner has left the server holding its requests
    // for us, which a closing Xlib would read first (seconds): the connection
    // is dropped instead, and the server lets go of the window and selection.
    close(ConnectionNumber(c->owner));
  } else {
    XDestroyWindow(c->owner, c->ownerWindow);
    XCloseDisplay(c->owner);
  }
  for (int fd : {c->wake[0], c->wake[1], c->readerWake[0], c->readerWake[1]}) close(fd);
  g_stoppedClips->push_back(c);
}

void AbandonX11ClipboardReads() {
  std::lock_guard<std::mutex> g(g_clipLock);
  if (!g_clip) return;
  g_clip->readsAbandoned.store(true);
  const char one = 1;
  if (write(g_clip->readerWake[1], &one, 1) < 0) {
  }
}

}  // namespace bfwin::present
