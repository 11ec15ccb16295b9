// Whole entries read and compressed ahead of the archive on worker threads.
//
// The ZIP writer queues the files that come next, each small enough to be held
// whole, and takes them back one by one in its own order: the archive is still
// written front to back on the writer's thread, so its bytes do not depend on
// which worker finished first. What is held at once (sources and their
// compressed forms) stays under a fixed budget; a file that grew past the
// whole-entry limit since it was listed comes back as such and the writer
// streams it instead.
#pragma once

#include <afx.h>

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

struct ZipPackerShared;

// Bytes that a read or the compressor fills at once: a vector of them grows
// without zeroing its new room first. A whole file's worth takes pages of its own,
// given back when freed: these pass between threads, and the C heap would keep
// every thread's high-water mark.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  static constexpr size_t kPagedBytes = 1 << 20;
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  T* allocate(size_t n) {
    if (n * sizeof(T) < kPagedBytes) return std::allocator<T>::allocate(n);
    void* p = ::VirtualAlloc(NULL, n * sizeof(T), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kPagedBytes)
      std::allocator<T>::deallocate(p, n);
    else
      ::VirtualFree(p, 0, MEM_RELEASE);
  }
};
using ZipBytes = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

class CZipPacker {
public:
  enum Status { kPacked, kCannotOpen, kCannotRead, kTooLarge };
  struct Result {
    Status status = kCannotRead;
    uint32_t nCrc = 0;       // of the bytes read
    ULONGLONG nSize = 0;     // bytes read
    ZipBytes data;  // the entry's data: raw deflate, or the bytes as read at level 0
  };

  // The largest file taken whole; bigger ones are left to the writer's stream.
  static constexpr ULONGLONG kMaxEntrySize = 16u << 20;
  // What queued files may hold at once, counted as their size twice (the source
  // and its compressed form); one file is always let in. Small enough that the
  // whole program writing an archive stays under 64 MiB.
  static constexpr ULONGLONG kMemoryBudget = 32u << 20;
  // Files queued at once: a run of tiny files does not walk far ahead.
  static constexpr int kMaxQueued = 512;

  // nThreads 0: one per processor.
  explicit CZipPacker(int nThreads = 0, ULONGLONG nMaxEntrySize = kMaxEntrySize);
  // Drops what is still queued and waits for the workers.
  ~CZipPacker();
  CZipPacker(const CZipPacker&) = delete;
  CZipPacker& operator=(const CZipPacker&) = delete;

  // Queues the file under nKey (keys rise from call to call) to be compressed
  // at nLevel (0 stores). FALSE when the budget is full: nothing was queued.
  BOOL Queue(int nKey, const CString& strPath, ULONGLONG nExpectedSize, int nLevel);
  BOOL IsQueued(int nKey) const;
  // Waits up to nMilliseconds for the file of nKey; TRUE with its result, which
  // leaves the queue. FALSE on the time-out.
  BOOL Take(int nKey, Result* pResult, DWORD nMilliseconds);

private:
  std::unique_ptr<ZipPackerShared> m_pShared;
};
