// The basic controls' classes, registered once per process.

#include <mutex>

#include "win/ctl_button.h"
#include "win/ctl_combobox.h"
#include "win/ctl_edit.h"
#include "win/ctl_listbox.h"
#include "win/ctl_progress.h"
#include "win/ctl_register.h"
#include "win/ctl_scrollbar.h"
#include "win/ctl_static.h"

namespace bfwin {

void RegisterBasicControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterScrollBarClass();
    RegisterProgressClass();
    RegisterListBoxClass();
    RegisterEditClass();
    RegisterComboBoxClass();
  });
}

}  // namespace bfwin

// Named by the module's link options so this object, and with it the
// registration below, is part of every program that links the module.
extern "C" {
extern const bool bf_controls_registered;
const bool bf_controls_registered = (bfwin::RegisterBasicControls(), true);
}
