// The framework's standard dialog classes.
#pragma once

#include "afxwin.h"
#include "mfc/propsheet.h"
