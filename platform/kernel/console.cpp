// Console control handlers: the signals that ask a program without a window to end
// (Ctrl+C, Ctrl+\, `kill`, the terminal or the ssh session that closed).
//
// The signal handler only writes the signal's number into a pipe; a thread of its
// own reads it and calls the handlers there, as Windows calls them on a thread it
// starts, so that a handler may take locks, set events and end the process.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "kernelutil.h"
#include "win/console_hooks.h"
#include "win/process.h"

namespace bfwin {
namespace {

const int kCtrlSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct CtrlHandlers {
  std::mutex lock;
  std::vector<PHANDLER_ROUTINE> routines;  // the last added is called first
  int pipe[2] = {-1, -1};
};

CtrlHandlers& Handlers() {
  static CtrlHandlers* handlers = new CtrlHandlers;  // outlives static destructors
  return *handlers;
}

// Async-signal-safe: one write into the pipe.
void OnCtrlSignal(int sig) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  ssize_t n = ::write(Handlers().pipe[1], &byte, 1);
  (void)n;  // a full pipe already holds a signal the thread has still to take
  errno = saved;
}

// A closed terminal is a closed console; Ctrl+\ stands where Ctrl+Break does.
DWORD CtrlTypeOf(int sig) {
  switch (sig) {
    case SIGINT:
      return CTRL_C_EVENT;
    case SIGQUIT:
      return CTRL_BREAK_EVENT;
    default:
      return CTRL_CLOSE_EVENT;
  }
}

void WatchSignals(int readEnd) {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::read(readEnd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // Nobody took it: the program ends as the signal would have ended it.
    if (!CallConsoleCtrlHandlers(CtrlTypeOf(byte))) ExitProcess(128u + byte);
  }
}

// Once: the pipe, the thread and the signal handlers.
bool StartWatching() {
  CtrlHandlers& h = Handlers();
  if (h.pipe[0] >= 0) return true;
  if (::pipe2(h.pipe, O_CLOEXEC) != 0) return false;
  ::fcntl(h.pipe[1], F_SETFL, O_NONBLOCK);
  std::thread(WatchSignals, h.pipe[0]).detach();
  for (int sig : kCtrlSignals) {
    // A signal the program takes itself (the presenter, while there are
    // windows) stays its own, and one ignored from the start (`nohup`) ignored.
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction act {};
    act.sa_handler = OnCtrlSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    ::sigaction(sig, &act, nullptr);
  }
  return true;
}

}  // namespace

DWORD CtrlEventOfSignal(int sig) { return CtrlTypeOf(sig); }

bool CallConsoleCtrlHandlers(DWORD dwCtrlType) {
  std::vector<PHANDLER_ROUTINE> routines;
  {
    std::lock_guard<std::mutex> g(Handlers().lock);
    routines = Handlers().routines;
  }
  for (auto it = routines.rbegin(); it != routines.rend(); ++it)
    if ((*it)(dwCtrlType)) return true;
  return false;
}

}  // namespace bfwin

using namespace bfwin;

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add) {
  if (!HandlerRoutine) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CtrlHandlers& h = Handlers();
  std::lock_guard<std::mutex> g(h.lock);
  if (Add) {
    if (!StartWatching()) return FailFromErrno();
    h.routines.push_back(HandlerRoutine);
    return TRUE;
  }
  for (auto it = h.routines.rbegin(); it != h.routines.rend(); ++it) {
    if (*it != HandlerRoutine) continue;
    h.routines.erase(std::next(it).base());
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
