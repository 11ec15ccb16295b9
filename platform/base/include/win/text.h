// Code page conversion (UTF-8 inside, CP932 at the borders) and multibyte stepping.
#pragma once

#include "win/base.h"
