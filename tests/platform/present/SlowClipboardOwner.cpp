/*
 * Owns CLIPBOARD from a connection of its own and answers requests for it on a thread that Start
 * begins once ownership is confirmed. That thread runs Serve, which answers TARGETS with TARGETS
 * and UTF8_STRING and refuses every other target except UTF8_STRING. For UTF8_STRING it sets up an
 * INCR transfer, then writes one 1000-byte piece each time the requestor deletes the property. The
 * destructor raises m_stop and joins the thread before closing the connection, so the connection
 * is never closed while Serve still uses it.
 */
#include "SlowClipboardOwner.h"

#include <poll.h>

#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "SelectionReply.h"

SlowClipboardOwner::~SlowClipboardOwner() {
  // Serve checks m_stop at most one 50 ms poll later, so the join below waits no longer than that
  // plus one pace.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_display) XCloseDisplay(m_display);
}

bool SlowClipboardOwner::Start() {
  m_display = XOpenDisplay(nullptr);
  if (!m_display) return false;
  m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
  XSetSelectionOwner(m_display, clipboard, m_window, CurrentTime);
  // XSetSelectionOwner reports nothing itself, so ownership is read back; on false no thread has
  // started.
  if (XGetSelectionOwner(m_display, clipboard) != m_window) return false;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

void SlowClipboardOwner::Serve() {
  Display* d = m_display;
  const Atom targets = XInternAtom(d, "TARGETS", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  const std::string piece(1000, 's');
  Window requestor = 0;
  Atom property = None;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!m_stop && std::chrono::steady_clock::now() < until) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) {
        const XSelectionRequestEvent& req = e.xselectionrequest;
        // The reply names the requested property by default; only an unknown target turns it into
        // a refusal.
        XSelectionEvent reply = SelectionReply(req, req.property);
        if (req.target == targets) {
          Atom offered[] = {targets, utf8};
          XChangeProperty(d, req.requestor, req.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(offered), 2);
        } else if (req.target == utf8) {
          // Told before the answer goes: the requestor's deletes ask for the pieces.
          XSelectInput(d, req.requestor, PropertyChangeMask);
          // Announces 1 << 30 bytes, while each piece is 1000 bytes and no zero-length piece ever
          // follows, so the requestor never sees the end.
          long size = 1 << 30;
          XChangeProperty(d, req.requestor, req.property, incr, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&size), 1);
          // Only the latest UTF8_STRING request is remembered; deletes on earlier requestors'
          // properties get no further pieces.
          requestor = req.requestor;
          property = req.property;
        } else {
          reply.property = None;
        }
        XSendEvent(d, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d);
      } else if (e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
                 e.xproperty.state == PropertyDelete) {
        // Sleeping before the write spaces the pieces at least m_pace apart after each delete.
        std::this_thread::sleep_for(m_pace);
        XChangeProperty(d, requestor, property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
        XFlush(d);
        ++m_pieces;
      }
    }
    // Waits at most 50 ms for input, so the stop flag and the one-minute deadline are checked at
    // least that often.
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 50);
  }
}
