// The answer to a request for a selection, as the test's stand-in clipboard
// programs send it: `property` names where the data went, None for a refusal.
#pragma once

#include <X11/Xlib.h>

inline XSelectionEvent SelectionReply(const XSelectionRequestEvent& req, Atom property) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.requestor = req.requestor;
  reply.selection = req.selection;
  reply.target = req.target;
  reply.time = req.time;
  reply.property = property;
  return reply;
}
