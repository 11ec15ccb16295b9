// Sizes and counts as the windows show them.
#pragma once

#include <afx.h>

// "512 Byte", "1.50 KB" ... "2.00 TB".
CString FormatSize(LONGLONG nBytes);
// "1,234,567".
CString FormatThousands(LONGLONG nValue);
