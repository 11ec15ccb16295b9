// Windows paths mapped onto the POSIX tree: drives, private-use characters, module and temp paths.
#pragma once

#include "win/base.h"
