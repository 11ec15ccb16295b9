// Threads: creation, ids, exit codes, priorities and cooperative suspension.
#include <algorithm>
#include <limits.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "kobjects.h"

namespace bfwin {
namespace {

// Holds the calling thread's object; a thread we did not start ends here.
struct ThreadSlot {
  ThreadObject* obj = nullptr;
  // Runs as the thread-local dies at thread exit; EndThread returns at once when ThreadMain's
  // EndOnExit has already ended the thread.
  ~ThreadSlot() {
    if (!obj) return;
    EndThread(obj, obj->m_exitRequested ? obj->m_requestedExitCode : 0);
    obj->Release();
    obj = nullptr;
  }
};

thread_local ThreadSlot t_slot;

struct StartBlock {
  // Allocated by CreateThread and freed by ThreadMain after copying, or by CreateThread itself
  // when the thread cannot start.
  ThreadObject* thread;  // one reference, handed to the thread's slot
  LPTHREAD_START_ROUTINE start;
  LPVOID param;
};

// Linux lets a thread lower its scheduling priority only; higher levels keep
// the normal one. The folder watchers and the meter run at idle priority.
int NiceFor(int priority) {
  // Each lower Windows level maps to a larger nice value, BELOW_NORMAL giving 5; NORMAL and above
  // all give 0.
  if (priority <= THREAD_PRIORITY_IDLE) return 19;
  if (priority <= THREAD_PRIORITY_LOWEST) return 10;
  if (priority <= THREAD_PRIORITY_BELOW_NORMAL) return 5;
  return 0;
}

void ApplyPriority(ThreadObject* t) {
  int tid = t->m_tid.load();
  // An id of 0 means the thread has not stored its id yet, so ThreadMain applies the priority
  // itself.
  if (tid != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(t->m_priority.load()));
}

void* ThreadMain(void* arg) {
  StartBlock block = *static_cast<StartBlock*>(arg);
  delete static_cast<StartBlock*>(arg);
  ThreadObject* self = block.thread;
  t_slot.obj = self;
  // The priority may be set before we get here: store the id first, then read
  // the priority, so that this thread or the setter applies it.
  self->m_tid.store(static_cast<int>(gettid()));
  if (self->m_priority.load() != THREAD_PRIORITY_NORMAL) ApplyPriority(self);

  SuspendCheckpoint();  // CREATE_SUSPENDED waits here for ResumeThread

  // Ends the thread on return and on ExitThread's unwinding alike.
  struct EndOnExit {
    ThreadObject* self;
    DWORD code = 0;
    // A code ExitThread recorded wins over the start routine's return value, which pthread_exit's
    // unwinding never produces.
    ~EndOnExit() { EndThread(self, self->m_exitRequested ? self->m_requestedExitCode : code); }
  } end{self};
  end.code = block.start(block.param);
  return nullptr;
}

// A thread of this process: a child process's thread cannot be stopped from here.
KRef<ThreadObject> ThreadToSuspend(HANDLE h) {
  KRef<ThreadObject> t = ObjectFromHandle<ThreadObject>(h);
  if (t && t->m_inChildProcess) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return KRef<ThreadObject>();
  }
  return t;
}

// Not in the handle table: it stands for whichever thread uses it.
const HANDLE kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

}  // namespace

ThreadObject* CurrentThread() {
  // A thread CreateThread did not start, such as the main thread, gets its object here on first
  // use; its slot ends it at thread exit.
  if (!t_slot.obj) {
    t_slot.obj = new ThreadObject(NewThreadId());
    t_slot.obj->m_tid.store(static_cast<int>(gettid()));
  }
  return t_slot.obj;
}

DWORD NewThreadId() {
  static std::atomic<DWORD> last{0};
  // Ids go 4, 8, 12 and on; fetch_add keeps them distinct across threads.
  return (last.fetch_add(1) + 1) * 4;
}

void EndThread(ThreadObject* t, DWORD exitCode) {
  std::vector<Waitable*> abandoned;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    // A second call, from the slot's destructor after EndOnExit, does nothing, so the first exit
    // code stays.
    if (t->m_ended) return;
    t->m_exitCode = exitCode;
    t->m_ended = true;
    abandoned = AbandonMutexesLocked(t);
    t->WakeWaitersLocked();
  }
  // Abandoned mutexes are released only after WaitLock is let go.
  for (Waitable* m : abandoned) m->Release();
}

}  // namespace bfwin

using namespace bfwin;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* t = new ThreadObject(NewThreadId());
  if (dwCreationFlags & CREATE_SUSPENDED) t->m_suspendCount = 1;
  // Two references now: the handle's from new and this one, passed through the StartBlock to the
  // thread's slot.
  t->AddRef();  // the thread's own
  HANDLE h = InsertHandle(t);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (dwStackSize != 0) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = std::max<size_t>(dwStackSize, PTHREAD_STACK_MIN);
    // Rounded up to whole pages: 100000 bytes with 4096-byte pages becomes 102400.
    pthread_attr_setstacksize(&attr, (size + page - 1) / page * page);
  }
  auto* block = new StartBlock{t, lpStartAddress, lpParameter};
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, ThreadMain, block);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete block;
    // Drops both references: the thread's own here, the handle's by closing it.
    t->Release();
    CloseKHandle(h);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (lpThreadId) *lpThreadId = t->m_id;
  return h;
}

HANDLE GetCurrentThread() { return kCurrentThreadPseudo; }

DWORD GetCurrentThreadId() { return CurrentThread()->m_id; }

void ExitThread(DWORD dwExitCode) {
  ThreadObject* self = CurrentThread();
  // The code is recorded first so EndOnExit or the slot's destructor reports it while pthread_exit
  // unwinds.
  self->m_exitRequested = true;
  self->m_requestedExitCode = dwExitCode;
  pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  KRef<ThreadObject> t = ObjectFromHandle<ThreadObject>(hThread);
  if (!t) return FALSE;
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(WaitLock());
  *lpExitCode = t->m_exitCode;
  return TRUE;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  static const int kLevels[] = {THREAD_PRIORITY_IDLE,        THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
                                THREAD_PRIORITY_NORMAL,      THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                                THREAD_PRIORITY_TIME_CRITICAL};
  KRef<ThreadObject> t = ObjectFromHandle<ThreadObject>(hThread);
  if (!t) return FALSE;
  if (std::find(std::begin(kLevels), std::end(kLevels), nPriority) == std::end(kLevels)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Stored before applying, pairing with ThreadMain's order so one of the two threads applies it.
  t->m_priority.store(nPriority);
  ApplyPriority(t.get());
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  KRef<ThreadObject> t = ObjectFromHandle<ThreadObject>(hThread);
  if (!t) return THREAD_PRIORITY_ERROR_RETURN;
  return t->m_priority.load();
}

DWORD SuspendThread(HANDLE hThread) {
  KRef<ThreadObject> t = ThreadToSuspend(hThread);
  if (!t) return static_cast<DWORD>(-1);
  DWORD previous;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    if (t->m_ended) {
      SetLastError(ERROR_ACCESS_DENIED);
      return static_cast<DWORD>(-1);
    }
    // The post-increment hands back the count before this call.
    previous = t->m_suspendCount++;
  }
  // Suspending itself parks the caller at once; another thread stops only at its next checkpoint
  // or wait.
  if (t.get() == CurrentThread()) SuspendCheckpoint();
  return previous;
}

DWORD ResumeThread(HANDLE hThread) {
  KRef<ThreadObject> t = ThreadToSuspend(hThread);
  if (!t) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> g(WaitLock());
  DWORD previous = t->m_suspendCount;
  // Decremented only when positive, so resuming a running thread returns 0 and changes nothing;
  // the thread is woken when the count reaches zero.
  if (previous > 0 && --t->m_suspendCount == 0) t->m_wake.notify_one();
  return previous;
}
