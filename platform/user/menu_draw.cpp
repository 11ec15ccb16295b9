// Menus laid out and drawn in the classic style: popup menus with a raised
// frame, check marks, submenu arrows, accelerator columns, etched
// separators and embossed grey text; menu bar items raised under the
// keyboard's highlight and pressed while open. Owner-drawn items are
// measured and drawn by the menu's owner.

#include <algorithm>

#include "menu_private.h"
#include "win/sysmetrics.h"

namespace bfwin::menu {
namespace {

const int kPopupBorder = 3;  // the raised edge and a line of menu colour

HFONT MenuFont(bool bold) {
  static HFONT normal = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  static HFONT heavy = CreateFont(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
  return bold ? heavy : normal;
}

// A DC to measure text in, with the menu font's metrics.
class MeasureDC {
public:
  MeasureDC() : m_dc(CreateCompatibleDC(nullptr)) {
    m_old = SelectObject(m_dc, MenuFont(false));
    TEXTMETRIC tm{};
    GetTextMetrics(m_dc, &tm);
    m_avgChar = std::max<int>(1, tm.tmAveCharWidth);
  }
  ~MeasureDC() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
  }
  // Width of text as DrawText shows it ('&' mnemonics taken out).
  int TextWidth(const std::string& text, bool bold, bool prefix = true) {
    if (text.empty()) return 0;
    SelectObject(m_dc, MenuFont(bold));
    RECT r{0, 0, 0, 0};
    DrawText(m_dc, text.c_str(), static_cast<int>(text.size()), &r,
             DT_CALCRECT | DT_SINGLELINE | (prefix ? 0 : DT_NOPREFIX));
    SelectObject(m_dc, MenuFont(false));
    return r.right - r.left;
  }
  int AvgChar() const { return m_avgChar; }

private:
  HDC m_dc;
  HGDIOBJ m_old;
  int m_avgChar = 6;
};

// The text before and after the tab that starts the accelerator text.
void SplitText(const std::string& text, std::string* label, std::string* accel) {
  size_t tab = text.find('\t');
  *label = text.substr(0, tab);
  *accel = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

SIZE BitmapSize(HBITMAP bmp) {
  BITMAP bm{};
  if (!bmp || !GetObject(bmp, sizeof(bm), &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

void DrawBitmapAt(HDC hdc, HBITMAP bmp, int x, int y) {
  SIZE s = BitmapSize(bmp);
  if (!s.cx) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(hdc, x, y, s.cx, s.cy, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void DrawBitmapCentred(HDC hdc, HBITMAP bmp, const RECT& rc) {
  SIZE s = BitmapSize(bmp);
  DrawBitmapAt(hdc, bmp, rc.left + (rc.right - rc.left - s.cx) / 2, rc.top + (rc.bottom - rc.top - s.cy) / 2);
}

// A menu glyph (DFCS_MENUCHECK, DFCS_MENUBULLET, DFCS_MENUARROW) in a
// colour: DrawFrameControl gives it black on white, which serves as the mask.
void DrawGlyph(HDC hdc, const RECT& box, UINT kind, COLORREF color) {
  int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(mem, mask);
  RECT r{0, 0, w, h};
  DrawFrameControl(mem, &r, DFC_MENU, kind);
  COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  // The brush where the mask is black, the destination where it is white.
  const DWORD kPSDPxax = 0x00B8074A;
  BitBlt(hdc, box.left, box.top, w, h, mem, 0, 0, kPSDPxax);
  SelectObject(hdc, oldBrush);
  DeleteObject(brush);
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBk);
  SelectObject(mem, oldMask);
  DeleteObject(mask);
  DeleteDC(mem);
}

// Draws text or glyphs in the colours of an item's state: grey items not
// highlighted are embossed (a highlight one pixel down and right, the shadow
// in place), as the classic style draws them.
template <class Paint>
void InItemColours(bool gray, bool selected, Paint paint) {
  if (gray && !selected) {
    paint(GetSysColor(COLOR_3DHILIGHT), 1);
    paint(GetSysColor(COLOR_3DSHADOW), 0);
  } else {
    paint(GetSysColor(gray ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), 0);
  }
}

void DrawTextIn(HDC hdc, const std::string& text, RECT rc, UINT format, bool gray, bool selected, bool bold) {
  if (text.empty()) return;
  HGDIOBJ oldFont = SelectObject(hdc, MenuFont(bold));
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  InItemColours(gray, selected, [&](COLORREF c, int offset) {
    SetTextColor(hdc, c);
    RECT r = rc;
    OffsetRect(&r, offset, offset);
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_SINGLELINE | DT_VCENTER);
  });
  SetBkMode(hdc, oldMode);
  SelectObject(hdc, oldFont);
}

void DrawGlyphIn(HDC hdc, const RECT& area, UINT kind, bool gray, bool selected) {
  int cx = GetSystemMetrics(SM_CXMENUCHECK), cy = GetSystemMetrics(SM_CYMENUCHECK);
  RECT box{area.left + (area.right - area.left - cx) / 2, area.top + (area.bottom - area.top - cy) / 2, 0, 0};
  box.right = box.left + cx;
  box.bottom = box.top + cy;
  InItemColours(gray, selected, [&](COLORREF c, int offset) {
    RECT b = box;
    OffsetRect(&b, offset, offset);
    DrawGlyph(hdc, b, kind, c);
  });
}

// WM_DRAWITEM to the owner, with the DC set up as Windows sets it: the menu
// font and the colours of the item's state.
// A popup item's submenu arrow is drawn after the owner's drawing, in the
// text colour the owner left in the DC. A menu bar item under the keyboard's
// or the pointer's highlight is ODS_HOTLIGHT, one whose popup is open
// ODS_SELECTED.
void OwnerDraw(HDC hdc, HWND owner, HMENU menu, const Item& item, const RECT& rc, bool selected, UINT action,
               bool hot = false, bool popupArrow = false) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.itemID = item.id;
  dis.itemAction = action;
  dis.itemState = (selected ? ODS_SELECTED : 0) | (hot ? ODS_HOTLIGHT : 0) | ((item.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                  ((item.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((item.state & MFS_CHECKED) ? ODS_CHECKED : 0) |
                  ((item.state & MFS_DEFAULT) ? ODS_DEFAULT : 0);
  dis.hwndItem = reinterpret_cast<HWND>(menu);
  dis.hDC = hdc;
  dis.rcItem = rc;
  dis.itemData = item.data;
  int saved = SaveDC(hdc);
  SelectObject(hdc, MenuFont(false));
  SetTextColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  SetBkColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  const COLORREF arrowColor = GetTextColor(hdc);
  RestoreDC(hdc, saved);
  if (popupArrow) {
    const int cx = GetSystemMetrics(SM_CXMENUCHECK), cy = GetSystemMetrics(SM_CYMENUCHECK);
    const int col = cx + 4;
    RECT box{rc.right - col + (col - cx) / 2, rc.top + (rc.bottom - rc.top - cy) / 2, 0, 0};
    box.right = box.left + cx;
    box.bottom = box.top + cy;
    DrawGlyph(hdc, box, DFCS_MENUARROW, arrowColor);
  }
}

// Asks the owner once for each owner-drawn item's size.
void MeasureOwnerDrawn(HWND owner, MenuView& view) {
  for (size_t i = 0; i < view.items.size(); ++i) {
    Item& item = view.items[i];
    if (!item.IsOwnerDraw() || item.measured) continue;
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = item.id;
    mis.itemHeight = GetSystemMetrics(SM_CYMENU) - 1;
    mis.itemData = item.data;
    SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    item.measured = true;
    item.measuredSize = SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
    StoreMeasuredSize(view, i, item.measuredSize);
  }
}

int CheckColumn() { return GetSystemMetrics(SM_CXMENUCHECK) + 4; }

}  // namespace

PopupLayout LayoutPopup(HWND owner, MenuView& view) {
  MeasureOwnerDrawn(owner, view);
  MeasureDC dc;
  const size_t n = view.items.size();
  const int checkCol = CheckColumn(), arrowCol = CheckColumn(), gap = 2 * dc.AvgChar();
  const int textHeight = GetSystemMetrics(SM_CYMENU) - 1, separatorHeight = GetSystemMetrics(SM_CYMENUSIZE) / 2;
  PopupLayout L;
  L.rects.resize(n);
  L.accelX.resize(n);
  int x = kPopupBorder, bottom = kPopupBorder;

  // Gives the items of one column a common width, with the accelerator
  // texts lined up after the longest label.
  auto finishColumn = [&](size_t begin, size_t end) {
    int label = 0, accel = 0, other = 0;
    for (size_t i = begin; i < end; ++i) {
      const Item& item = view.items[i];
      if (item.IsOwnerDraw()) {
        // As on Windows, owner-drawn items get room for a check mark besides what they asked for.
        other = std::max<int>(other, item.measuredSize.cx + GetSystemMetrics(SM_CXMENUCHECK) - 1);
      } else if (item.type & MFT_BITMAP) {
        other = std::max<int>(other, checkCol + BitmapSize(item.typeBitmap).cx + arrowCol);
      } else if (!item.IsSeparator()) {
        std::string l, a;
        SplitText(item.text, &l, &a);
        label = std::max(label, dc.TextWidth(l, (item.state & MFS_DEFAULT) != 0));
        accel = std::max(accel, dc.TextWidth(a, false, false));
      }
    }
    int width = std::max(other, checkCol + label + (accel ? gap + accel : 0) + arrowCol);
    for (size_t i = begin; i < end; ++i) {
      L.rects[i].left = x;
      L.rects[i].right = x + width;
      L.accelX[i] = x + checkCol + label + gap;
    }
    x += width;
  };

  size_t columnStart = 0;
  int y = kPopupBorder;
  for (size_t i = 0; i < n; ++i) {
    const Item& item = view.items[i];
    if (i > columnStart && (item.type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) {
      finishColumn(columnStart, i);
      if (item.type & MFT_MENUBARBREAK) x += 2;  // room for the line between the columns
      columnStart = i;
      y = kPopupBorder;
    }
    int h = item.IsOwnerDraw()             ? static_cast<int>(item.measuredSize.cy)
            : item.IsSeparator()           ? separatorHeight
            : (item.type & MFT_BITMAP) ? std::max<int>(BitmapSize(item.typeBitmap).cy, textHeight)
                                           : textHeight;
    L.rects[i].top = y;
    L.rects[i].bottom = y + h;
    y += h;
    bottom = std::max(bottom, y);
  }
  if (n) finishColumn(columnStart, n);
  L.size.cx = std::max(x + kPopupBorder, 2 * kPopupBorder + checkCol + arrowCol);
  L.size.cy = bottom + kPopupBorder;
  return L;
}

BarLayout LayoutBar(HWND owner, MenuView& view, int width) {
  MeasureOwnerDrawn(owner, view);
  MeasureDC dc;
  const int lineHeight = GetSystemMetrics(SM_CYMENU), pad = dc.AvgChar();
  BarLayout L;
  L.rects.resize(view.items.size());
  int x = 0, y = 0;
  size_t lineStart = 0;
  // Items from the first MF_HELP item of a line on go to its right end.
  auto finishLine = [&](size_t end) {
    for (size_t i = lineStart; i < end; ++i) {
      if (!(view.items[i].type & MF_HELP)) continue;
      int shift = std::max(0, width - x);
      for (size_t j = i; j < end; ++j) OffsetRect(&L.rects[j], shift, 0);
      break;
    }
  };
  for (size_t i = 0; i < view.items.size(); ++i) {
    const Item& item = view.items[i];
    int w = item.IsOwnerDraw()         ? static_cast<int>(item.measuredSize.cx)
            : (item.type & MFT_BITMAP) ? BitmapSize(item.typeBitmap).cx + 2 * pad
            : item.IsSeparator()       ? pad
                                       : dc.TextWidth(item.text, false) + 2 * pad;
    if (i > lineStart && (x + w > width || (item.type & MFT_MENUBARBREAK))) {
      finishLine(i);
      lineStart = i;
      x = 0;
      y += lineHeight;
    }
    SetRect(&L.rects[i], x, y, x + w, y + lineHeight);
    x += w;
  }
  finishLine(view.items.size());
  L.height = y + lineHeight;
  return L;
}

void DrawPopupFrame(HDC hdc, SIZE size) {
  RECT r{0, 0, size.cx, size.cy};
  FillRect(hdc, &r, GetSysColorBrush(COLOR_MENU));
  DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT);
}

void DrawPopupItem(HDC hdc, HWND owner, const MenuView& view, size_t pos, const PopupLayout& layout, bool selected,
                   UINT action) {
  const Item& item = view.items[pos];
  const RECT& rc = layout.rects[pos];
  if (item.IsOwnerDraw()) {
    OwnerDraw(hdc, owner, view.handle, item, rc, selected, action, false, item.IsPopup());
    return;
  }
  if (item.IsSeparator()) {
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_MENU));
    RECT line{rc.left + 1, (rc.top + rc.bottom) / 2 - 1, rc.right - 1, rc.bottom};
    DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  FillRect(hdc, &rc, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (item.type & MFT_MENUBARBREAK) {
    // The line between this column and the one before it.
    RECT line{rc.left - 2, kPopupBorder, rc.left, layout.size.cy - kPopupBorder};
    DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
  }
  const bool gray = item.LooksGray();
  const int checkCol = CheckColumn();
  RECT check{rc.left, rc.top, rc.left + checkCol, rc.bottom};
  if (item.state & MFS_CHECKED) {
    if (item.checked)
      DrawBitmapCentred(hdc, item.checked, check);
    else
      DrawGlyphIn(hdc, check, (item.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK, gray, selected);
  } else if (item.unchecked || item.itemBitmap) {
    DrawBitmapCentred(hdc, item.unchecked ? item.unchecked : item.itemBitmap, check);
  }
  if (item.type & MFT_BITMAP) {
    SIZE s = BitmapSize(item.typeBitmap);
    DrawBitmapAt(hdc, item.typeBitmap, rc.left + checkCol, rc.top + (rc.bottom - rc.top - s.cy) / 2);
  } else {
    std::string label, accel;
    SplitText(item.text, &label, &accel);
    RECT text{rc.left + checkCol, rc.top, rc.right - checkCol, rc.bottom};
    DrawTextIn(hdc, label, text, DT_LEFT, gray, selected, (item.state & MFS_DEFAULT) != 0);
    text.left = layout.accelX[pos];
    DrawTextIn(hdc, accel, text, DT_LEFT | DT_NOPREFIX, gray, selected, false);
  }
  if (item.IsPopup()) {
    RECT arrow{rc.right - checkCol, rc.top, rc.right, rc.bottom};
    DrawGlyphIn(hdc, arrow, DFCS_MENUARROW, gray, selected);
  }
}

void DrawBarItem(HDC hdc, HWND owner, const MenuView& view, size_t pos, const RECT& rc, BarLook look, UINT action) {
  const Item& item = view.items[pos];
  if (item.IsOwnerDraw()) {
    OwnerDraw(hdc, owner, view.handle, item, rc, look == BarLook::Open, action, look == BarLook::Hot);
    return;
  }
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_MENU));
  if (item.IsSeparator()) return;
  RECT r = rc;
  if (look == BarLook::Hot) DrawEdge(hdc, &r, BDR_RAISEDINNER, BF_RECT);
  if (look == BarLook::Open) {
    DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
    OffsetRect(&r, 1, 1);
  }
  if (item.type & MFT_BITMAP)
    DrawBitmapCentred(hdc, item.typeBitmap, r);
  else
    DrawTextIn(hdc, item.text, r, DT_CENTER, item.LooksGray(), false, false);
}

}  // namespace bfwin::menu
