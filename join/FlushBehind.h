// Puts a file being written on the disk behind the writing. The join flushes its
// file before naming it; without this the disk would sit idle while the pieces are
// copied and the whole file would then be written out at the end.
#pragma once

#include <afxwin.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class CFlushBehind {
public:
  explicit CFlushBehind(HANDLE hFile);
  // Waits for a flush under way; what was written since is flushed by the caller.
  ~CFlushBehind();
  CFlushBehind(const CFlushBehind&) = delete;
  CFlushBehind& operator=(const CFlushBehind&) = delete;

  // Counts bytes written; every few MiB of them start a flush unless one is under way.
  void Written(ULONGLONG nBytes);

private:
  void Run();

  // Big enough that each flush's journal commit is spread thin.
  static constexpr ULONGLONG kStep = 32ull << 20;
  const HANDLE m_hFile;
  ULONGLONG m_nSinceFlush = 0;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_bWanted = false;
  bool m_bQuit = false;
  std::thread m_thread;
};
