// Where the join program's own image ends in its file.
#pragma once

#include <afx.h>

// The length of the padded image the build wrote into the program; 0 in a
// program the build did not pad (the test programs).
ULONGLONG DivideImageSize();
