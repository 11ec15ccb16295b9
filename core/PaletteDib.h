// A device-independent bitmap with a palette, held in one memory block:
// the information header, the palette, then the pixel rows (bottom-up).
// It is drawn through a DIB section made the first time.
#pragma once

#include "afxwin.h"

class CPaletteDib {
public:
  CPaletteDib() = default;
  virtual ~CPaletteDib();
  CPaletteDib(const CPaletteDib&) = delete;
  CPaletteDib& operator=(const CPaletteDib&) = delete;

  // Bit count 1, 4 or 8. The block, or nullptr when it cannot be had.
  // Pixels and palette start undefined.
  BITMAPINFO* Create(int nWidth, int nHeight, int nBitCount);
  void Clear();

  int GetWidth() const { return m_header.biWidth; }
  int GetHeight() const { return m_header.biHeight; }
  int GetBitCount() const { return m_header.biBitCount; }
  DWORD GetLineWidth() const;
  DWORD GetPaletteSize() const { return PaletteEntries() * sizeof(RGBQUAD); }
  DWORD GetSize() const { return m_pBlock ? sizeof(BITMAPINFOHEADER) + GetPaletteSize() + m_header.biSizeImage : 0; }
  BYTE* GetBits() const { return m_pBlock ? m_pBlock + sizeof(BITMAPINFOHEADER) + GetPaletteSize() : nullptr; }
  const RGBQUAD* GetPalette() const {
    return m_pBlock ? reinterpret_cast<const RGBQUAD*>(m_pBlock + sizeof(BITMAPINFOHEADER)) : nullptr;
  }

  // Ignored when there is no palette or the index is outside it.
  void SetPaletteEntry(BYTE index, BYTE red, BYTE green, BYTE blue);
  // Blends every palette entry towards the colour; above 100 counts as 100.
  void Colorize(COLORREF color, BYTE percent);
  BOOL CopyFrom(const CPaletteDib& other);
  void Draw(CDC* pDC, int x, int y);

private:
  DWORD PaletteEntries() const;

  BITMAPINFOHEADER m_header{};
  BYTE* m_pBlock = nullptr;
  HBITMAP m_hSection = nullptr;
  void* m_pSectionBits = nullptr;
  HGDIOBJ m_hOldBitmap = nullptr;
  CDC m_dcMem;
};
