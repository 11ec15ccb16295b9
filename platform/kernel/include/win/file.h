// Files, folders, find, attributes, file mapping, disks and drives.
#pragma once

#include "win/base.h"
