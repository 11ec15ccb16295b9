// Dialogs made from the program's resources: a template's menu comes with
// the dialog, outside the client area the template gives, and goes with it.

#include <gtest/gtest.h>

#include "TemplateBytes.h"
#include "bftest/testing.h"
#include "win/menu.h"

namespace {

TEST(DialogResource, TemplateMenuComesAndGoesWithTheDialog) {
  HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(testingtest::kMenuDialogId), nullptr, nullptr, 0);
  ASSERT_TRUE(dlg);
  HMENU menu = GetMenu(dlg);
  ASSERT_TRUE(menu);
  EXPECT_EQ(2, GetMenuItemCount(menu));
  RECT client, expected{0, 0, 100, 50};
  GetClientRect(dlg, &client);
  MapDialogRect(dlg, &expected);
  EXPECT_EQ(expected.right, client.right);
  EXPECT_EQ(expected.bottom, client.bottom) << "the menu bar is outside the template's size";
  DestroyWindow(dlg);
  EXPECT_FALSE(IsMenu(menu));
}

}  // namespace
