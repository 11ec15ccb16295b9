// What a run tells its progress window, and how it holds the window around a
// question, without knowing the window's class: readers, writers and engines
// include this, never a dialog's header.
//
// The window runs on a thread of its own and takes no position calls: it watches
// the run's remaining-bytes counter, which the run lowers as it goes, and closes
// itself when the counter reaches 0. The window is opened for a run's context, and
// the user's yes to its stop question sets that context's stop.
//
// The run's side, on its own thread:
//   1. Only when the total is not 0: remaining = total;
//      pProgress = OpenJobProgress(context, &remaining, total, ...).
//   2. For each file: SetFileText; subtract the bytes done from the counter. Check
//      context.IsStopRequested() at least once per block: when it is set, close the
//      output, delete the partial file and go to the end (3).
//   3. On every way out: CloseJobProgress(pProgress).
// Around a modal question: Suspend until it is not -1, the question, Resume until 0,
// then BringToFront (ConfirmOverwrite does this itself).
#pragma once

#include <afx.h>

#include <atomic>

class CRunContext;

// The remaining bytes of an operation. The operation writes it and the progress
// window reads it on another thread, always as one 64-bit unit.
typedef std::atomic<ULONGLONG> ProgressCounter;

// What the window names the operation.
enum ProgressKind : short {
  kProgressAdd = 1,     // writers and text encoders
  kProgressExtract = 2, // readers
  kProgressDecode = 3,  // text decoders
  kProgressDivide = 4,   // split
};

class CJobProgress {
public:
  // A count of entries a run finds as it goes, not yet known: the index is shown
  // alone.
  static const int kCountUnknown = -1;

  // The file in work, its number and a level text.
  virtual void SetFileText(LPCTSTR lpszFileText, int nIndex, LPCTSTR lpszLevel) = 0;
  // A new count for the index text, from the thread that calls SetFileText.
  virtual void SetCount(int nCount) = 0;
  // A new caption, shown while the window is there.
  virtual void SetCaption(const CString& strCaption) = 0;
  // The window's thread held around a modal question. Suspend gives the previous
  // suspend count or -1 when the thread could not be held; Resume the previous
  // count (1 when this call let the thread run again, 0 when it was running) or -1.
  // A window whose thread has not started or has ended has nothing to hold: 0.
  virtual int Suspend() = 0;
  virtual int Resume() = 0;
  // Back to the front once a question has closed.
  virtual void BringToFront() = 0;
  // The window a question stands beside; NULL while there is none.
  virtual HWND WindowHandle() const = 0;

protected:
  virtual ~CJobProgress() = default;
};

// Opens the progress window of a run of context and returns once it shows. nIndex
// is the first index shown, nCount the count (kCountUnknown for none yet).
CJobProgress* OpenJobProgress(CRunContext& context, ProgressCounter* pRemaining, ULONGLONG nTotal,
                              const CString& strFileText, int nIndex, int nCount, const CString& strCaption,
                              ProgressKind nKind);
// Sets the counter to 0, waits until the window has gone and forgets it; NULL does
// nothing.
void CloseJobProgress(CJobProgress*& pProgress);
