// The "msctls_progress32" control.
#pragma once

#include "win/user.h"

#define PROGRESS_CLASS "msctls_progress32"
#define PROGRESS_CLASSA PROGRESS_CLASS

// Bit flags that may be ORed together, so both together give the style 0x05.
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

// Numbered from WM_USER, so these values mean something only to this class; other controls use the
// same numbers for other requests, such as TTM_ACTIVATE at WM_USER + 1.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETBKCOLOR 0x2001  // CCM_SETBKCOLOR

// CLR_DEFAULT gives the system colour back.
#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000L
#endif

typedef struct {
  int iLow;
  int iHigh;
} PBRANGE, *PPBRANGE;

namespace bfwin {

void RegisterProgressClass();

}  // namespace bfwin
