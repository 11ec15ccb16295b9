// What a whole-cabinet run's walk has decoded and the run has not yet written: the walk
// decodes on a thread of its own, a few megabytes ahead, while the run makes the files
// and writes them. On a cabinet of many small files decoding and the file system cost
// about the same, and each side now waits for the other only when the queue is empty
// or full, not at every file as the hand-over of the walk's questions does.
#pragma once

#include <afx.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class CabAheadQueue {
public:
  struct Item {
    // kEntry: a file the walk came to; kData: some of its bytes; kClosed: its end as
    // FDI told it; kFailure: a log line of the walk's own (a next volume it refused);
    // kEnded: the walk is over.
    enum Kind { kEntry, kData, kClosed, kFailure, kEnded };
    Kind nKind = kEnded;
    CString strName;  // kEntry, kFailure
    long nValue = 0;  // kEntry: the file's length; kClosed: the bytes FDI wrote, -1 for none
    USHORT nDate = 0, nTime = 0, nAttributes = 0;  // kEntry
    int nError = 0;   // kClosed: the FDI error
    UINT nLine = 0;   // kFailure: the log line's head
    std::vector<char> data;  // kData
  };

  // The walk's side. FALSE once the run has stopped the walk: it is to end at once.
  BOOL Push(Item&& item);
  // Data goes on the data item the run has not taken yet where there is one, so that a
  // file decoded in several pieces is mostly written in one.
  BOOL PushData(const void* pData, UINT nBytes);

  // The run's side: the next item, waiting for it.
  Item Pop();
  // Gives a data item's buffer back for the walk's next data, once written.
  void Recycle(std::vector<char>&& data);
  // The run wants nothing more: the walk's pushes fail from now on.
  void Stop();

private:
  // Filled this far the walk waits for the run; the run is woken once this much, or
  // this many items, are there, rather than at every item.
  static constexpr size_t kFullBytes = 2 << 20;
  static constexpr size_t kWakeBytes = 256 << 10;
  static constexpr size_t kWakeItems = 64;
  static constexpr size_t kItemBytes = sizeof(Item);
  static constexpr size_t kSpareBuffers = 64;
  static constexpr size_t kSpareCapacity = 256 << 10;

  // Called with the lock held.
  BOOL WaitForRoom(std::unique_lock<std::mutex>& lock);
  void WakeRunIfDue(BOOL bNow);

  std::mutex m_lock;
  std::condition_variable m_runWakes;
  std::condition_variable m_walkWakes;
  std::deque<Item> m_items;
  size_t m_nBytes = 0;
  std::vector<std::vector<char>> m_spare;  // buffers for the walk's data
  bool m_bStopped = false;
  bool m_bRunWaits = false;
  bool m_bWalkWaits = false;
  // The run's own: the items it took all at once, and the buffers it wrote, so that the
  // two sides meet at the lock once per batch, not at every item.
  std::deque<Item> m_taken;
  std::vector<std::vector<char>> m_spent;
};
