// Child processes and anonymous pipes.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "kernelutil.h"
#include "kobjects.h"
#include "win/affinity.h"
#include "win/fdobject.h"
#include "win/file.h"
#include "win/paths.h"

extern char** environ;

namespace bfwin {
namespace {

const char kSystemZone[] = "TZ=:/etc/localtime";

// A child process; signalled when it has ended.
class ProcessObject : public Waitable {
public:
  ProcessObject(pid_t pid, ThreadObject* mainThread) : m_pid(pid), m_mainThread(mainThread) {}
  bool IsSignalled() override { return m_ended; }

  const pid_t m_pid;
  KRef<ThreadObject> m_mainThread;
  // Guarded by the wait lock.
  bool m_ended = false;
  DWORD m_exitCode = STILL_ACTIVE;
  bool m_terminated = false;
  DWORD m_terminateCode = 0;
};

// Waits for the child without reaping it, records its end, then reaps it.
// Until the record is made the pid cannot be reused, so TerminateProcess,
// which checks the record under the same lock, never signals a stranger.
void Reap(KRef<ProcessObject> p) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(p->m_pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  DWORD code;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    if (info.si_code == CLD_EXITED)
      code = static_cast<DWORD>(info.si_status);
    else if (p->m_terminated)
      code = p->m_terminateCode;
    else
      code = 128 + static_cast<DWORD>(info.si_status);  // killed by a signal, as a shell reports it
    p->m_exitCode = code;
    p->m_ended = true;
    p->WakeWaitersLocked();
  }
  EndThread(p->m_mainThread.get(), code);
  while (waitpid(p->m_pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool HasSeparator(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

// Finds a bare program name on PATH. Relative entries are skipped: the
// current folder is never searched, so nothing planted there can run.
bool SearchPath(const std::string& name, std::string* found) {
  const char* path = getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      *found = candidate;
      return true;
    }
  }
  return false;
}

// The POSIX path of the program to run, or FALSE with the Windows error.
bool ResolveProgram(const std::string& name, std::string* posix) {
  if (!HasSeparator(name)) {
    if (SearchPath(name, posix)) return true;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (!WinToPosix(name.c_str(), posix)) return false;
  struct stat st;
  if (stat(posix->c_str(), &st) != 0) return FailFromErrno();
  if (S_ISDIR(st.st_mode) || access(posix->c_str(), X_OK) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// Closes descriptors made for the spawn.
struct FdList {
  std::vector<int> fds;
  ~FdList() {
    for (int fd : fds) close(fd);
  }
};

// A descriptor for one standard stream of the child, numbered 3 or above so
// that setting up 0-2 cannot overwrite another stream's source. A missing or
// unusable handle gives /dev/null (reads end at once, writes vanish).
int StdStreamFd(HANDLE h, FdList* made) {
  int source = -1;
  KRef<FdObject> obj;
  if (h && h != INVALID_HANDLE_VALUE) {
    DWORD saved = GetLastError();
    obj = LookupHandleAs<FdObject>(h);
    SetLastError(saved);
    if (obj) source = obj->Fd();
  }
  int fd = source >= 0 ? fcntl(source, F_DUPFD_CLOEXEC, 3) : open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd >= 0 && fd < 3) {
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    fd = high;
  }
  if (fd >= 0) made->fds.push_back(fd);
  return fd;
}

// The strings of a Windows environment block ("A=1\0B=2\0\0").
std::vector<std::string> EnvironmentBlock(const char* block) {
  std::vector<std::string> vars;
  for (const char* p = block; *p; p += vars.back().size() + 1) vars.emplace_back(p);
  return vars;
}

const HANDLE kCurrentProcessPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

}  // namespace
}  // namespace bfwin

using namespace bfwin;

BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                   BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                   LPSTARTUPINFO lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  if (!lpStartupInfo || !lpProcessInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwCreationFlags & (CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | DEBUG_PROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::vector<std::string> args = ParseCommandLine(lpCommandLine);
  if (lpApplicationName && args.empty()) args.emplace_back(lpApplicationName);
  if (args.empty() || args[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string program;
  if (!ResolveProgram(lpApplicationName ? std::string(lpApplicationName) : args[0], &program)) return FALSE;

  std::string directory;
  if (lpCurrentDirectory) {
    struct stat st;
    if (!WinToPosix(lpCurrentDirectory, &directory) || stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }

  FdList made;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES) {
    const HANDLE streams[3] = {lpStartupInfo->hStdInput, lpStartupInfo->hStdOutput, lpStartupInfo->hStdError};
    for (int i = 0; i < 3; ++i) {
      int fd = StdStreamFd(streams[i], &made);
      if (fd < 0) {
        posix_spawn_file_actions_destroy(&actions);
        return FailFromErrno();
      }
      posix_spawn_file_actions_adddup2(&actions, fd, i);
    }
  }
  // Everything we open is close-on-exec already; this also catches
  // descriptors that libraries opened without it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  // Signals this process ignores (SIGPIPE above all) must not stay ignored in the child.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  std::vector<char*> envp;
  if (lpEnvironment) {
    envStrings = EnvironmentBlock(static_cast<const char*>(lpEnvironment));
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
  }

  pid_t pid = 0;
  int rc;
  {
    std::lock_guard<std::mutex> g(EnvironmentLock());
    // Where no time zone is named, a child is given the system's own as its zone file:
    // the C library then reads that file once, where it would look at it again for
    // every time it converts (7zz listing an archive: twice an entry, a third of its
    // time). The zone is the same either way.
    if (!lpEnvironment && !getenv("TZ")) {
      for (char** p = environ; *p; ++p) envp.push_back(*p);
      envp.push_back(const_cast<char*>(kSystemZone));
      envp.push_back(nullptr);
    }
    rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.empty() ? environ : envp.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    SetLastError(ErrorFromErrno(rc));
    return FALSE;
  }

  auto* thread = new ThreadObject(NewThreadId(), true);
  KRef<ProcessObject> process(new ProcessObject(pid, thread));
  try {
    std::thread(Reap, process).detach();
  } catch (...) {
    // Without a reaper nobody would ever see the child end.
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  thread->AddRef();
  process->AddRef();
  lpProcessInformation->hProcess = InsertHandle(process.get());
  lpProcessInformation->hThread = InsertHandle(thread);
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = thread->m_id;
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hProcess == kCurrentProcessPseudo) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  KRef<ProcessObject> p = ObjectFromHandle<ProcessObject>(hProcess);
  if (!p) return FALSE;
  std::lock_guard<std::mutex> g(WaitLock());
  *lpExitCode = p->m_exitCode;
  return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (hProcess == kCurrentProcessPseudo) _exit(static_cast<int>(uExitCode));
  KRef<ProcessObject> p = ObjectFromHandle<ProcessObject>(hProcess);
  if (!p) return FALSE;
  std::lock_guard<std::mutex> g(WaitLock());
  if (p->m_ended) {
    SetLastError(ERROR_ACCESS_DENIED);  // as on Windows for a process that has ended
    return FALSE;
  }
  p->m_terminated = true;
  p->m_terminateCode = uExitCode;
  kill(p->m_pid, SIGKILL);
  return TRUE;
}

void ExitProcess(UINT uExitCode) {
  std::fflush(nullptr);
  LeaveTempFolder();
  _exit(static_cast<int>(uExitCode));
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE GetCurrentProcess() { return kCurrentProcessPseudo; }

BOOL GetProcessAffinityMask(HANDLE hProcess, DWORD_PTR* lpProcessAffinityMask, DWORD_PTR* lpSystemAffinityMask) {
  if (hProcess != kCurrentProcessPseudo || !lpProcessAffinityMask || !lpSystemAffinityMask) {
    SetLastError(hProcess != kCurrentProcessPseudo ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const long nOnline = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  const DWORD_PTR nSystem = nOnline >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << nOnline) - 1;
  DWORD_PTR nProcess = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    for (int i = 0; i < 64 && i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &set)) nProcess |= DWORD_PTR{1} << i;
  }
  *lpProcessAffinityMask = nProcess ? nProcess : nSystem;
  *lpSystemAffinityMask = nSystem;
  return TRUE;
}

// A write to a pipe or socket whose reader has gone fails (ERROR_NO_DATA on
// Windows) and never kills the program: a child's pipe, or the program's own
// error output into a pager or an ssh session that has closed, which would
// otherwise end a run mid-file.
const bool g_pipeSignalIgnored = (signal(SIGPIPE, SIG_IGN), true);

BOOL CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES, DWORD) {
  if (!hReadPipe || !hWritePipe) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size asked for is a hint on Windows; a Linux pipe holds 64 KiB, more
  // than the callers ask for.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return FailFromErrno();
  *hReadPipe = HandleFromFd(fds[0], FdObject::Kind::Pipe, GENERIC_READ);
  *hWritePipe = HandleFromFd(fds[1], FdObject::Kind::Pipe, GENERIC_WRITE);
  return TRUE;
}

BOOL PeekNamedPipe(HANDLE hNamedPipe, LPVOID lpBuffer, DWORD nBufferSize, LPDWORD lpBytesRead,
                   LPDWORD lpTotalBytesAvail, LPDWORD lpBytesLeftThisMessage) {
  KRef<FdObject> pipe = LookupHandleAs<FdObject>(hNamedPipe);
  if (!pipe) return FALSE;
  if (pipe->GetKind() != FdObject::Kind::Pipe) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (lpBuffer && nBufferSize > 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  int available = 0;
  if (ioctl(pipe->Fd(), FIONREAD, &available) != 0) return FailFromErrno();
  if (available == 0) {
    pollfd pfd{pipe->Fd(), POLLIN, 0};
    if (poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLHUP) && !(pfd.revents & POLLIN)) {
      SetLastError(ERROR_BROKEN_PIPE);
      return FALSE;
    }
  }
  if (lpBytesRead) *lpBytesRead = 0;
  if (lpTotalBytesAvail) *lpTotalBytesAvail = static_cast<DWORD>(available);
  if (lpBytesLeftThisMessage) *lpBytesLeftThisMessage = 0;
  return TRUE;
}
