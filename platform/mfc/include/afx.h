// The framework's non-window classes: objects and run-time classes, CString,
// exceptions, files and file finding. Brings in the Win32 subset as well.
#pragma once

#include <windows.h>

#include "mfc/debug.h"
#include "mfc/object.h"
#include "mfc/string.h"
#include "mfc/exception.h"
#include "mfc/file.h"
#include "mfc/filefind.h"

// A place in a list or map; opaque to the caller.
struct BfPosition;
typedef BfPosition* POSITION;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<INT_PTR>(-1)))
