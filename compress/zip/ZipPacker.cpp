#include "ZipPacker.h"

#include <afxwin.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "CompressFrame.h"
#include "Crc32.h"
#include "WholeDeflater.h"

namespace {

constexpr DWORD kReadPiece = 1u << 20;
constexpr int kMaxThreads = 16;

struct Job {
  int nKey = 0;
  CString strPath;
  ULONGLONG nExpectedSize = 0;
  ULONGLONG nCost = 0;  // what it counts against the budget
  int nLevel = 0;
  bool bDone = false;
  CZipPacker::Result result;
};

}  // namespace

struct ZipPackerShared {
  std::mutex lock;
  std::condition_variable work;  // a job was queued, or the workers are to end
  std::condition_variable done;  // a job was finished
  std::deque<Job*> pending;      // queued, not yet taken by a worker
  std::map<int, std::unique_ptr<Job>> jobs;
  std::vector<std::thread> threads;
  int nMaxThreads = 1;
  int nIdle = 0;
  ULONGLONG nMaxEntrySize = 0;
  ULONGLONG nHeld = 0;
  bool bQuit = false;

  void Work();
  // Reads the file whole and compresses it; runs without the lock.
  void Pack(Job& job, CWholeDeflater& deflater) const;
};

void ZipPackerShared::Work() {
  CWholeDeflater deflater;  // each thread needs its own
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    ++nIdle;
    work.wait(guard, [this] { return bQuit || !pending.empty(); });
    --nIdle;
    if (bQuit) return;
    Job* pJob = pending.front();
    pending.pop_front();
    guard.unlock();
    Pack(*pJob, deflater);
    guard.lock();
    pJob->bDone = true;
    done.notify_all();
  }
}

void ZipPackerShared::Pack(Job& job, CWholeDeflater& deflater) const {
  CZipPacker::Result& result = job.result;
  HANDLE hFile = ::CreateFile(job.strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (hFile == INVALID_HANDLE_VALUE) {
    result.status = CZipPacker::kCannotOpen;
    return;
  }
  // Read to the end, whatever the size was when the file was listed: the entry
  // holds what the file holds now, as a streamed entry would; a file that shrinks
  // while it is read is a failed read.
  writer::CSourceReader reader(hFile);
  ZipBytes source(static_cast<size_t>(std::min(job.nExpectedSize, nMaxEntrySize)) + 1);
  size_t nFill = 0;
  result.status = CZipPacker::kPacked;
  for (;;) {
    if (nFill == source.size()) {
      if (source.size() > nMaxEntrySize) {
        result.status = CZipPacker::kTooLarge;
        break;
      }
      source.resize(static_cast<size_t>(std::min<ULONGLONG>(source.size() * 2, nMaxEntrySize + 1)));
    }
    DWORD nRead = 0;
    const DWORD nWant = static_cast<DWORD>(std::min<size_t>(source.size() - nFill, kReadPiece));
    if (!reader.Read(source.data() + nFill, nWant, &nRead)) {
      result.status = CZipPacker::kCannotRead;
      break;
    }
    if (nRead == 0) break;
    nFill += nRead;
  }
  ::CloseHandle(hFile);
  if (result.status != CZipPacker::kPacked) return;

  source.resize(nFill);
  result.nSize = nFill;
  result.nCrc = crc::Crc32(0, source.data(), nFill);
  if (job.nLevel == 0) {
    result.data.swap(source);
    return;
  }
  if (!deflater.Ready(job.nLevel)) {
    result.status = CZipPacker::kCannotRead;
    return;
  }
  result.data.resize(deflater.Bound(job.nLevel, nFill));
  const size_t nPacked = deflater.Deflate(job.nLevel, source.data(), nFill, result.data.data(), result.data.size());
  // The bound always holds; nothing fitting would be a fault of the library.
  if (nPacked == 0) {
    result.status = CZipPacker::kCannotRead;
    result.data.clear();
    return;
  }
  result.data.resize(nPacked);
}

CZipPacker::CZipPacker(int nThreads, ULONGLONG nMaxEntrySize) : m_pShared(new ZipPackerShared) {
  if (nThreads <= 0) {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    nThreads = static_cast<int>(info.dwNumberOfProcessors);
  }
  m_pShared->nMaxThreads = std::max(1, std::min(nThreads, kMaxThreads));
  m_pShared->nMaxEntrySize = nMaxEntrySize;
}

CZipPacker::~CZipPacker() {
  {
    std::lock_guard<std::mutex> guard(m_pShared->lock);
    m_pShared->bQuit = true;
    m_pShared->pending.clear();
  }
  m_pShared->work.notify_all();
  for (std::thread& thread : m_pShared->threads) thread.join();
}

BOOL CZipPacker::Queue(int nKey, const CString& strPath, ULONGLONG nExpectedSize, int nLevel) {
  ZipPackerShared& shared = *m_pShared;
  std::unique_ptr<Job> pJob(new Job);
  pJob->nKey = nKey;
  pJob->strPath = strPath;
  pJob->nExpectedSize = nExpectedSize;
  pJob->nCost = 2 * std::min(nExpectedSize, shared.nMaxEntrySize) + 1;
  pJob->nLevel = nLevel < 0 ? 0 : nLevel > 9 ? 9 : nLevel;
  std::lock_guard<std::mutex> guard(shared.lock);
  if (!shared.jobs.empty() &&
      (shared.nHeld + pJob->nCost > kMemoryBudget || static_cast<int>(shared.jobs.size()) >= kMaxQueued))
    return FALSE;
  shared.nHeld += pJob->nCost;
  shared.pending.push_back(pJob.get());
  shared.jobs[nKey] = std::move(pJob);
  // A worker more only while the queue outgrows those waiting.
  if (shared.nIdle < static_cast<int>(shared.pending.size()) &&
      static_cast<int>(shared.threads.size()) < shared.nMaxThreads)
    shared.threads.emplace_back([&shared] { shared.Work(); });
  shared.work.notify_one();
  return TRUE;
}

BOOL CZipPacker::IsQueued(int nKey) const {
  std::lock_guard<std::mutex> guard(m_pShared->lock);
  return m_pShared->jobs.count(nKey) != 0;
}

BOOL CZipPacker::Take(int nKey, Result* pResult, DWORD nMilliseconds) {
  ZipPackerShared& shared = *m_pShared;
  std::unique_lock<std::mutex> guard(shared.lock);
  const auto it = shared.jobs.find(nKey);
  if (it == shared.jobs.end()) return FALSE;
  Job& job = *it->second;
  if (!shared.done.wait_for(guard, std::chrono::milliseconds(nMilliseconds), [&job] { return job.bDone; }))
    return FALSE;
  *pResult = std::move(job.result);
  shared.nHeld -= job.nCost;
  shared.jobs.erase(it);
  return TRUE;
}
