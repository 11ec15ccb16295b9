// The basic classes exist before the program's first window, with no call of
// its own, as Windows' system classes do.

#include <gtest/gtest.h>

#include "win/ctl_register.h"
#include "win/user.h"

namespace {

TEST(Registration, BasicClassesExistBeforeMain) {
  for (const char* name : {"Button", "Static", "Edit", "ListBox", "ComboLBox", "ComboBox", "ScrollBar",
                           "msctls_progress32", "button", "LISTBOX"}) {
    WNDCLASS wc{};
    EXPECT_TRUE(GetClassInfo(nullptr, name, &wc)) << name;
    EXPECT_TRUE(wc.style & CS_GLOBALCLASS) << name;
  }
  // A second registration changes nothing.
  bfwin::RegisterBasicControls();
  WNDCLASS before{}, after{};
  GetClassInfo(nullptr, "Button", &before);
  bfwin::RegisterBasicControls();
  GetClassInfo(nullptr, "Button", &after);
  EXPECT_EQ(before.lpfnWndProc, after.lpfnWndProc);
}

}  // namespace
