// The desktop's CLIPBOARD selection on X, for text and file lists. SDL can
// offer text alone, so the selection is owned and read here, on two X
// connections of the presenter's own: the owner's, served by a thread, and
// the readers', used by whichever thread opens the clipboard. The program's
// CF_HDROP and "Preferred DropEffect" go out as the file managers' forms
// and come back from theirs (win/desktopfiles.h).

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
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

// How long a reader waits for the selection's owner at each step, and the
// most it takes from one: a list of a million long paths stays below it.
const int kReplyWaitMs = 2000;
const size_t kMostRead = 256u << 20;

const char kGnomeFiles[] = "x-special/gnome-copied-files";
const char kUriList[] = "text/uri-list";
const char kUtf8Plain[] = "text/plain;charset=utf-8";
// What plain text is offered as; all carry UTF-8, as the desktops expect of
// every one of them today.
const char* const kTextTargets[] = {"UTF8_STRING", kUtf8Plain, "text/plain", "TEXT", "STRING"};

struct Offer {
  std::vector<std::pair<Atom, std::string>> targets;
};

struct XClipboard {
  // The owner's side: its thread alone uses the connection.
  Display* owner = nullptr;
  Window ownerWindow = 0;
  std::thread thread;
  int wake[2] = {-1, -1};
  Atom clipboard = 0, targets = 0, timestamp = 0, incr = 0, transfer = 0, utf8 = 0;
  Atom gnome = 0, uriList = 0, utf8Plain = 0;
  std::vector<Atom> textTargets;

  std::mutex lock;  // what follows, between the program's threads and the owner's
  std::condition_variable claimed;
  bool stop = false;
  bool pending = false;  // an offer waits to be claimed
  Offer next;
  unsigned long claims = 0;  // offers claimed, for the program's thread to wait on

  // The readers' side, one reader at a time.
  std::mutex readLock;
  Display* reader = nullptr;
  Window readerWindow = 0;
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
    offer.targets.emplace_back(c->gnome, GnomeCopiedFilesText(files));
    offer.targets.emplace_back(c->uriList, UriListText(files));
    if (!hasText) {
      text = PosixPathsText(files);
      hasText = true;
    }
  }
  if (hasText)
    for (Atom a : c->textTargets) offer.targets.emplace_back(a, text);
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

void Answer(XClipboard* c, const XSelectionRequestEvent& req, const Offer& offer, Time since, bool owned) {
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
  if (owned && req.selection == c->clipboard) {
    if (req.target == c->targets) {
      std::vector<Atom> atoms = {c->targets, c->timestamp};
      for (auto& t : offer.targets) atoms.push_back(t.first);
      XChangeProperty(c->owner, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
      reply.property = property;
    } else if (req.target == c->timestamp) {
      long t = static_cast<long>(since);
      XChangeProperty(c->owner, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&t), 1);
      reply.property = property;
    } else {
      for (auto& t : offer.targets) {
        if (t.first != req.target) continue;
        if (t.second.size() > LargestProperty(c->owner)) {
          // Handing it out piecewise (INCR) is not done; a list this long is refused openly.
          fprintf(stderr, "clipboard: %zu bytes are too many to hand to another program at once\n", t.second.size());
          break;
        }
        XChangeProperty(c->owner, req.requestor, property, t.first, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(t.second.data()), static_cast<int>(t.second.size()));
        reply.property = property;
        break;
      }
    }
  }
  XSendEvent(c->owner, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(c->owner);
}

void Serve(XClipboard* c) {
  Offer offer;
  Time since = CurrentTime;
  bool owned = false;
  const int fd = ConnectionNumber(c->owner);
  for (;;) {
    while (XPending(c->owner)) {
      XEvent e;
      XNextEvent(c->owner, &e);
      if (e.type == SelectionRequest)
        Answer(c, e.xselectionrequest, offer, since, owned);
      else if (e.type == SelectionClear && e.xselectionclear.selection == c->clipboard)
        owned = false;  // another program holds it now
    }
    bool claim;
    {
      std::lock_guard<std::mutex> g(c->lock);
      if (c->stop) return;
      claim = c->pending;
      c->pending = false;
      if (claim) offer = std::move(c->next);
    }
    if (claim) {
      since = ServerTime(c);
      XSetSelectionOwner(c->owner, c->clipboard, c->ownerWindow, since);
      owned = XGetSelectionOwner(c->owner, c->clipboard) == c->ownerWindow;
      {
        std::lock_guard<std::mutex> g(c->lock);
        ++c->claims;
      }
      c->claimed.notify_all();
      continue;  // events may have come in meanwhile
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {c->wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(c->wake[0], drain, sizeof drain) == sizeof drain) {
      }
    }
  }
}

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

// Waits on the readers' connection for an event that `match` takes.
template <typename Match>
bool WaitFor(XClipboard* c, Match match, XEvent* out) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyWaitMs);
  const int fd = ConnectionNumber(c->reader);
  for (;;) {
    while (XPending(c->reader)) {
      XNextEvent(c->reader, out);
      if (match(*out)) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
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

// The selection converted to `target`; false when the owner gives nothing in time.
bool Convert(XClipboard* c, Atom target, std::string* bytes, Atom* type) {
  XDeleteProperty(c->reader, c->readerWindow, c->transfer);
  XConvertSelection(c->reader, c->clipboard, target, c->transfer, c->readerWindow, CurrentTime);
  XFlush(c->reader);
  XEvent e;
  const Window w = c->readerWindow;
  if (!WaitFor(c, [&](const XEvent& ev) { return ev.type == SelectionNotify && ev.xselection.requestor == w; }, &e))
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
    if (!WaitFor(c, newValue, &e)) return false;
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
  if (!c->reader) return;
  const Window holder = XGetSelectionOwner(c->reader, c->clipboard);
  if (holder == None || holder == c->ownerWindow) return;
  std::string bytes;
  Atom type = None;
  if (!Convert(c, c->targets, &bytes, &type) || type != XA_ATOM) return;
  std::vector<Atom> offered(bytes.size() / sizeof(Atom));
  memcpy(offered.data(), bytes.data(), offered.size() * sizeof(Atom));
  auto has = [&](Atom a) {
    for (Atom o : offered)
      if (o == a) return true;
    return false;
  };
  std::vector<ClipboardItem> items;
  DesktopFileList files;
  if (has(c->gnome) && Convert(c, c->gnome, &bytes, &type) && ParseGnomeCopiedFiles(bytes, &files))
    items = ClipboardItemsOfFileList(files);
  else if (has(c->uriList) && Convert(c, c->uriList, &bytes, &type) && ParseUriList(bytes, &files))
    items = ClipboardItemsOfFileList(files);
  std::string text;
  bool gotText = false;
  for (Atom a : {c->utf8, c->utf8Plain})
    if (!gotText && has(a) && Convert(c, a, &bytes, &type)) {
      text = bytes;
      gotText = true;
    }
  if (!gotText && has(XA_STRING) && Convert(c, XA_STRING, &bytes, &type)) {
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
  if (!c->reader || pipe2(c->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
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
  XDestroyWindow(c->owner, c->ownerWindow);
  IgnoreDisplayErrors(c->owner, false);
  XCloseDisplay(c->owner);
  close(c->wake[0]);
  close(c->wake[1]);
  g_stoppedClips->push_back(c);
}

}  // namespace bfwin::present
