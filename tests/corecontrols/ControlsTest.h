// Helpers of the shared-control tests: a framework parent window that
// counts the clicks its children report, pictures of windows read back, a
// pump that lets the framework's PreTranslateMessage see input, and icons
// of one colour.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "afxwin.h"
#include "bftest/testing.h"
#include "win/gdi_surface.h"

namespace ctltest {

class CTestParent : public CWnd {
public:
  // A borderless pop-up, so that picture and client coordinates agree.
  BOOL CreateAt(int x, int y, int cx, int cy);
  int m_nClicks = 0;
  int m_nDoubleClicks = 0;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

// The window drawn as it is now, written to the test output as name.png
// and read back.
bfwin::KRef<bfwin::Surface> Picture(HWND hwnd, const std::string& name);
COLORREF At(const bfwin::KRef<bfwin::Surface>& s, int x, int y);
// A child's rectangle in its top-level window's picture.
CRect InPicture(HWND child);

// The calling thread's messages, each offered to PreTranslateMessage of
// the framework windows it passes first, as the program's loops do.
void PumpFramework();
// PumpFramework until the condition holds or the (generous) time is up.
bool PumpFrameworkUntil(const std::function<bool()>& condition, DWORD timeoutMs = bftest::kDefaultWait);

// An icon of one colour, cx x cy, fully opaque.
HICON SolidIcon(int cx, int cy, COLORREF color);
// The bounding box of the pixels of one colour inside rc of the picture.
CRect FindColor(const bfwin::KRef<bfwin::Surface>& s, const CRect& rc, COLORREF color);

// Leaves no window behind and frees the thread's temporary objects.
class ControlsTest : public ::testing::Test {
protected:
  void TearDown() override;
  CTestParent m_parent;
};

}  // namespace ctltest
