/*
 * Turns a falling remaining-bytes counter into a progress window's texts. Reset sets the total,
 * then each once-a-second OnTick advances the elapsed clock and, when the counter moved, the
 * average and remaining time. NewPercent, called by OnTick or on its own, reports a percentage
 * only when it differs from nLastPercent. ShowTick writes a tick into two dialog controls.
 */
#include "ProgressStats.h"

#include <afxwin.h>

CString ProgressStats::FormatClock(ULONGLONG nSeconds) {
  CString strClock;
  // The hours wrap, so 90061 seconds gives 01:01:01.
  strClock.Format("%02d:%02d:%02d", static_cast<int>(nSeconds / 3600 % 24), static_cast<int>(nSeconds / 60 % 60),
                  static_cast<int>(nSeconds % 60));
  return strClock;
}

void ProgressStats::Reset(ULONGLONG nTotalBytes, Overrun overrunMeaning) {
  *this = ProgressStats();
  nTotal = nTotalBytes;
  nOnePercent = nTotalBytes / 100;
  nLastRemaining = nTotalBytes;
  overrun = overrunMeaning;
}

ProgressStats::Tick ProgressStats::OnTick(ULONGLONG nRemaining) {
  Tick tick;
  ++nElapsed;
  tick.strElapsed = FormatClock(nElapsed);
  // A counter taken below zero wraps above the total.
  if (overrun == kOverrunIsDone && nRemaining > nTotal) nRemaining = 0;
  if (nRemaining != nLastRemaining) {
    ++nMovingTicks;
    // Under kOverrunIsDone a counter that went up adds nothing, rather than wrapping nDone.
    if (overrun != kOverrunIsDone || nLastRemaining > nRemaining) nDone += nLastRemaining - nRemaining;
    nAverage = nDone / nMovingTicks;
    // Fewer bytes than ticks give no average to divide by yet.
    if (nAverage != 0) tick.strRemaining = FormatClock(nRemaining / nAverage);
    nLastRemaining = nRemaining;
  }
  tick.nPercent = NewPercent(nRemaining);
  return tick;
}

int ProgressStats::NewPercent(ULONGLONG nRemaining) {
  if (overrun == kOverrunIsDone && nRemaining > nTotal) nRemaining = 0;
  // A total of 5000 gives one percent of 50, so 1200 remaining gives (5000-1200)/50 = 76.
  const ULONGLONG nPercent =
      nOnePercent == 0 ? (overrun == kOverrunIsDone ? 100 : 0) : (nTotal - nRemaining) / nOnePercent;
  // A total of 150 has one percent of 1, so 0 remaining reads 150 and is dropped.
  if (nPercent > 100 || static_cast<int>(nPercent) == nLastPercent) return -1;
  nLastPercent = static_cast<int>(nPercent);
  return nLastPercent;
}

int ProgressStats::ShowTick(HWND hDlg, int nElapsedId, int nRemainingId, ULONGLONG nRemaining) {
  const Tick tick = OnTick(nRemaining);
  ::SetDlgItemText(hDlg, nElapsedId, tick.strElapsed);
  if (!tick.strRemaining.IsEmpty()) ::SetDlgItemText(hDlg, nRemainingId, tick.strRemaining);
  return tick.nPercent;
}
