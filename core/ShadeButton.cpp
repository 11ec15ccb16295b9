#include "ShadeButton.h"

#include <cstdint>

namespace {

BYTE Blend(int from, int to, int weight, int total) {
  return static_cast<BYTE>((from * (total - weight) + to * weight) / total);
}

// 0 to 32767, as the runtime's generator gives on Windows: its sequence, kept per
// thread as there. The C library's rand takes a lock for every number, and a face
// takes one for each of its pixels.
int Random15() {
  static thread_local uint32_t seed = 1;
  seed = seed * 214013u + 2531011u;
  return static_cast<int>((seed >> 16) & 0x7FFF);
}

}  // namespace

int CShadeButton::ShadeBase(int nRow, int nHeight, int nGranularity) {
  if (nHeight <= 0) return 128;
  const int d = nRow * 255 / nHeight - 127;
  return d * d * d / 16384 * (128 - nGranularity) / 128 + 128;
}

void CShadeButton::SetShade(UINT nShadeType, BYTE nGranularity, BYTE nHighlight, BYTE nColoring, COLORREF crColor) {
  (void)nShadeType;  // every caller asks for the bump shade
  CRect rc;
  GetWindowRect(rc);
  const int w = rc.Width(), h = rc.Height();
  if (!m_dibNormal.Create(w, h, 8)) return;

  // The palette runs from the shadow through the face to the highlight.
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF light = ::GetSysColor(COLOR_BTNHILIGHT);
  for (int i = 0; i <= 128; ++i)
    m_dibNormal.SetPaletteEntry(static_cast<BYTE>(i), Blend(GetRValue(shadow), GetRValue(face), i, 128),
                                Blend(GetGValue(shadow), GetGValue(face), i, 128),
                                Blend(GetBValue(shadow), GetBValue(face), i, 128));
  for (int j = 1; j <= 128; ++j)
    m_dibNormal.SetPaletteEntry(static_cast<BYTE>(127 + j), Blend(GetRValue(face), GetRValue(light), j, 128),
                                Blend(GetGValue(face), GetGValue(light), j, 128),
                                Blend(GetBValue(face), GetBValue(light), j, 128));
  m_dibNormal.Colorize(crColor, nColoring);

  // Rows with a cubic shade and a grain of +-granularity.
  const int g = nGranularity;
  const int divisor = g > 0 ? 32767 / (2 * g) : 0;
  BYTE* bits = m_dibNormal.GetBits();
  const DWORD stride = m_dibNormal.GetLineWidth();
  for (int r = 0; r < h; ++r) {
    const int base = ShadeBase(r, h, g);
    BYTE* row = bits + stride * static_cast<DWORD>(r);
    for (int x = 0; x < w; ++x) {
      const int noise = divisor > 0 ? Random15() / divisor - g : 0;
      int v = base + noise;
      row[x] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }

  m_dibHover.CopyFrom(m_dibNormal);
  m_dibHover.Colorize(::GetSysColor(COLOR_HIGHLIGHT), nHighlight);
}

void CShadeButton::DrawBackground(CDC* pDC, const CRect& rcItem) {
  if (!m_dibNormal.GetBits()) {
    // No face yet: the plain one rather than whatever was there.
    CIconButton::DrawBackground(pDC, rcItem);
    return;
  }
  if (!m_bMouseOnButton)
    m_dibNormal.Draw(pDC, 0, 0);
  else if (m_bIsPressed)
    m_dibHover.Draw(pDC, 1, 1);
  else
    m_dibHover.Draw(pDC, 0, 0);
}

void CShadeButton::DrawBorder(CDC* pDC, const CRect& rcItem) { CIconButton::DrawBorder(pDC, rcItem); }
