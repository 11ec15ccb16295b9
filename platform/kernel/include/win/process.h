// Threads, processes and pipes.
#pragma once

#include "win/base.h"
