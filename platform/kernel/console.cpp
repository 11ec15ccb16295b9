// Console control handlers: the signals that ask a program without a window to end.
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
#include "win/process.h"

namespace bfwin {
namespace {

const int kCtrlSignals[] = {SIGINT, SIGTERM};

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

DWORD CtrlTypeOf(int sig) { return sig == SIGINT ? CTRL_C_EVENT : CTRL_CLOSE_EVENT; }

void WatchSignals(int readEnd) {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::read(readEnd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::vector<PHANDLER_ROUTINE> routines;
    {
      std::lock_guard<std::mutex> g(Handlers().lock);
      routines = Handlers().routines;
    }
    bool handled = false;
    for (auto it = routines.rbegin(); it != routines.rend() && !handled; ++it) handled = (*it)(CtrlTypeOf(byte));
    // Nobody took it: the program ends as the signal would have ended it.
    if (!handled) ExitProcess(128u + byte);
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
    struct sigaction act {};
    act.sa_handler = OnCtrlSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    ::sigaction(sig, &act, nullptr);
  }
  return true;
}

}  // namespace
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
