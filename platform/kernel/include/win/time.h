// FILETIME, SYSTEMTIME, DOS times and their conversions.
#pragma once

#include "win/base.h"
