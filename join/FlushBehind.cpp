#include "FlushBehind.h"

CFlushBehind::CFlushBehind(HANDLE hFile) : m_hFile(hFile), m_thread([this] { Run(); }) {}

CFlushBehind::~CFlushBehind() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bQuit = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

void CFlushBehind::Written(ULONGLONG nBytes) {
  m_nSinceFlush += nBytes;
  if (m_nSinceFlush < kStep) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bWanted) return;  // the flush under way takes these bytes too, or the next one
    m_bWanted = true;
  }
  m_nSinceFlush = 0;
  m_wake.notify_one();
}

void CFlushBehind::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_bWanted || m_bQuit; });
    if (m_bQuit) return;
    lock.unlock();
    // A failure here shows again in the flush before the rename, which reports it.
    ::FlushFileBuffers(m_hFile);
    lock.lock();
    m_bWanted = false;
  }
}
