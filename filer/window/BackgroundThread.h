// A thread the main window runs beside itself (a folder watcher, the meter):
// closing asks it to stop and waits, pumping messages, until it has ended.
#pragma once

#include <afxwin.h>

struct BackgroundThread {
  HANDLE hThread = NULL;              // not owned
  void (*pfnStop)(void* pContext) = NULL;  // clears its run flag and wakes it; never waits
  void* pContext = NULL;
};
