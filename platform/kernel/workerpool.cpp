/*
 * Runs tasks on a fixed set of threads that take them from one queue under m_mutex. Run wraps each
 * task so the caller gets a future; with one thread asked for, none are made and Run runs the task
 * at once on the caller's thread. The destructor stops the workers, drops queued tasks and joins
 * them.
 */
#include "WorkerPool.h"

#include <bitset>

#include "win/affinity.h"
#include "win/process.h"

namespace {

const int kMaxThreads = 16;

}  // namespace

CWorkerPool::CWorkerPool(int nThreads) : m_nThreads(nThreads < 1 ? 1 : nThreads) {
  if (m_nThreads == 1) return;
  m_threads.reserve(m_nThreads);
  for (int i = 0; i < m_nThreads; ++i) m_threads.emplace_back([this] { Work(); });
}

CWorkerPool::~CWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
    // Dropped tasks leave their futures with a broken_promise error.
    m_tasks.clear();
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

int CWorkerPool::DefaultThreads() {
  // The processors this process may use, not all the system has: pinned to two
  // (`taskset`), more workers would only take turns on them, each with its megabytes.
  DWORD_PTR nProcess = 0, nSystem = 0;
  unsigned n = std::thread::hardware_concurrency();
  if (GetProcessAffinityMask(GetCurrentProcess(), &nProcess, &nSystem) && nProcess)
    n = static_cast<unsigned>(std::bitset<64>(nProcess).count());
  // Kept within 1 to 16: an affinity mask of 0b1010 gives 2 workers.
  return n == 0 ? 1 : n > unsigned(kMaxThreads) ? kMaxThreads : static_cast<int>(n);
}

std::future<void> CWorkerPool::Run(std::function<void()> task) {
  std::packaged_task<void()> packaged(std::move(task));
  std::future<void> done = packaged.get_future();
  if (m_threads.empty()) {
    packaged();
    return done;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(packaged));
  }
  m_wake.notify_one();
  return done;
}

void CWorkerPool::Work() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_bStop || !m_tasks.empty(); });
      // Stop is checked before the queue, so tasks still waiting are never run.
      if (m_bStop) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task();
  }
}
