// Profile (INI) functions.
#pragma once

#include "win/base.h"
