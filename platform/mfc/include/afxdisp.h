// The framework's hosting of ActiveX controls.
#pragma once

#include "afxwin.h"

// The controls a program hosts are the layer's own windows: there is nothing to
// turn on.
inline void AfxEnableControlContainer() {}
