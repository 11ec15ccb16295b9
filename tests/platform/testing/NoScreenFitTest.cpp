// Whether labels fit is asked of the real fonts, also where the program said
// it has no screen (and measures by rule until then).

#include <gtest/gtest.h>

#include "bftest/testing.h"
#include "win/ctl_static.h"
#include "win/gdi.h"
#include "win/screen.h"

TEST(NoScreenFit, LabelsAreMeasuredInTheRealFonts) {
  HWND dlg = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  // Ten narrow letters: 30 pixels in IPA P Gothic at this size, twice that by rule.
  HWND label = CreateWindowEx(0, "Static", "iiiiiiiiii", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 45, 20, dlg,
                              nullptr, nullptr, nullptr);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ASSERT_TRUE(bftest::ClippedStaticTexts(dlg).empty());

  bfwin::SetNoScreen(true);
  EXPECT_TRUE(bftest::ClippedStaticTexts(dlg).empty());
  EXPECT_FALSE(bfwin::NoScreen());
  bfwin::SetNoScreen(false);
  DestroyWindow(dlg);
  DeleteObject(font);
}
