// Waits, events, mutexes, critical sections, interlocked operations, ticks.
#pragma once

#include "win/base.h"
