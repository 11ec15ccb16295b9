// Frees physical memory for other work: a block as large as the chosen share
// of the memory available is taken, written page by page from its top down
// so that the system moves idle programs' pages out, and given back. It runs
// on the job's worker thread and reports its progress through two callbacks.
// It never takes more than the system says is available, and it stops early
// when the user asks or when what is left available falls to a reserve, so
// the machine never comes near running out of memory.
#pragma once

#include <afx.h>

class CMemoryRelease {
public:
  CMemoryRelease();
  virtual ~CMemoryRelease();

  // The begin callback gets the step; the step callback gets 1-100 as the
  // block is written, then 0 at the end, also after a stop or a refusal.
  static void SetCallbacks(void (*pfnBegin)(int), void (*pfnStep)(int));
  // The release of a step (1-10: 10 % to 100 %).
  void Run(int nStep);

  // The system's memory in bytes; FALSE when it cannot be read.
  typedef BOOL (*PFN_MEMORYFIGURES)(ULONGLONG* pnTotal, ULONGLONG* pnAvailable);
  // Where the figures come from (the default reads /proc/meminfo); tests
  // give small ones. Returns the one before.
  static PFN_MEMORYFIGURES SetMemoryFigures(PFN_MEMORYFIGURES pfnFigures);

  // What is kept available whatever the step: a 32nd of the memory.
  static ULONGLONG Reserve(ULONGLONG nTotal);
  // The block for a step: step x 10 % of what is available, less the
  // reserve that must stay available; 0 when nothing can be spared.
  static ULONGLONG BlockSize(int nStep, ULONGLONG nTotal, ULONGLONG nAvailable);

  // A release in work ends at its next step; a request with none in work is
  // dropped.
  static void RequestStop();
  static BOOL IsRunning();
};
