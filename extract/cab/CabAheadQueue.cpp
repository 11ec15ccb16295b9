#include "CabAheadQueue.h"

#include <cstring>
#include <utility>

BOOL CabAheadQueue::WaitForRoom(std::unique_lock<std::mutex>& lock) {
  while (!m_bStopped && m_nBytes >= kFullBytes) {
    // The run may be waiting for a wake-up that was held back for a fuller queue.
    WakeRunIfDue(TRUE);
    m_bWalkWaits = true;
    m_walkWakes.wait(lock);
    m_bWalkWaits = false;
  }
  return !m_bStopped;
}

void CabAheadQueue::WakeRunIfDue(BOOL bNow) {
  if (m_bRunWaits && (bNow || m_nBytes >= kWakeBytes || m_items.size() >= kWakeItems)) m_runWakes.notify_one();
}

BOOL CabAheadQueue::Push(Item&& item) {
  std::unique_lock<std::mutex> lock(m_lock);
  if (!WaitForRoom(lock)) return FALSE;
  const BOOL bEnded = item.nKind == Item::kEnded;
  // Items count as well as their data, so that a walk over many empty files stops too.
  m_nBytes += item.data.size() + kItemBytes + item.strName.GetLength();
  m_items.push_back(std::move(item));
  WakeRunIfDue(bEnded);
  return TRUE;
}

BOOL CabAheadQueue::PushData(const void* pData, UINT nBytes) {
  std::unique_lock<std::mutex> lock(m_lock);
  if (!WaitForRoom(lock)) return FALSE;
  if (m_items.empty() || m_items.back().nKind != Item::kData) {
    m_items.emplace_back();
    m_items.back().nKind = Item::kData;
    if (!m_spare.empty()) {
      m_items.back().data = std::move(m_spare.back());
      m_spare.pop_back();
    }
  }
  std::vector<char>& data = m_items.back().data;
  const size_t nAt = data.size();
  data.resize(nAt + nBytes);
  std::memcpy(data.data() + nAt, pData, nBytes);
  m_nBytes += nBytes;
  WakeRunIfDue(FALSE);
  return TRUE;
}

CabAheadQueue::Item CabAheadQueue::Pop() {
  if (m_taken.empty()) {
    std::unique_lock<std::mutex> lock(m_lock);
    while (m_items.empty()) {
      // A walk waiting for room while the queue is empty cannot be: it is told anyway.
      if (m_bWalkWaits) m_walkWakes.notify_one();
      m_bRunWaits = true;
      m_runWakes.wait(lock);
      m_bRunWaits = false;
    }
    m_taken.swap(m_items);
    m_nBytes = 0;
    for (std::vector<char>& data : m_spent) {
      if (m_spare.size() >= kSpareBuffers) break;
      m_spare.push_back(std::move(data));
    }
    m_spent.clear();
    if (m_bWalkWaits) m_walkWakes.notify_one();
  }
  Item item = std::move(m_taken.front());
  m_taken.pop_front();
  return item;
}

void CabAheadQueue::Recycle(std::vector<char>&& data) {
  // A large file's buffer is let go: kept, a few of them would hold far more than the queue.
  if (m_spent.size() >= kSpareBuffers || data.capacity() > kSpareCapacity) return;
  data.clear();
  m_spent.push_back(std::move(data));
}

void CabAheadQueue::Stop() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_bStopped = true;
  m_items.clear();
  m_nBytes = 0;
  m_walkWakes.notify_one();
}
