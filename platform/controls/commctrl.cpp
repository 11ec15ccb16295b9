// The common controls' classes: registered before main, as the basic
// classes are, and again (harmlessly) by InitCommonControls(Ex).

#include "win/ctl_comboboxex.h"
#include "win/ctl_common.h"
#include "win/ctl_listview.h"
#include "win/ctl_statusbar.h"
#include "win/ctl_tab.h"
#include "win/ctl_tooltip.h"
#include "win/ctl_trackbar.h"
#include "win/ctl_treeview.h"
#include "win/ctl_updown.h"

namespace {

void RegisterCommonClasses(DWORD icc) {
  if (icc & ICC_LISTVIEW_CLASSES) bfwin::RegisterListViewClass();
  if (icc & (ICC_BAR_CLASSES | ICC_TAB_CLASSES)) bfwin::RegisterToolTipClass();
  if (icc & ICC_BAR_CLASSES) bfwin::RegisterTrackBarClass();
  if (icc & ICC_BAR_CLASSES) bfwin::RegisterStatusBarClass();
  if (icc & ICC_UPDOWN_CLASS) bfwin::RegisterUpDownClass();
  if (icc & ICC_TAB_CLASSES) bfwin::RegisterTabClass();
  if (icc & ICC_TREEVIEW_CLASSES) bfwin::RegisterTreeViewClass();
  if (icc & ICC_USEREX_CLASSES) bfwin::RegisterComboBoxExClass();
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
