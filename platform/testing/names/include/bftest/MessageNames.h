// The names of window messages, for the message logs of failed tests: one table
// for the scripting API's recorder and the window layer's own message tests.
#pragma once

#include <string>

#include "win/base.h"

namespace bftest {

// "WM_PAINT", or the number in hex for a message without a name here.
std::string MessageName(UINT msg);

}  // namespace bftest
