// A fixed set of worker threads for the multi-core codecs and the cabinet writer: tasks
// queue in order and each hands back a future the caller waits on. With one thread or
// fewer the pool starts none and runs each task at once on the caller's thread, for
// callers that must stay on one core and for tests.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
public:
  explicit CWorkerPool(int nThreads);
  // Tasks still queued are dropped; running ones finish first.
  ~CWorkerPool();
  CWorkerPool(const CWorkerPool&) = delete;
  CWorkerPool& operator=(const CWorkerPool&) = delete;

  std::future<void> Run(std::function<void()> task);
  int GetThreads() const { return m_nThreads; }

  // The count of processors the process may run on, at least 1 and capped: past that the copying on the caller's
  // thread, not the workers, sets the pace, and each worker holds megabytes.
  static int DefaultThreads();
  // nAsked when above 0, else DefaultThreads().
  static int ThreadsFor(int nAsked) { return nAsked > 0 ? nAsked : DefaultThreads(); }

private:
  void Work();

  int m_nThreads;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::packaged_task<void()>> m_tasks;
  bool m_bStop = false;
  std::vector<std::thread> m_threads;
};
