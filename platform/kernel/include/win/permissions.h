// What Linux keeps of a file's rights beyond the read-only attribute, for readers
// that restore the Unix permissions an archive stores.
#pragma once

#include "win/base.h"

namespace bfwin {

// Gives a plain file the read, write and execute bits of a Unix mode (never the
// set-id or sticky bits), less the process's umask, as the files it makes get
// theirs; never through a symbolic link. FALSE with the Windows error otherwise.
BOOL SetPosixPermissions(LPCSTR lpFileName, unsigned mode);

}  // namespace bfwin
