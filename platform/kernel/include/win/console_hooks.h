// What the rest of platform/ needs of the console control handlers: the
// presenter takes the end signals itself while the program shows windows, and
// hands them to the handlers as the layer's own signal thread does.
// Internal to platform/; program code never sees these.
#pragma once

#include "win/base.h"

namespace bfwin {

// The console control event a signal stands for (see SetConsoleCtrlHandler):
// SIGINT CTRL_C_EVENT, SIGQUIT CTRL_BREAK_EVENT, SIGTERM and SIGHUP (a closed
// terminal) CTRL_CLOSE_EVENT.
DWORD CtrlEventOfSignal(int sig);
// Calls the console control handlers as a signal does, last added first, until
// one takes the event; false when none did.
bool CallConsoleCtrlHandlers(DWORD dwCtrlType);

}  // namespace bfwin
