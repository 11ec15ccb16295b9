// What the presenter's files share.
#pragma once

#include "win/user.h"

namespace bfwin::present {

// The virtual key of an SDL scancode, 0 for keys the program never sees.
int VirtualKeyOfScancode(int scancode);

}  // namespace bfwin::present
