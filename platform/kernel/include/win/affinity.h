// Which processors the process may run on; apart from windows.h, as only the codecs'
// worker pools ask.
#pragma once

#include "win/base.h"

// The processors this process may run on (as `taskset` narrows them) and those of the
// system, a bit each, the first 64. Only this process's handle is known.
BOOL GetProcessAffinityMask(HANDLE hProcess, DWORD_PTR* lpProcessAffinityMask, DWORD_PTR* lpSystemAffinityMask);
