// The once-a-second figures of a window that watches a remaining-bytes counter go
// down: the elapsed time, the remaining time and the percentage. The program's
// progress windows and the join program's share them; they are kept apart from
// any window so that each tick's result can be checked on its own.
#pragma once

#include <afx.h>

struct ProgressStats {
  // What one tick shows.
  struct Tick {
    CString strElapsed;    // the elapsed time, every tick
    CString strRemaining;  // the remaining time; empty: the counter did not move, keep the text
    int nPercent = -1;     // the new percentage; -1: unchanged, keep it
  };

  // What a counter below zero means. The program's operations never take it
  // there; a join's pieces that hold more than the stored size do, and then
  // what is past the total counts as done, as does a total below 100 bytes.
  enum Overrun { kOverrunNeverHappens, kOverrunIsDone };

  // The start: nothing done yet.
  void Reset(ULONGLONG nTotalBytes, Overrun overrun = kOverrunNeverHappens);
  Tick OnTick(ULONGLONG nRemaining);
  // The percentage done when it differs from the one shown (and counts it as
  // shown); -1 otherwise. The window looks between ticks too, so that a run
  // of small files shows how far it got.
  int NewPercent(ULONGLONG nRemaining);
  // One tick shown in the two clock controls of hDlg; gives the new percentage or -1.
  int ShowTick(HWND hDlg, int nElapsedId, int nRemainingId, ULONGLONG nRemaining);
  // Seconds as a time of day, "%02d:%02d:%02d": the hours wrap at 24.
  static CString FormatClock(ULONGLONG nSeconds);

  ULONGLONG nTotal = 0;
  ULONGLONG nOnePercent = 0;      // total / 100
  DWORD nElapsed = 0;             // ticks (seconds) since the window showed
  ULONGLONG nLastRemaining = 0;   // the counter at its last change
  ULONGLONG nDone = 0;            // bytes done over the ticks in which the counter moved
  DWORD nMovingTicks = 0;         // how many such ticks
  ULONGLONG nAverage = 0;         // bytes per such tick
  int nLastPercent = 0;           // the percentage shown
  Overrun overrun = kOverrunNeverHappens;
};
