// The common controls' classes: registered before main, as the basic
// classes are, and again (harmlessly) by InitCommonControls(Ex).

#include "win/ctl_common.h"
#include "win/ctl_listview.h"

namespace {

void RegisterCommonClasses(DWORD icc) {
  if (icc & ICC_LISTVIEW_CLASSES) bfwin::RegisterListViewClass();
}

}  // namespace

void InitCommonControls() { RegisterCommonClasses(ICC_WIN95_CLASSES); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  RegisterCommonClasses(picce->dwICC);
  return TRUE;
}

// Named by the module's link options, so that a dialog template naming a
// common control finds its class in every program that links the module.
extern "C" {
extern const bool bf_common_controls_registered;
const bool bf_common_controls_registered = (RegisterCommonClasses(0xFFFFFFFF), true);
}
