// System information, memory status, version, environment.
#pragma once

#include "win/base.h"
