// The one place that names the CRC list dialog classes for the engine. Until the
// dialogs join the program there is no window to show a run in, and the engine
// does not start one.
#include "CrcDialogLink.h"

CCrcListDialog* CreateCrcListDialog(int) { return NULL; }
