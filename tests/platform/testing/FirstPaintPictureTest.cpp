// Windows as the screen shows them after their first paint: what the message
// loop painted, read from the surface without painting again. The desktop
// may activate a window before its first paint, which moves the focus and
// makes the focused button redraw itself at once; the dialog's own paint
// that follows must not leave it drawn over.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bftest/testing.h"
#include "sampledialog_resource.h"
#include "win/gdi_surface.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/user_surface.h"

namespace {

// Pixels of the button's face that are not the face colour (its caption),
// as the message loop left them; the picture is kept in the test output.
int CaptionInkAsFirstPainted(HWND top, int buttonId, const std::string& name) {
  HWND button = GetDlgItem(top, buttonId);
  // What the desktop's activation does before the first paint.
  SetFocus(top);
  SetFocus(button);
  bftest::Pump();
  bfwin::KRef<bfwin::Surface> s = bfwin::GetWindowSurface(top);
  if (!s || !button) return -1;
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  bfwin::WriteSurfacePng(*s.get(), nullptr, (std::string(TEST_OUTPUT_DIR) + "/first-paint-" + name + ".png").c_str());
  RECT wr, br;
  GetWindowRect(top, &wr);
  GetWindowRect(button, &br);
  OffsetRect(&br, -wr.left, -wr.top);
  int ink = 0;
  for (int y = br.top + 4; y < br.bottom - 4; ++y)
    for (int x = br.left + 4; x < br.right - 4; ++x)
      if (bfwin::ColorFromPixel(s->Pixel(x, y)) != GetSysColor(COLOR_3DFACE)) ++ink;
  return ink;
}

TEST(FirstPaint, MessageBoxButtonsShowOnTheFirstPaint) {
  const struct {
    const char* name;
    const char* text;
    UINT type;
    int button;
  } cases[] = {
      {"box-ok", "フォルダを開けません。", MB_OK | MB_ICONERROR, IDOK},
      {"box-plain", "text", MB_OK, IDOK},
      {"box-yesno", "上書きしますか？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {"box-long", "長いメッセージの行がここに続きます。長いメッセージの行がここに続きます。\n二行目",
       MB_OKCANCEL | MB_ICONWARNING, IDOK},
  };
  for (const auto& c : cases) {
    bftest::Script script;
    int ink = -1;
    script.OnMessageBox("", [&](HWND box) {
      ink = CaptionInkAsFirstPainted(box, c.button, c.name);
      bftest::Click(box, c.button);
    });
    MessageBox(nullptr, c.text, "first paint", c.type);
    EXPECT_GT(ink, 20) << c.name << ": the button shows no caption";
  }
}

INT_PTR CALLBACK EndingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(dlg, LOWORD(wParam));
  return FALSE;
}

TEST(FirstPaint, DialogButtonsShowOnTheFirstPaint) {
  for (int id : {IDOK, IDCANCEL}) {
    bftest::Script script;
    int ink = -1;
    script.OnDialog(bftest::Target::Dialog(IDD_SAMPLE), [&](HWND dlg) {
      ink = CaptionInkAsFirstPainted(dlg, id, "sample-" + std::to_string(id));
      bftest::Click(dlg, IDOK);
    });
    DialogBoxParam(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDD_SAMPLE), nullptr, EndingProc, 0);
    EXPECT_GT(ink, 20) << "button " << id << " shows no caption";
  }
}

}  // namespace
