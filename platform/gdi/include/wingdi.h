// The drawing subset of Win32: gdi32 and the drawing calls of user32.
#pragma once

#include "win/rect.h"
#include "win/gdi_types.h"
#include "win/gdi.h"
#include "win/uidraw.h"
#include "win/sysmetrics.h"
