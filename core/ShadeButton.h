// The program's button: an icon button whose face is a generated picture,
// a vertical shade from the system's button colours with a faint tint and
// a fine grain, lightened towards the highlight colour under the mouse.
#pragma once

#include "IconButton.h"
#include "PaletteDib.h"

class CShadeButton : public CIconButton {
public:
  // The one shade the program draws.
  enum { kShadeBump = 4 };

  CShadeButton() = default;

  // Builds both faces from the button's present window size: call it once
  // the window exists. Every button of the program uses
  // SetShade(4, 8, 20, 5, RGB(0x37, 0x37, 0xFF)).
  void SetShade(UINT nShadeType, BYTE nGranularity = 8, BYTE nHighlight = 20, BYTE nColoring = 5,
                COLORREF crColor = RGB(0x37, 0x37, 0xFF));

  // The shade's value, before the grain, of stored row nRow (0 is the
  // bottom row) of a face nHeight rows high: dark at the bottom edge, the
  // face colour in the middle, bright at the top edge.
  static int ShadeBase(int nRow, int nHeight, int nGranularity);

protected:
  void DrawBackground(CDC* pDC, const CRect& rcItem) override;
  void DrawBorder(CDC* pDC, const CRect& rcItem) override;

  CPaletteDib m_dibNormal;
  CPaletteDib m_dibHover;
};
