/*
 * Test helpers for the shared controls: a framework parent window, window pictures, message pumps,
 * solid icons and a colour search. Controls are created as children of CTestParent, which paints a
 * COLOR_3DFACE background and counts the click notifications they send. Picture writes a window to
 * a PNG and reads it back; At, InPicture and FindColor then locate pixels of a child in that
 * picture's coordinates. PumpFramework lets framework windows filter messages before they are
 * dispatched, and ControlsTest::TearDown destroys the parent and frees temporary window objects
 * after each test.
 */
#include "ControlsTest.h"

#include <filesystem>
#include <vector>

namespace ctltest {

// Only WM_ERASEBKGND is mapped; OnCommand is reached as a virtual override instead.
BEGIN_MESSAGE_MAP(CTestParent, CWnd)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// A dialog's face behind the controls, as in the program's windows.
BOOL CTestParent::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(rc);
  // Filling the whole client area means any pixel a control leaves unpainted shows the dialog face
  // colour in pictures.
  pDC->FillSolidRect(rc, ::GetSysColor(COLOR_3DFACE));
  return TRUE;
}

BOOL CTestParent::CreateAt(int x, int y, int cx, int cy) {
  return CreateEx(0, nullptr, "controls", WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr, nullptr);
}

BOOL CTestParent::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only BN_CLICKED and BN_DOUBLECLICKED are counted; every command is still passed on to CWnd.
  if (HIWORD(wParam) == BN_CLICKED) m_nClicks++;
  if (HIWORD(wParam) == BN_DOUBLECLICKED) m_nDoubleClicks++;
  return CWnd::OnCommand(wParam, lParam);
}

bfwin::KRef<bfwin::Surface> Picture(HWND hwnd, const std::string& name) {
  // Tests run side by side in processes of their own: each reads back its
  // own file, which then replaces the named one in one step.
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  const std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
  // The process id in the name keeps processes running side by side from writing the same file;
  // the rename then replaces the named PNG in one step, and its error is ignored.
  const std::string own = path + "." + std::to_string(::GetCurrentProcessId()) + ".part";
  bfwin::KRef<bfwin::Surface> picture;
  if (bftest::WritePng(hwnd, own)) picture = bfwin::ReadPng(own.c_str());
  std::error_code ec;
  std::filesystem::rename(own, path, ec);
  if (!picture) ADD_FAILURE() << "no picture of " << name;
  return picture;
}

COLORREF At(const bfwin::KRef<bfwin::Surface>& s, int x, int y) { return bfwin::ColorFromPixel(s->Pixel(x, y)); }

CRect InPicture(HWND child) {
  CRect top, rc;
  ::GetWindowRect(::GetAncestor(child, GA_ROOT), &top);
  ::GetWindowRect(child, &rc);
  rc.OffsetRect(-top.left, -top.top);
  return rc;
}

void PumpFramework() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A true result means a framework window's PreTranslateMessage handled the message, so it is
    // neither translated nor dispatched.
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

bool PumpFrameworkUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    PumpFramework();
    if (condition()) return true;
    // Unsigned subtraction still gives the elapsed time when GetTickCount wraps around.
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(5);
  }
}

HICON SolidIcon(int cx, int cy, COLORREF color) {
  // Each pixel is 32-bit with alpha 0xFF and red in bits 16 to 23; RGB(0xE0,0x10,0x20) becomes
  // 0xFFE01020.
  std::vector<DWORD> px(static_cast<size_t>(cx * cy),
                        0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color));
  // Mask rows are padded to 16 bits: a 16 by 16 icon needs 2 bytes a row, 32 in all; zero bits
  // make every pixel opaque.
  std::vector<BYTE> mask(static_cast<size_t>((cx + 15) / 16 * 2 * cy), 0);
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = ::CreateBitmap(cx, cy, 1, 32, px.data());
  ii.hbmMask = ::CreateBitmap(cx, cy, 1, 1, mask.data());
  // CreateIconIndirect copies both bitmaps, which is why they can be deleted right after.
  HICON icon = ::CreateIconIndirect(&ii);
  ::DeleteObject(ii.hbmColor);
  ::DeleteObject(ii.hbmMask);
  return icon;
}

CRect FindColor(const bfwin::KRef<bfwin::Surface>& s, const CRect& rc, COLORREF color) {
  // The box starts inverted so the first matching pixel sets all four edges.
  CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (At(s, x, y) == color) {
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
      }
  // A left edge still at INT_MAX means no pixel matched, so an empty rectangle is returned.
  if (box.left == INT_MAX) return CRect(0, 0, 0, 0);
  return box;
}

void ControlsTest::TearDown() {
  if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
  // Pumping after the destruction lets its messages run before the temporary window objects they
  // may create are freed by DeleteTempMap.
  bftest::Pump();
  CWnd::DeleteTempMap();
}

}  // namespace ctltest
