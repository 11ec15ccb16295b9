// A memory DC over a 32-bit bitmap, filled white, for the pixel tests.
#pragma once

#include <string>

#include "wingdi.h"

class TestCanvas {
public:
  TestCanvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : m_w(w), m_h(h) {
    m_dc = CreateCompatibleDC(nullptr);
    m_bmp = CreateBitmap(w, h, 1, 32, nullptr);
    m_old = SelectObject(m_dc, m_bmp);
    Fill(fill);
  }
  ~TestCanvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bmp);
    DeleteDC(m_dc);
  }
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;

  HDC dc() const { return m_dc; }
  HBITMAP bitmap() const { return m_bmp; }
  // The bitmap's pixel, whatever clip and origin the DC has now.
  COLORREF At(int x, int y) const {
    int saved = SaveDC(m_dc);
    SelectClipRgn(m_dc, nullptr);
    SetViewportOrgEx(m_dc, 0, 0, nullptr);
    SetWindowOrgEx(m_dc, 0, 0, nullptr);
    COLORREF c = GetPixel(m_dc, x, y);
    RestoreDC(m_dc, saved);
    return c;
  }
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, m_w, m_h};
    FillRect(m_dc, &r, b);
    DeleteObject(b);
  }
  // The pixels that differ from `bg`, as rows of '#' and '.', for messages.
  std::string Picture(COLORREF bg = RGB(255, 255, 255)) const {
    std::string s;
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) s += At(x, y) == bg ? '.' : '#';
      s += '\n';
    }
    return s;
  }
  // Bounding box of the pixels that differ from `bg`; empty when none.
  RECT Ink(COLORREF bg = RGB(255, 255, 255)) const {
    RECT r{m_w, m_h, 0, 0};
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x)
        if (At(x, y) != bg) {
          if (x < r.left) r.left = x;
          if (y < r.top) r.top = y;
          if (x + 1 > r.right) r.right = x + 1;
          if (y + 1 > r.bottom) r.bottom = y + 1;
        }
    if (r.right == 0) return RECT{0, 0, 0, 0};
    return r;
  }
  int Width() const { return m_w; }
  int Height() const { return m_h; }

private:
  int m_w, m_h;
  HDC m_dc;
  HBITMAP m_bmp;
  HGDIOBJ m_old;
};
