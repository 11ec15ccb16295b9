// The Win32 subset the program is written against.
#pragma once

#include "win/base.h"
#include "win/text.h"
#include "win/paths.h"
#include "win/time.h"
#include "win/file.h"
#include "win/sync.h"
#include "win/process.h"
#include "win/system.h"
#include "win/profile.h"
