// A dialog from a compiled template holding every basic control, in the
// program's font and texts, written to the test output as a PNG for a look
// after the run, and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bftest/testing.h"
#include "sampledialog_resource.h"
#include "win/ctl_combobox.h"
#include "win/ctl_listbox.h"
#include "win/ctl_progress.h"
#include "win/ctl_scrollbar.h"
#include "win/gdi_surface.h"
#include "win/resource.h"
#include "win/sysmetrics.h"

namespace {

void FillSample(HWND dlg) {
  SetDlgItemText(dlg, IDC_NAME, "ｻﾝﾌﾟﾙ書庫.lzh");
  SetDlgItemText(dlg, IDC_PASSWORD, "himitsu");
  SetDlgItemText(dlg, IDC_MEMO, "1行目のｺﾒﾝﾄ\r\n2行目: 日本語とｶﾀｶﾅ");
  CheckRadioButton(dlg, IDC_NORMAL, IDC_BEST, IDC_FAST);
  CheckDlgButton(dlg, IDC_CONFIRM, BST_CHECKED);
  for (const char* name : {"readme.txt", "画像ﾌｧｲﾙ.bmp", "ﾃﾞｰﾀ.dat", "設定\\BrineFarrow.ini"})
    SendDlgItemMessage(dlg, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessage(dlg, IDC_LIST, LB_SETCURSEL, 1, 0);
  for (const char* format : {"LZH", "ZIP", "CAB"})
    SendDlgItemMessage(dlg, IDC_FORMAT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(format));
  SendDlgItemMessage(dlg, IDC_FORMAT, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(dlg, IDC_DEST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("C:\\home\\user\\Desktop\\"));
  SetDlgItemText(dlg, IDC_DEST, "C:\\home\\user\\ﾃﾞｽｸﾄｯﾌﾟ\\");
  SendDlgItemMessage(dlg, IDC_LEVEL, SBM_SETRANGE, 0, 9);
  SendDlgItemMessage(dlg, IDC_LEVEL, SBM_SETPOS, 5, TRUE);
  SendDlgItemMessage(dlg, IDC_PROGRESS, PBM_SETPOS, 60, 0);
}

// A control's rectangle in the dialog's window coordinates (the picture's).
RECT InPicture(HWND dlg, int id) {
  RECT dr, cr;
  GetWindowRect(dlg, &dr);
  GetWindowRect(GetDlgItem(dlg, id), &cr);
  OffsetRect(&cr, -dr.left, -dr.top);
  return cr;
}

COLORREF At(const bfwin::KRef<bfwin::Surface>& s, int x, int y) { return bfwin::ColorFromPixel(s->Pixel(x, y)); }

TEST(SampleDialog, EveryBasicControlDrawsIntoAPngThatReadsBack) {
  HWND dlg = CreateDialogParam(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDD_SAMPLE), nullptr, nullptr, 0);
  ASSERT_TRUE(dlg);
  FillSample(dlg);
  ShowWindow(dlg, SW_SHOW);
  bftest::Pump();

  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  const std::string path = std::string(TEST_OUTPUT_DIR) + "/sample-dialog.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(bftest::WritePng(dlg, path));
  bfwin::KRef<bfwin::Surface> png = bfwin::ReadPng(path.c_str());
  ASSERT_TRUE(png);

  RECT wr;
  GetWindowRect(dlg, &wr);
  EXPECT_EQ(wr.right - wr.left, png->Width());
  EXPECT_EQ(wr.bottom - wr.top, png->Height());

  // The dialog's face just inside its client area's bottom-left corner.
  POINT face{2, 0};
  RECT client;
  GetClientRect(dlg, &client);
  face.y = client.bottom - 3;
  ClientToScreen(dlg, &face);
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), At(png, face.x - wr.left, face.y - wr.top));

  // The default button's black outline; a plain button's raised edge.
  RECT ok = InPicture(dlg, IDOK), cancel = InPicture(dlg, IDCANCEL);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), At(png, ok.left, ok.top));
  EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), At(png, cancel.left, cancel.top));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), At(png, cancel.right - 1, cancel.bottom - 1));

  // A bordered control of the template has a sunken edge instead, as in
  // Windows' three-dimensional dialogs.
  RECT name = InPicture(dlg, IDC_NAME);
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), At(png, name.left, name.top));
  EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), At(png, name.right - 1, name.bottom - 1));

  // The list box's empty rows below its items are the window colour; the
  // progress bar is filled from its left end with the highlight colour.
  RECT list = InPicture(dlg, IDC_LIST), progress = InPicture(dlg, IDC_PROGRESS);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), At(png, list.left + 6, list.bottom - 6));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT),
            At(png, progress.left + 5, (progress.top + progress.bottom) / 2));

  DestroyWindow(dlg);
}

}  // namespace
