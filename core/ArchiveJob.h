// The one long operation the main window runs at a time, on a worker thread of its
// own, so that the main window keeps painting and handling the worker's messages
// while the handler that started it pumps and waits. Without a screen the job runs on
// the handler's own thread instead, and each start returns once it has ended.
#pragma once

#include <afx.h>

#include <atomic>

#include "CompressRequest.h"
#include "DivideRequest.h"
#include "ExtractRequest.h"
#include "JobRequest.h"

class IArchiveListSink;
class CWinThread;

// What a job runs.
enum JobMode : short {
  kJobOperation = 1,      // one reader, writer or engine, chosen by the job code
  kJobListing = 2,        // the listing of the archive the main dialog shows
  kJobMemoryRelease = 3,  // the physical-memory release engine
};

// The share of the physical memory a memory release touches: n x 10 per cent.
struct MemoryReleaseRequest {
  short nLevel = 1;
};

// Sent (blocking) to the main window by the memory release on the worker thread.
constexpr UINT WM_MEMFREE_BEGIN = 2063;
constexpr UINT WM_MEMFREE_STEP = 2064;       // wParam: the step, 1-100, 0 at the end
constexpr UINT WM_MEMFREE_TRAY_STEP = 2065;  // the same, for the tool panel in the task tray

// Set while the program sits in the task tray and shows its tool panel.
extern BYTE g_bInTray;

class CArchiveJob {
public:
  CArchiveJob();
  virtual ~CArchiveJob();

  // Each start copies its request, so that nothing the caller changes after the
  // start reaches the run, and returns at once (without a screen, once the job has
  // ended); the caller then pumps its messages until m_pThread is NULL.
  //
  // An extraction job (whole archives, selected entries, an entry opened).
  // nOpenWithChoice: an opened entry's program.
  void StartExtract(JobCode nJobCode, const ExtractRequest& request, short nOpenWithChoice = 0);
  // A compression job (its code names the format).
  void StartCompress(JobCode nJobCode, const CompressRequest& request);
  // The same with a request made for this job alone: its names are taken over, not
  // copied, so that a tree of many long names is not held twice.
  void StartCompress(JobCode nJobCode, CompressRequest&& request);
  // The listing of the archive the sink names, with the request's program paths and
  // password cache; the sink must outlive the job.
  void StartListing(IArchiveListSink* pSink, const ExtractRequest& request = ExtractRequest());
  // A split of the request's files.
  void StartDivide(const DivideRequest& request);
  // A CRC list made (kJobCrcList) or verified (kJobCrcCheck).
  void StartCrcList(JobCode nJobCode, const CrcListRequest& request);
  void StartMemoryRelease(const MemoryReleaseRequest& request);
  // Handles the calling thread's messages until the job has ended.
  void PumpUntilEnded();

  // The folder the last whole-archive or selected-entry extraction wrote to.
  CString GetResultName();

  // From now on the signals that ask the program to end (SIGINT, SIGTERM, SIGHUP,
  // SIGQUIT) end it as the progress window's stop does, with 1, asking nothing: a
  // job that runs stops, leaving no partial output behind, and the program ends
  // once it has. With no job running a program without windows ends at once, and
  // one with windows closes them as their close boxes do. A second signal does not
  // wait.
  static void StopOnEndSignals();
  // The same stop when the display goes away under the program: nobody can see
  // or stop the job any more, and its half-written file must not stay.
  static void StopOnDisplayLoss();

  // The dispatcher, on the worker thread.
  void Run();

  // The request of the job that runs (the one its job code names) and what the
  // run reports back.
  ExtractRequest m_extract;
  CompressRequest m_compress;
  DivideRequest m_divide;
  CrcListRequest m_crcList;
  MemoryReleaseRequest m_memoryRelease;
  CRunContext m_context;

  CString m_strResultName;
  short m_nOpenWithChoice = 0;
  IArchiveListSink* m_pListSink = NULL;  // the listing mode's
  short m_nMode = 0;
  JobCode m_nJobCode = kJobNone;
  // Set while a job runs; the worker clears it as its very last action. Only
  // compared with NULL: the thread object deletes itself.
  std::atomic<CWinThread*> m_pThread{NULL};
  // Set when no job runs (the worker sets it just before clearing
  // m_pThread): what PumpUntilEnded wakes on.
  HANDLE m_hEnded = NULL;

private:
  // Runs the reader, writer or engine of the code on the request stored for it.
  void StartOperation(JobCode nJobCode);
  void StartWorker();
};

// The worker's thread function; pParam is the job.
UINT ArchiveJobThreadProc(LPVOID pParam);

// Handed to the memory release engine: they report its progress to the main window.
void MemoryReleaseBeginCallback(int nDivisor);
void MemoryReleaseStepCallback(int nStep);
