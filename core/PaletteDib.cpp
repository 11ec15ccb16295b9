/*
 * Keeps a palette bitmap as one malloc block holding its header, its palette and then its pixel
 * rows, with m_header as a copy of that header. Create comes first. Draw makes a DIB section and a
 * memory DC on its first call and keeps them until Clear.
 */
#include "PaletteDib.h"

#include <cstdlib>
#include <cstring>

CPaletteDib::~CPaletteDib() { Clear(); }

// Only 1, 4 and 8 bits have a palette; an empty object has biBitCount 0 and gives 0.
DWORD CPaletteDib::PaletteEntries() const {
  switch (m_header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Rows are padded to whole 32-bit words: 10 pixels at 4 bits are 40 bits, (40 + 31) / 32 = 2
// words, or 8 bytes.
DWORD CPaletteDib::GetLineWidth() const {
  return (static_cast<DWORD>(m_header.biWidth) * m_header.biBitCount + 31) / 32 * 4;
}

BITMAPINFO* CPaletteDib::Create(int nWidth, int nHeight, int nBitCount) {
  // Frees any earlier block, section and DC first, so a rejected size leaves the object empty.
  Clear();
  if (nWidth <= 0 || nHeight <= 0 || (nBitCount != 1 && nBitCount != 4 && nBitCount != 8)) return nullptr;
  m_header.biSize = sizeof(BITMAPINFOHEADER);
  m_header.biWidth = nWidth;
  m_header.biHeight = nHeight;
  m_header.biPlanes = 1;
  m_header.biBitCount = static_cast<WORD>(nBitCount);
  m_header.biCompression = BI_RGB;
  m_header.biSizeImage = GetLineWidth() * static_cast<DWORD>(nHeight);
  m_pBlock = static_cast<BYTE*>(std::malloc(sizeof(BITMAPINFOHEADER) + GetPaletteSize() + m_header.biSizeImage));
  if (!m_pBlock) {
    std::memset(&m_header, 0, sizeof(m_header));
    return nullptr;
  }
  std::memcpy(m_pBlock, &m_header, sizeof(m_header));
  return reinterpret_cast<BITMAPINFO*>(m_pBlock);
}

void CPaletteDib::Clear() {
  if (m_dcMem.GetSafeHdc()) {
    // Puts the old bitmap back before the DC is deleted, so the section is no longer selected when
    // it is deleted.
    m_dcMem.SelectObject(m_hOldBitmap);
    m_dcMem.DeleteDC();
  }
  if (m_hSection) ::DeleteObject(m_hSection);
  m_hSection = nullptr;
  m_pSectionBits = nullptr;
  m_hOldBitmap = nullptr;
  std::free(m_pBlock);
  m_pBlock = nullptr;
  std::memset(&m_header, 0, sizeof(m_header));
}

void CPaletteDib::SetPaletteEntry(BYTE index, BYTE red, BYTE green, BYTE blue) {
  if (!m_pBlock || index >= PaletteEntries()) return;
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>(m_pBlock + sizeof(BITMAPINFOHEADER));
  pal[index].rgbBlue = blue;
  pal[index].rgbGreen = green;
  pal[index].rgbRed = red;
  pal[index].rgbReserved = 0;
}

void CPaletteDib::Colorize(COLORREF color, BYTE percent) {
  if (!m_pBlock) return;
  const int p = percent > 100 ? 100 : percent;
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>(m_pBlock + sizeof(BITMAPINFOHEADER));
  for (DWORD i = 0; i < PaletteEntries(); ++i) {
    // At 25 percent, a colour red of 200 over a palette red of 100 gives (5000 + 7500) / 100 =
    // 125.
    pal[i].rgbRed = static_cast<BYTE>((r * p + pal[i].rgbRed * (100 - p)) / 100);
    pal[i].rgbGreen = static_cast<BYTE>((g * p + pal[i].rgbGreen * (100 - p)) / 100);
    pal[i].rgbBlue = static_cast<BYTE>((b * p + pal[i].rgbBlue * (100 - p)) / 100);
  }
}

BOOL CPaletteDib::CopyFrom(const CPaletteDib& other) {
  if (&other == this) return TRUE;
  if (!other.m_pBlock) {
    Clear();
    return FALSE;
  }
  // Create writes a header of the same size and depth, and then the other block is copied over it
  // whole.
  if (!Create(other.GetWidth(), other.GetHeight(), other.GetBitCount())) return FALSE;
  std::memcpy(m_pBlock, other.m_pBlock, other.GetSize());
  return TRUE;
}

void CPaletteDib::Draw(CDC* pDC, int x, int y) {
  if (!m_pBlock || !pDC) return;
  // The section takes the palette when it is made; later draws copy only the pixel bits into it.
  if (!m_hSection) {
    m_hSection = ::CreateDIBSection(pDC->GetSafeHdc(), reinterpret_cast<const BITMAPINFO*>(m_pBlock), DIB_RGB_COLORS,
                                    &m_pSectionBits, nullptr, 0);
    if (!m_hSection) return;
    if (!m_dcMem.CreateCompatibleDC(pDC)) {
      ::DeleteObject(m_hSection);
      m_hSection = nullptr;
      return;
    }
    m_hOldBitmap = m_dcMem.SelectObject(static_cast<HGDIOBJ>(m_hSection));
  }
  std::memcpy(m_pSectionBits, GetBits(), m_header.biSizeImage);
  pDC->BitBlt(x, y, GetWidth(), GetHeight(), &m_dcMem, 0, 0, SRCCOPY);
}
